#pragma once

#include "data/report_repository.h"
#include "reports/payment_mode_figures.h"
#include "reports/report_page.h"

#include <QList>

class QLabel;
class QTableView;

namespace larkmend::shell {
class AppScope;
}

namespace larkmend::ui {
class SummaryCards;
}

namespace larkmend::reports {

// The period's payments by the modes they were paid in: the total, cash, UPI or wallet, and bank transfer or card,
// with the payments themselves. The page opens on the current month and follows the payments and clients written
// while it is open.
class PaymentModeReportScreen : public ReportPage {
    Q_OBJECT
public:
    explicit PaymentModeReportScreen(shell::AppScope& scope, QWidget* parent = nullptr);

    const QList<data::PaymentWithClient>& payments() const { return m_payments; }
    const PaymentModeTotals& totals() const { return m_totals; }
    ui::SummaryCards* cards() const { return m_cards; }
    QTableView* table() const { return m_table; }

signals:
    void paymentsChanged();

private:
    void showPayments(QList<data::PaymentWithClient> payments);

    QList<data::PaymentWithClient> m_payments;
    PaymentModeTotals m_totals;
    ui::SummaryCards* m_cards;
    QLabel* m_otherLine;
    QTableView* m_table;
};

} // namespace larkmend::reports
