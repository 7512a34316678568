#pragma once

#include "reports/profit_loss_figures.h"
#include "reports/report_page.h"

class QFrame;
class QLabel;
class QVBoxLayout;

namespace larkmend::shell {
class AppScope;
}

namespace larkmend::ui {
class ElidedLabel;
class SummaryCards;
} // namespace larkmend::ui

namespace larkmend::reports {

// Money received against money spent over a range of days: income by payment mode, expenses by category and the
// parts used on repair jobs that were not billed, and the net profit or loss. The page opens on today; the date
// button of the title bar and "Filter" pick another range.
class ProfitLossScreen : public ReportPage {
    Q_OBJECT
public:
    explicit ProfitLossScreen(shell::AppScope& scope, QWidget* parent = nullptr);

    const ProfitLoss& figures() const { return m_figures; }

private:
    void showFigures(ProfitLoss figures);

    ProfitLoss m_figures;
    // Cut with "…" on a narrow window, the whole range in its tooltip.
    ui::ElidedLabel* m_range;
    ui::SummaryCards* m_cards;
    QFrame* m_netCard;
    QLabel* m_netTitle;
    QLabel* m_netAmount;
    QVBoxLayout* m_incomeLines;
    QVBoxLayout* m_expenseLines;
};

} // namespace larkmend::reports
