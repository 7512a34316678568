#pragma once

#include "data/record_id.h"
#include "data/stock_records.h"

#include <QList>
#include <QString>

#include <optional>

namespace larkmend::data {

// One line of a purchase bill as it is saved: its row, and the product to create first when the line names one
// that is not stored yet (the row then takes the new product's id).
struct PurchaseBillLine {
    Purchase purchase;
    std::optional<Product> newProduct;
};

// The bill a save replaces: the live rows of the company with this number and seller, or the one row `rowId`
// when the old bill had no number.
struct ReplacedPurchaseBill {
    QString invoiceNo;
    QString sellerName;
    std::optional<qint64> rowId;
};

// A purchase bill written whole: new products, the retired old rows and the new rows together or not at all.
struct PurchaseBill {
    CompanyId companyId;
    QList<PurchaseBillLine> lines;
    std::optional<ReplacedPurchaseBill> replaces;
};

// What a save stored: the id of each line's product in line order (new ones filled in).
struct SavedPurchaseBill {
    QList<qint64> productIds;
};

} // namespace larkmend::data
