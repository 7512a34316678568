/*
 * Turns a company's products, live categories and stock movements into one summary row per
 * product, then derives totals, cell texts and export lines from those rows. The loader awaits
 * three reads in turn and hands the results to stockSummaryRows, which does no reading of its own.
 * The later functions take the finished rows, so a table and an export built from the same list
 * agree.
 */
#include "reports/stock_summary.h"

#include "data/money.h"

namespace larkmend::reports {

QList<StockSummaryRow> stockSummaryRows(const QList<data::Product>& products,
                                        const QList<data::Category>& liveCategories,
                                        const QHash<qint64, data::ProductMovements>& movements)
{
    QHash<qint64, QString> categoryNames;
    // The first live category of an id names it.
    for (auto it = liveCategories.crbegin(); it != liveCategories.crend(); ++it) {
        // Walking from the back, a later insert replaces an earlier one: with "Tools" and then
        // "Old tools" under id 5, "Tools" is inserted last and stays. A category without an id
        // cannot be looked up and is skipped.
        if (it->id)
            categoryNames.insert(*it->id, it->name);
    }
    QList<StockSummaryRow> rows;
    rows.reserve(products.size());
    for (const data::Product& product : products) {
        // An unsaved product and one missing from the hash both end with default movements, so
        // neither loses its row.
        const data::ProductMovements moved = product.id ? movements.value(*product.id) : data::ProductMovements{};
        // A product without a category id and one whose category is not among the live ones both
        // give cend(), the single case tested below.
        const auto category = product.categoryId ? categoryNames.constFind(*product.categoryId) : categoryNames.cend();
        StockSummaryRow row{.product = product.name,
                            .category = category == categoryNames.cend() ? QStringLiteral("Uncategorized") : *category,
                            .hsn = product.hsnCode,
                            .purchased = moved.purchased,
                            .sold = moved.sold,
                            .salesReturn = moved.returnedByClients,
                            .purchaseReturn = moved.returnedToVendors,
                            .closingStock = moved.stock(),
                            .minAlert = product.minQtyAlert};
        // The quantity becomes a double before the multiplication: 4 in stock at a price of 12.5
        // gives 50.
        row.value = double(row.closingStock) * product.price;
        rows.append(row);
    }
    return rows;
}

// The repository and the id are taken by value, so the coroutine holds its own copies across the
// three suspensions.
QCoro::Task<QList<StockSummaryRow>> loadStockSummary(data::BusinessRepository repository, data::CompanyId companyId)
{
    const QList<data::Product> products = co_await repository.listProducts(companyId);
    const QList<data::Category> categories = co_await repository.listCategories(companyId);
    const QHash<qint64, data::ProductMovements> movements = co_await repository.getAllProductMovements(companyId);
    co_return stockSummaryRows(products, categories, movements);
}

StockTotals stockTotals(const QList<StockSummaryRow>& rows)
{
    StockTotals totals{.products = int(rows.size())};
    for (const StockSummaryRow& row : rows) {
        totals.value += row.value;
        // The alert level itself counts as low, so a product with no stock and an alert of 0 adds
        // one.
        totals.lowStock += row.isLow() ? 1 : 0;
    }
    return totals;
}

QString inwardText(const StockSummaryRow& row)
{
    return QStringLiteral("%1 (+ %2 Ret)").arg(row.purchased).arg(row.salesReturn);
}

QString outwardText(const StockSummaryRow& row)
{
    return QStringLiteral("%1 (+ %2 Ret)").arg(row.sold).arg(row.purchaseReturn);
}

QString hsnText(const StockSummaryRow& row)
{
    return row.hsn.isEmpty() ? QStringLiteral("N/A") : row.hsn;
}

// The order of the headers must match the cells in stockSummaryExportRows; a column added to one
// needs its place in the other.
const QStringList& stockSummaryExportHeaders()
{
    static const QStringList headers{
        QStringLiteral("Category"),    QStringLiteral("Product"),       QStringLiteral("HSN"),
        QStringLiteral("Purchased"),   QStringLiteral("Sold"),          QStringLiteral("Sales Ret."),
        QStringLiteral("Purch. Ret."), QStringLiteral("Closing Stock"), QStringLiteral("Stock Value"),
    };
    return headers;
}

// Exports quantities as plain numbers in separate cells, where the table joins them with their
// returns.
QList<QStringList> stockSummaryExportRows(const QList<StockSummaryRow>& rows)
{
    QList<QStringList> lines;
    lines.reserve(rows.size());
    for (const StockSummaryRow& row : rows)
        lines.append({row.category, row.product, hsnText(row), QString::number(row.purchased),
                      QString::number(row.sold), QString::number(row.salesReturn), QString::number(row.purchaseReturn),
                      QString::number(row.closingStock), data::amountText(row.value)});
    return lines;
}

} // namespace larkmend::reports
