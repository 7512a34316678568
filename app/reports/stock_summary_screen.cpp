/*
 * Shows the stock summary as three cards over a paged table, with an export of the full list. A
 * load delivers its rows to present, which keeps them in m_rows and copies the pager's current
 * page to m_shown. The table reads m_shown and follows shownChanged, so m_shown must be set before
 * that signal goes out. The cards and the export work from m_rows and do not depend on the page.
 */
#include "reports/stock_summary_screen.h"

#include "data/money.h"
#include "reports/report_catalog.h"
#include "reports/report_colors.h"
#include "reports/report_pager.h"
#include "reports/report_table.h"
#include "shell/app_scope.h"
#include "shell/session_state.h"
#include "ui/icons.h"
#include "ui/page_parts.h"
#include "ui/summary_cards.h"
#include "ui/theme.h"

#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace larkmend::reports {

namespace {

// Seven columns, matched by position with the seven widths the constructor passes to reportTable.
QList<ui::RecordColumn<StockSummaryRow>> stockColumns()
{
    using Column = ui::RecordColumn<StockSummaryRow>;
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    return {
        Column{.title = QStringLiteral("Category"), .text = [](const auto& row) { return row.category; }},
        Column{.title = QStringLiteral("Product Name"), .text = [](const auto& row) { return row.product; }},
        Column{.title = QStringLiteral("HSN Code"), .text = [](const auto& row) { return hsnText(row); }},
        Column{.title = QStringLiteral("Inward"),
               .text = [](const auto& row) { return inwardText(row); },
               .color = [](const auto&) { return ui::Theme::success; }},
        Column{.title = QStringLiteral("Outward"),
               .text = [](const auto& row) { return outwardText(row); },
               .color = [](const auto&) { return kReportOrange; }},
        // A low stock is red and marked with the warning sign after it.
        Column{.title = QStringLiteral("Closing Stock"),
               .text =
                   [](const StockSummaryRow& row) {
                       // The test is the one stockTotals counts with, so the marked rows over all
                       // pages add up to the number on the alerts card.
                       return row.isLow() ? QString::number(row.closingStock) + QStringLiteral(" \u26A0")
                                          : QString::number(row.closingStock);
                   },
               .alignment = right,
               .weight = QFont::Bold,
               .color = [](const StockSummaryRow& row) { return row.isLow() ? ui::Theme::error : QColor(); }},
        Column{.title = QStringLiteral("Stock Value"),
               .text = [](const auto& row) { return data::shownRupeeText(row.value); },
               .alignment = right,
               .weight = QFont::Bold},
    };
}

} // namespace

StockSummaryScreen::StockSummaryScreen(shell::AppScope& scope, QWidget* parent)
    : ReportPage(scope.session(), QStringLiteral("Inventory Stock Summary"), parent)
    , m_cards(new ui::SummaryCards(this))
    , m_pager(new ReportPager(this))
{
    // The rows are built when the export asks for them, from m_rows, so it holds the whole list as
    // last loaded and not just the visible page.
    setExport(
        stockSummaryExportHeaders(), [this] { return stockSummaryExportRows(m_rows); },
        QStringLiteral("Inventory Stock Summary"));
    // Side by side from 600 logical pixels, stacked below.
    m_cards->setSideBySideFrom(600);
    // The order of these calls fixes the indexes 0, 1 and 2 that present uses to set the values.
    m_cards->addCard(QStringLiteral("Total Products"), ui::Glyph::Inventory, ui::Theme::primary);
    m_cards->addCard(QStringLiteral("Total Stock Value"), ui::Glyph::Payments, ui::Theme::success);
    m_cards->addCard(QStringLiteral("Low Stock Alerts"), ui::Glyph::Warning, ui::Theme::error);

    // The table gets a reference to m_shown through the lambda, so replacing the list's content is
    // enough as long as shownChanged follows.
    m_table = reportTable<StockSummaryRow>(
        this, &StockSummaryScreen::shownChanged, [this]() -> const auto& { return m_shown; }, stockColumns(),
        {150, 220, 110, 140, 140, 130, 140}, 1, this);
    // Turning a page takes a new slice of the rows already held; nothing is read again.
    connect(m_pager, &ReportPager::pageChanged, this, [this] {
        m_shown = m_pager->rowsShown(m_rows);
        emit shownChanged();
    });

    QVBoxLayout* layout = setColumnBody();
    layout->addWidget(m_cards);
    layout->addWidget(ui::boldLabel(QStringLiteral("Current Stock Levels"), 1.15, layout->parentWidget()));
    layout->addWidget(reportTableCard({m_table, m_pager}, layout->parentWidget()), 1);

    setLoader<QList<StockSummaryRow>>(
        [](data::CompanyId company) { return loadStockSummary(data::BusinessRepository(), company); },
        [this](QList<StockSummaryRow> rows) { present(std::move(rows)); });
    // An empty list first gives the cards their zeros, hides the pager and disables the export
    // until rows arrive.
    present({});
    load();
}

// Replaces the whole content of the page. The rows are stored first, because the totals, the pager
// and the slice are all taken from m_rows.
void StockSummaryScreen::present(QList<StockSummaryRow> rows)
{
    m_rows = std::move(rows);
    const StockTotals totals = stockTotals(m_rows);
    m_cards->setValue(0, QString::number(totals.products));
    m_cards->setValue(1, data::shownRupeeText(totals.value));
    m_cards->setValue(2, QString::number(totals.lowStock));
    // The pager learns the new count before it is asked for a slice, so the slice below is cut for
    // the new list and not for the previous one.
    m_pager->setRowCount(int(m_rows.size()));
    m_pager->setVisible(!m_rows.isEmpty());
    // Cut here directly, so the table's rows do not depend on the pager announcing a page change.
    m_shown = m_pager->rowsShown(m_rows);
    exportButton()->setEnabled(!m_rows.isEmpty());
    emit shownChanged();
}

namespace {
// Initialising this constant registers the screen as the program starts, so no other code here has
// to name the class.
const bool stockSummaryRegistered = registerReportPage(Report::StockSummary, &shell::makeScreen<StockSummaryScreen>);
} // namespace

} // namespace larkmend::reports
