#include "data/stock_records.h"

#include "data/row_reader.h"

namespace larkmend::data {

Product Product::fromRow(const sqlite::Row& row)
{
    const RowReader read(row, QStringLiteral("Product"));
    return Product{
        .id = read.optionalInteger("id"),
        .companyId = read.requiredInteger("company_id"),
        .categoryId = read.optionalInteger("category_id"),
        .locationId = read.optionalInteger("location_id"),
        .name = read.requiredText("name"),
        .description = read.text("description"),
        .price = read.real("price"),
        .hsnCode = read.text("hsn_code"),
        .minQtyAlert = read.integer("min_qty_alert", 0),
    };
}

sqlite::Row Product::toRow() const
{
    sqlite::Row row = rowWithId(id);
    row.insert("company_id", companyId);
    row.insert("category_id", nullable(categoryId));
    row.insert("location_id", nullable(locationId));
    row.insert("name", name);
    row.insert("description", description);
    row.insert("price", price);
    row.insert("hsn_code", hsnCode);
    row.insert("min_qty_alert", minQtyAlert);
    return row;
}

Purchase Purchase::fromRow(const sqlite::Row& row)
{
    const RowReader read(row, QStringLiteral("Purchase"));
    return Purchase{
        .id = read.optionalInteger("id"),
        .companyId = read.requiredInteger("company_id"),
        .productId = read.requiredInteger("product_id"),
        .quantity = read.requiredInteger("quantity"),
        .unitPrice = read.requiredReal("unit_price"),
        .gstPercentage = read.real("gst_percentage"),
        .consumedInputGst = read.real("consumed_input_gst"),
        .date = read.dateTime("date"),
        .sellerName = read.text("seller_name"),
        .invoiceNo = read.text("invoice_no"),
        .serialNo = read.text("serial_no"),
        .isDeleted = read.flag("is_deleted"),
    };
}

sqlite::Row Purchase::toRow() const
{
    sqlite::Row row = rowWithId(id);
    row.insert("company_id", companyId);
    row.insert("product_id", productId);
    row.insert("quantity", quantity);
    row.insert("unit_price", unitPrice);
    row.insert("gst_percentage", gstPercentage);
    row.insert("consumed_input_gst", consumedInputGst);
    row.insert("date", dateTimeText(date));
    row.insert("seller_name", sellerName);
    row.insert("invoice_no", invoiceNo);
    row.insert("serial_no", serialNo);
    row.insert("is_deleted", flagValue(isDeleted));
    return row;
}

SalesReturn SalesReturn::fromRow(const sqlite::Row& row)
{
    const RowReader read(row, QStringLiteral("SalesReturn"));
    return SalesReturn{
        .id = read.optionalInteger("id"),
        .companyId = read.requiredInteger("company_id"),
        .clientId = read.requiredInteger("client_id"),
        .invoiceId = read.optionalInteger("invoice_id"),
        .returnDate = read.dateTime("return_date"),
        .totalRefund = read.requiredReal("total_refund"),
        .remarks = read.text("remarks"),
    };
}

sqlite::Row SalesReturn::toRow() const
{
    sqlite::Row row = rowWithId(id);
    row.insert("company_id", companyId);
    row.insert("client_id", clientId);
    row.insert("invoice_id", nullable(invoiceId));
    row.insert("return_date", dateTimeText(returnDate));
    row.insert("total_refund", totalRefund);
    row.insert("remarks", remarks);
    return row;
}

SalesReturnItem SalesReturnItem::fromRow(const sqlite::Row& row)
{
    const RowReader read(row, QStringLiteral("SalesReturnItem"));
    return SalesReturnItem{
        .id = read.optionalInteger("id"),
        .salesReturnId = read.requiredInteger("sales_return_id"),
        .productId = read.requiredInteger("product_id"),
        .quantity = read.requiredInteger("quantity"),
        .refundAmount = read.requiredReal("refund_amount"),
        .gstDeducted = read.real("gst_deducted"),
    };
}

sqlite::Row SalesReturnItem::toRow() const
{
    sqlite::Row row = rowWithId(id);
    row.insert("sales_return_id", salesReturnId);
    row.insert("product_id", productId);
    row.insert("quantity", quantity);
    row.insert("refund_amount", refundAmount);
    row.insert("gst_deducted", gstDeducted);
    return row;
}

PurchaseReturn PurchaseReturn::fromRow(const sqlite::Row& row)
{
    const RowReader read(row, QStringLiteral("PurchaseReturn"));
    return PurchaseReturn{
        .id = read.optionalInteger("id"),
        .companyId = read.requiredInteger("company_id"),
        .vendorId = read.requiredInteger("vendor_id"),
        .purchaseId = read.optionalInteger("purchase_id"),
        .returnDate = read.dateTime("return_date"),
        .totalRefund = read.requiredReal("total_refund"),
        .remarks = read.text("remarks"),
    };
}

sqlite::Row PurchaseReturn::toRow() const
{
    sqlite::Row row = rowWithId(id);
    row.insert("company_id", companyId);
    row.insert("vendor_id", vendorId);
    row.insert("purchase_id", nullable(purchaseId));
    row.insert("return_date", dateTimeText(returnDate));
    row.insert("total_refund", totalRefund);
    row.insert("remarks", remarks);
    return row;
}

PurchaseReturnItem PurchaseReturnItem::fromRow(const sqlite::Row& row)
{
    const RowReader read(row, QStringLiteral("PurchaseReturnItem"));
    return PurchaseReturnItem{
        .id = read.optionalInteger("id"),
        .purchaseReturnId = read.requiredInteger("purchase_return_id"),
        .productId = read.requiredInteger("product_id"),
        .quantity = read.requiredInteger("quantity"),
        .refundAmount = read.requiredReal("refund_amount"),
        .gstReversed = read.real("gst_reversed"),
    };
}

sqlite::Row PurchaseReturnItem::toRow() const
{
    sqlite::Row row = rowWithId(id);
    row.insert("purchase_return_id", purchaseReturnId);
    row.insert("product_id", productId);
    row.insert("quantity", quantity);
    row.insert("refund_amount", refundAmount);
    row.insert("gst_reversed", gstReversed);
    return row;
}

} // namespace larkmend::data
