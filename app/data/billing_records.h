#pragma once

#include "data/date_time_text.h"
#include "platform/sqlite/row.h"

#include <QString>
#include <QTypeInfo>

#include <optional>

namespace larkmend::data {

// A bill, or a draft of one. Table `invoices`.
struct Invoice {
    std::optional<qint64> id;
    qint64 companyId = 0;
    qint64 clientId = 0;
    QString invoiceNumber;
    double totalAmount = 0.0;
    double paidAmount = 0.0;
    DateTime date;
    std::optional<QString> jobId;   // job number of a linked repair job
    std::optional<qint64> inwardId; // id of the linked repair job
    bool isDeleted = false;
    bool isDraft = false;
    double discountPercentage = 0.0;
    double taxPercentage = 0.0;
    double deliveryCharge = 0.0;

    static Invoice fromRow(const sqlite::Row& row);
    sqlite::Row toRow() const;
};

// A line of a bill. Table `invoice_items`.
struct InvoiceItem {
    std::optional<qint64> id;
    qint64 invoiceId = 0;
    qint64 productId = 0;
    qint64 quantity = 0;
    double unitPrice = 0.0;
    double gstPercentage = 0.0;
    double consumedInputGst = 0.0;
    QString serialNo;

    static InvoiceItem fromRow(const sqlite::Row& row);
    sqlite::Row toRow() const;
};

// An estimate given to a client. Table `quotations`.
struct Quotation {
    std::optional<qint64> id;
    qint64 companyId = 0;
    qint64 clientId = 0;
    QString quotationNumber;
    double totalAmount = 0.0;
    DateTime date;
    bool isDeleted = false;
    bool isBilled = false;
    double discountPercentage = 0.0;
    double taxPercentage = 0.0;
    double deliveryCharge = 0.0;

    static Quotation fromRow(const sqlite::Row& row);
    sqlite::Row toRow() const;
};

// A line of a quotation. Table `quotation_items`; its `consumed_input_gst` is neither read nor written, so
// it keeps its default.
struct QuotationItem {
    std::optional<qint64> id;
    qint64 quotationId = 0;
    qint64 productId = 0;
    qint64 quantity = 0;
    double unitPrice = 0.0;
    double gstPercentage = 0.0;
    QString serialNo;

    static QuotationItem fromRow(const sqlite::Row& row);
    sqlite::Row toRow() const;
};

// Money received from a client. Table `payments`. Its dates are kept as the stored texts, and its row always
// carries `id` (null for a new payment, so the database assigns one).
struct Payment {
    std::optional<qint64> id;
    qint64 companyId = 0;
    qint64 clientId = 0;
    double amount = 0.0;
    QString paymentMode;
    QString date;
    QString remarks;
    QString type; // "Bill Adjustment", "Partial Adjustment" or "Advance"
    QString createdAt;

    static Payment fromRow(const sqlite::Row& row);
    sqlite::Row toRow() const;
};

// The part of a payment set against one bill. Table `payment_adjustments`; read back only as rows.
struct PaymentAdjustment {
    qint64 paymentId = 0; // 0 until the payment row exists
    qint64 invoiceId = 0;
    double amountAdjusted = 0.0;

    // The row for the payment just stored under `storedPaymentId` (the held `paymentId` is not used), with
    // `id` null so the database assigns one.
    sqlite::Row toRow(qint64 storedPaymentId) const;
};

} // namespace larkmend::data

// Records are values of Qt's implicitly shared types, numbers and optionals of them: a list of them grows and
// moves its rows by copying their bytes.
Q_DECLARE_TYPEINFO(larkmend::data::Invoice, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(larkmend::data::InvoiceItem, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(larkmend::data::Quotation, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(larkmend::data::QuotationItem, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(larkmend::data::Payment, Q_RELOCATABLE_TYPE);
