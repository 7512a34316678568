#pragma once

#include "data/business_repository.h"
#include "data/company_records.h"
#include "data/record_id.h"
#include "data/stock_records.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace larkmend::reports {

// One product's stock over all the company's movements.
struct StockSummaryRow {
    QString product;
    QString category;
    QString hsn;
    qint64 purchased = 0;
    qint64 sold = 0;
    qint64 salesReturn = 0;
    qint64 purchaseReturn = 0;
    qint64 closingStock = 0;
    // The closing stock at the selling price.
    double value = 0.0;
    qint64 minAlert = 0;

    // At or below its minimum-quantity alert.
    bool isLow() const { return closingStock <= minAlert; }
};

// A line per product in the products' order: its movements (none for a product nothing moved) and the name of
// its live category, "Uncategorized" without one.
QList<StockSummaryRow> stockSummaryRows(const QList<data::Product>& products,
                                        const QList<data::Category>& liveCategories,
                                        const QHash<qint64, data::ProductMovements>& movements);

// The company's products, live categories and movements, read once each.
QCoro::Task<QList<StockSummaryRow>> loadStockSummary(data::BusinessRepository repository, data::CompanyId companyId);

struct StockTotals {
    int products = 0;
    double value = 0.0;
    int lowStock = 0;
};

StockTotals stockTotals(const QList<StockSummaryRow>& rows);

// "5 (+ 1 Ret)": purchased with the clients' returns; sold with the returns to vendors.
QString inwardText(const StockSummaryRow& row);
QString outwardText(const StockSummaryRow& row);
// The HSN, "N/A" when there is none.
QString hsnText(const StockSummaryRow& row);

const QStringList& stockSummaryExportHeaders();
QList<QStringList> stockSummaryExportRows(const QList<StockSummaryRow>& rows);

} // namespace larkmend::reports
