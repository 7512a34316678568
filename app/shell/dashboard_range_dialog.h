#pragma once

#include <QDate>
#include <QDialog>

class QDateEdit;

namespace larkmend::shell {

// Picks the first and last day of the income chart, both between the first and last allowed day; the last day
// never precedes the first, so a single day is a range too.
class DashboardRangeDialog : public QDialog {
    Q_OBJECT
public:
    DashboardRangeDialog(QDate firstAllowed, QDate lastAllowed, QDate start, QDate end, QWidget* parent = nullptr);

    QDate start() const;
    QDate end() const;
    void setRange(QDate start, QDate end);

private:
    QDateEdit* m_start;
    QDateEdit* m_end;
};

} // namespace larkmend::shell
