#pragma once

#include <QDate>
#include <QDialog>

class QDateEdit;

namespace larkmend::ui {

// The application's one date-range picker (the dashboard's chart, the reports' periods): a first and a last day,
// each typed or picked on the date picker's calendar, both between the first and last allowed day; the last day
// never precedes the first, so a single day is a range too.
class DateRangeDialog : public QDialog {
    Q_OBJECT
public:
    DateRangeDialog(QDate firstAllowed, QDate lastAllowed, QDate start, QDate end, QWidget* parent = nullptr);

    QDate start() const;
    QDate end() const;
    void setRange(QDate start, QDate end);

private:
    QDateEdit* m_start;
    QDateEdit* m_end;
};

} // namespace larkmend::ui
