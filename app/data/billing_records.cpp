/*
 * Converts billing records to and from database rows. Each record type that is mapped both ways
 * has one column table pairing its members with column names, and its fromRow and toRow both go
 * through that table, so reading and writing cannot drift apart. A table is built the first time
 * it is asked for and shared by later calls. PaymentAdjustment has no table: its row is put
 * together by hand, and only for writing.
 */
#include "data/billing_records.h"

#include "data/record_columns.h"

namespace larkmend::data {

namespace {

const auto& invoiceColumns()
{
    // A function-local static is initialised once, on the first call, even when several threads
    // arrive together. It lives until the program ends, so the reference returned below stays
    // valid. The return type is left to auto because it follows from the list of columns: adding a
    // member here needs no other change in this function.
    static const auto table = recordColumns(
        QStringLiteral("Invoice"), rowId<&Invoice::id>(), required<&Invoice::companyId>("company_id"),
        required<&Invoice::clientId>("client_id"), required<&Invoice::invoiceNumber>("invoice_number"),
        required<&Invoice::totalAmount>("total_amount"), column<&Invoice::paidAmount>("paid_amount"),
        required<&Invoice::date>("date"), column<&Invoice::jobId>("job_id"), column<&Invoice::inwardId>("inward_id"),
        column<&Invoice::isDeleted>("is_deleted"), column<&Invoice::isDraft>("is_draft"),
        column<&Invoice::discountPercentage>("discount_percentage"), column<&Invoice::taxPercentage>("tax_percentage"),
        column<&Invoice::deliveryCharge>("delivery_charge"));
    return table;
}

const auto& invoiceItemColumns()
{
    // A new member of the line record has to be listed here as well as declared in the struct, or
    // neither fromRow nor toRow will carry it.
    static const auto table = recordColumns(
        QStringLiteral("InvoiceItem"), rowId<&InvoiceItem::id>(), required<&InvoiceItem::invoiceId>("invoice_id"),
        required<&InvoiceItem::productId>("product_id"), required<&InvoiceItem::quantity>("quantity"),
        required<&InvoiceItem::unitPrice>("unit_price"), column<&InvoiceItem::gstPercentage>("gst_percentage"),
        column<&InvoiceItem::consumedInputGst>("consumed_input_gst"), column<&InvoiceItem::serialNo>("serial_no"));
    return table;
}

const auto& quotationColumns()
{
    static const auto table = recordColumns(
        QStringLiteral("Quotation"), rowId<&Quotation::id>(), required<&Quotation::companyId>("company_id"),
        required<&Quotation::clientId>("client_id"), required<&Quotation::quotationNumber>("quotation_number"),
        required<&Quotation::totalAmount>("total_amount"), required<&Quotation::date>("date"),
        column<&Quotation::isDeleted>("is_deleted"), column<&Quotation::isBilled>("is_billed"),
        column<&Quotation::discountPercentage>("discount_percentage"),
        column<&Quotation::taxPercentage>("tax_percentage"), column<&Quotation::deliveryCharge>("delivery_charge"));
    return table;
}

const auto& quotationItemColumns()
{
    static const auto table = recordColumns(
        QStringLiteral("QuotationItem"), rowId<&QuotationItem::id>(),
        required<&QuotationItem::quotationId>("quotation_id"), required<&QuotationItem::productId>("product_id"),
        required<&QuotationItem::quantity>("quantity"), required<&QuotationItem::unitPrice>("unit_price"),
        column<&QuotationItem::gstPercentage>("gst_percentage"), column<&QuotationItem::serialNo>("serial_no"));
    return table;
}

const auto& paymentColumns()
{
    // The id is listed as a plain column here, not through rowId as in the other tables, because a
    // payment's row has to carry `id` even while it is null.
    static const auto table =
        recordColumns(QStringLiteral("Payment"), column<&Payment::id>("id"),
                      required<&Payment::companyId>("company_id"), required<&Payment::clientId>("client_id"),
                      column<&Payment::amount>("amount"), required<&Payment::paymentMode>("payment_mode"),
                      required<&Payment::date>("date"), required<&Payment::remarks>("remarks"),
                      required<&Payment::type>("type"), required<&Payment::createdAt>("created_at"));
    return table;
}

} // namespace

Invoice Invoice::fromRow(const sqlite::Row& row)
{
    return invoiceColumns().read(row);
}

sqlite::Row Invoice::toRow() const
{
    return invoiceColumns().write(*this);
}

InvoiceItem InvoiceItem::fromRow(const sqlite::Row& row)
{
    return invoiceItemColumns().read(row);
}

sqlite::Row InvoiceItem::toRow() const
{
    return invoiceItemColumns().write(*this);
}

Quotation Quotation::fromRow(const sqlite::Row& row)
{
    return quotationColumns().read(row);
}

sqlite::Row Quotation::toRow() const
{
    return quotationColumns().write(*this);
}

QuotationItem QuotationItem::fromRow(const sqlite::Row& row)
{
    return quotationItemColumns().read(row);
}

sqlite::Row QuotationItem::toRow() const
{
    return quotationItemColumns().write(*this);
}

Payment Payment::fromRow(const sqlite::Row& row)
{
    return paymentColumns().read(row);
}

sqlite::Row Payment::toRow() const
{
    return paymentColumns().write(*this);
}

// Takes the payment's id as an argument because an adjustment can be built before its payment has
// one. With storedPaymentId 7, invoiceId 12 and amountAdjusted 250.0, the row is id null,
// payment_id 7, invoice_id 12, amount_adjusted 250.0, whatever paymentId holds.
sqlite::Row PaymentAdjustment::toRow(qint64 storedPaymentId) const
{
    sqlite::Row row;
    // A default-constructed QVariant holds no value; it is the null that leaves the choice of id
    // to the database.
    row.insert("id", QVariant());
    row.insert("payment_id", storedPaymentId);
    row.insert("invoice_id", invoiceId);
    row.insert("amount_adjusted", amountAdjusted);
    return row;
}

} // namespace larkmend::data
