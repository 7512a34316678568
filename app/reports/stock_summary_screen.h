#pragma once

#include "reports/report_page.h"
#include "reports/stock_summary.h"

#include <QList>

class QTableView;

namespace larkmend::shell {
class AppScope;
}

namespace larkmend::ui {
class SummaryCards;
}

namespace larkmend::reports {

class ReportPager;

// Every product's stock over all the company's movements, 20 a page: what came in and went out, the closing
// stock, its value at the selling price and whether it is low. The page loads once, when it opens.
class StockSummaryScreen : public ReportPage {
    Q_OBJECT
public:
    explicit StockSummaryScreen(shell::AppScope& scope, QWidget* parent = nullptr);

    const QList<StockSummaryRow>& rows() const { return m_rows; }
    ui::SummaryCards* cards() const { return m_cards; }
    ReportPager* pager() const { return m_pager; }
    QTableView* table() const { return m_table; }

signals:
    void shownChanged();

private:
    void present(QList<StockSummaryRow> rows);

    QList<StockSummaryRow> m_rows;
    QList<StockSummaryRow> m_shown;
    ui::SummaryCards* m_cards;
    QTableView* m_table;
    ReportPager* m_pager;
};

} // namespace larkmend::reports
