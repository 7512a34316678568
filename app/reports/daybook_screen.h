#pragma once

#include "reports/daybook.h"
#include "reports/report_page.h"

#include <QCoroTask>
#include <QDateTime>

class QLabel;

namespace larkmend::shell {
class AppScope;
}

namespace larkmend::ui {
class SummaryCards;
}

namespace larkmend::reports {

class AmountList;

// The money that came in and went out on one day: the day's receipts and expenses side by side with their totals.
// The page opens on today; the calendar button of the title bar and "Change Date" pick another day.
class DaybookScreen : public ReportPage {
    Q_OBJECT
public:
    explicit DaybookScreen(shell::AppScope& scope, QWidget* parent = nullptr);

    // The moment the page was opened at, or the day picked since (its midnight).
    const QDateTime& chosenDate() const { return m_chosen; }
    const Daybook& daybook() const { return m_daybook; }
    // Takes a picked day; a day that differs from the chosen moment becomes the chosen date and loads.
    void choose(QDate picked);

private:
    QCoro::Task<void> pickDaybookDate();
    void showDaybook(Daybook daybook);

    QDateTime m_chosen;
    Daybook m_daybook;
    QLabel* m_dateLine;
    ui::SummaryCards* m_cards;
    AmountList* m_receipts;
    AmountList* m_expenses;
};

} // namespace larkmend::reports
