#pragma once

#include <QDate>
#include <QWidget>

class QLabel;

namespace larkmend::reports {

// The month of a monthly return, centred between a previous-month and a next-month button. Each button moves to
// the first day of that month, across years and without a limit either way.
class MonthBar : public QWidget {
    Q_OBJECT
public:
    explicit MonthBar(QDate month, QWidget* parent = nullptr);

    // The first day of the month shown.
    QDate month() const { return m_month; }
    // Moves by that many months (negative for earlier ones).
    void step(int months);

signals:
    void monthChanged(QDate month);

private:
    QDate m_month;
    QLabel* m_label;
};

} // namespace larkmend::reports
