#pragma once

#include "reports/report_page.h"
#include "reports/serial_timeline.h"

#include <QList>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;

namespace larkmend::shell {
class AppScope;
}

namespace larkmend::reports {

// The lifecycle of every unit whose serial number or IMEI contains the text searched for, as one timeline: the
// purchases that brought it in, the bills that sold it and the repair jobs that received it. A search started
// while another runs replaces it.
class SerialTrackingScreen : public ReportPage {
    Q_OBJECT
public:
    explicit SerialTrackingScreen(shell::AppScope& scope, QWidget* parent = nullptr);

    const QList<SerialEvent>& events() const { return m_events; }
    QLineEdit* field() const { return m_field; }
    QPushButton* trackButton() const { return m_track; }
    // The timeline, the "no history" text or nothing.
    QWidget* shownResult() const;

    // Searches for the text; a text of only spaces does nothing.
    void track(const QString& query);

signals:
    void eventsChanged();

private:
    void present(QList<SerialEvent> events);
    void showResult();

    QList<SerialEvent> m_events;
    QString m_needle;
    QLineEdit* m_field;
    QPushButton* m_track;
    QStackedWidget* m_result;
    QListView* m_timeline;
    QLabel* m_noHistory;
};

} // namespace larkmend::reports
