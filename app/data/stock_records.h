#pragma once

#include "data/date_time_text.h"
#include "platform/sqlite/row.h"

#include <QString>
#include <QTypeInfo>

#include <optional>

namespace larkmend::data {

// An item or spare part that is bought and sold. Table `products`.
struct Product {
    std::optional<qint64> id;
    qint64 companyId = 0;
    std::optional<qint64> categoryId;
    std::optional<qint64> locationId;
    QString name;
    QString description;
    double price = 0.0;
    QString hsnCode;
    qint64 minQtyAlert = 0;
    // Computed from purchases, bills and returns, never stored: 0 as read, filled in by the business data.
    qint64 stock = 0;

    static Product fromRow(const sqlite::Row& row);
    sqlite::Row toRow() const;
};

// One purchased line, or a product's opening stock. Table `purchases`.
struct Purchase {
    std::optional<qint64> id;
    qint64 companyId = 0;
    qint64 productId = 0;
    qint64 quantity = 0;
    double unitPrice = 0.0;
    double gstPercentage = 0.0;
    double consumedInputGst = 0.0;
    DateTime date;
    QString sellerName;
    QString invoiceNo;
    QString serialNo;
    bool isDeleted = false;

    static Purchase fromRow(const sqlite::Row& row);
    sqlite::Row toRow() const;
};

// Goods returned by a client (a credit note). Table `sales_returns`.
struct SalesReturn {
    std::optional<qint64> id;
    qint64 companyId = 0;
    qint64 clientId = 0;
    std::optional<qint64> invoiceId;
    DateTime returnDate;
    double totalRefund = 0.0;
    QString remarks;

    static SalesReturn fromRow(const sqlite::Row& row);
    sqlite::Row toRow() const;
};

// Table `sales_return_items`.
struct SalesReturnItem {
    std::optional<qint64> id;
    qint64 salesReturnId = 0;
    qint64 productId = 0;
    qint64 quantity = 0;
    double refundAmount = 0.0; // per unit
    double gstDeducted = 0.0;

    static SalesReturnItem fromRow(const sqlite::Row& row);
    sqlite::Row toRow() const;
};

// Goods returned to a vendor (a debit note). Table `purchase_returns`.
struct PurchaseReturn {
    std::optional<qint64> id;
    qint64 companyId = 0;
    qint64 vendorId = 0;
    std::optional<qint64> purchaseId;
    DateTime returnDate;
    double totalRefund = 0.0;
    QString remarks;

    static PurchaseReturn fromRow(const sqlite::Row& row);
    sqlite::Row toRow() const;
};

// Table `purchase_return_items`.
struct PurchaseReturnItem {
    std::optional<qint64> id;
    qint64 purchaseReturnId = 0;
    qint64 productId = 0;
    qint64 quantity = 0;
    double refundAmount = 0.0; // per unit
    double gstReversed = 0.0;

    static PurchaseReturnItem fromRow(const sqlite::Row& row);
    sqlite::Row toRow() const;
};

} // namespace larkmend::data

// Records are values of Qt's implicitly shared types, numbers and optionals of them: a list of them grows and
// moves its rows by copying their bytes.
Q_DECLARE_TYPEINFO(larkmend::data::Product, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(larkmend::data::Purchase, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(larkmend::data::SalesReturn, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(larkmend::data::SalesReturnItem, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(larkmend::data::PurchaseReturn, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(larkmend::data::PurchaseReturnItem, Q_RELOCATABLE_TYPE);
