/*
 * Maps the six stock records to and from database rows. One column table per record pairs its
 * members with column names, and the public fromRow and toRow of that record both go through the
 * same table, so a column's name is spelled once for reading and writing. The tables are local to
 * this file and never change after they are built. Their return types are deduced, which is why
 * they are defined above the methods that use them.
 */
#include "data/stock_records.h"

#include "data/record_columns.h"

namespace larkmend::data {

namespace {

// Stock is left out on purpose: it is computed elsewhere, so it has no column here, stays at its
// default of 0 after a read and is not part of the row written.
const auto& productColumns()
{
    // A function-local static is built on the first call and once only, even when threads race to
    // it, so the reference handed out stays valid for later calls.
    static const auto table =
        recordColumns(QStringLiteral("Product"), rowId<&Product::id>(), required<&Product::companyId>("company_id"),
                      column<&Product::categoryId>("category_id"), column<&Product::locationId>("location_id"),
                      required<&Product::name>("name"), column<&Product::description>("description"),
                      column<&Product::price>("price"), column<&Product::hsnCode>("hsn_code"),
                      column<&Product::minQtyAlert>("min_qty_alert"));
    return table;
}

// The deletion flag is mapped like other fields, so a purchase that is read and written back
// carries its flag along instead of falling back to false.
const auto& purchaseColumns()
{
    // The compiler checks the member pointers but not the quoted names: a misspelled column shows
    // up only at run time.
    static const auto table =
        recordColumns(QStringLiteral("Purchase"), rowId<&Purchase::id>(), required<&Purchase::companyId>("company_id"),
                      required<&Purchase::productId>("product_id"), required<&Purchase::quantity>("quantity"),
                      required<&Purchase::unitPrice>("unit_price"), column<&Purchase::gstPercentage>("gst_percentage"),
                      column<&Purchase::consumedInputGst>("consumed_input_gst"), required<&Purchase::date>("date"),
                      column<&Purchase::sellerName>("seller_name"), column<&Purchase::invoiceNo>("invoice_no"),
                      column<&Purchase::serialNo>("serial_no"), column<&Purchase::isDeleted>("is_deleted"));
    return table;
}

// The invoice id is optional in the record, so a return can stand without a bill, while the client
// id is a plain number and is marked required.
const auto& salesReturnColumns()
{
    static const auto table =
        recordColumns(QStringLiteral("SalesReturn"), rowId<&SalesReturn::id>(),
                      required<&SalesReturn::companyId>("company_id"), required<&SalesReturn::clientId>("client_id"),
                      column<&SalesReturn::invoiceId>("invoice_id"), required<&SalesReturn::returnDate>("return_date"),
                      required<&SalesReturn::totalRefund>("total_refund"), column<&SalesReturn::remarks>("remarks"));
    return table;
}

// An item has no company column of its own; it is tied to a company only through the return that
// sales_return_id names.
const auto& salesReturnItemColumns()
{
    static const auto table = recordColumns(QStringLiteral("SalesReturnItem"), rowId<&SalesReturnItem::id>(),
                                            required<&SalesReturnItem::salesReturnId>("sales_return_id"),
                                            required<&SalesReturnItem::productId>("product_id"),
                                            required<&SalesReturnItem::quantity>("quantity"),
                                            required<&SalesReturnItem::refundAmount>("refund_amount"),
                                            column<&SalesReturnItem::gstDeducted>("gst_deducted"));
    return table;
}

// Mirrors the sales return with a vendor in place of the client and a purchase in place of the
// invoice. The tables differ in these names, so one mapping cannot serve both.
const auto& purchaseReturnColumns()
{
    static const auto table = recordColumns(
        QStringLiteral("PurchaseReturn"), rowId<&PurchaseReturn::id>(),
        required<&PurchaseReturn::companyId>("company_id"), required<&PurchaseReturn::vendorId>("vendor_id"),
        column<&PurchaseReturn::purchaseId>("purchase_id"), required<&PurchaseReturn::returnDate>("return_date"),
        required<&PurchaseReturn::totalRefund>("total_refund"), column<&PurchaseReturn::remarks>("remarks"));
    return table;
}

// The tax column is gst_reversed here but gst_deducted on a sales return's item; keep the two
// apart when copying entries between them.
const auto& purchaseReturnItemColumns()
{
    static const auto table = recordColumns(QStringLiteral("PurchaseReturnItem"), rowId<&PurchaseReturnItem::id>(),
                                            required<&PurchaseReturnItem::purchaseReturnId>("purchase_return_id"),
                                            required<&PurchaseReturnItem::productId>("product_id"),
                                            required<&PurchaseReturnItem::quantity>("quantity"),
                                            required<&PurchaseReturnItem::refundAmount>("refund_amount"),
                                            column<&PurchaseReturnItem::gstReversed>("gst_reversed"));
    return table;
}

} // namespace

// Returns a new record by value; the row is only read.
Product Product::fromRow(const sqlite::Row& row)
{
    return productColumns().read(row);
}

// A member added to the struct reaches the database only once it has an entry in the column table.
sqlite::Row Product::toRow() const
{
    return productColumns().write(*this);
}

Purchase Purchase::fromRow(const sqlite::Row& row)
{
    return purchaseColumns().read(row);
}

sqlite::Row Purchase::toRow() const
{
    return purchaseColumns().write(*this);
}

SalesReturn SalesReturn::fromRow(const sqlite::Row& row)
{
    return salesReturnColumns().read(row);
}

sqlite::Row SalesReturn::toRow() const
{
    return salesReturnColumns().write(*this);
}

SalesReturnItem SalesReturnItem::fromRow(const sqlite::Row& row)
{
    return salesReturnItemColumns().read(row);
}

sqlite::Row SalesReturnItem::toRow() const
{
    return salesReturnItemColumns().write(*this);
}

PurchaseReturn PurchaseReturn::fromRow(const sqlite::Row& row)
{
    return purchaseReturnColumns().read(row);
}

sqlite::Row PurchaseReturn::toRow() const
{
    return purchaseReturnColumns().write(*this);
}

PurchaseReturnItem PurchaseReturnItem::fromRow(const sqlite::Row& row)
{
    return purchaseReturnItemColumns().read(row);
}

sqlite::Row PurchaseReturnItem::toRow() const
{
    return purchaseReturnItemColumns().write(*this);
}

} // namespace larkmend::data
