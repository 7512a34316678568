#include "data/billing_records.h"

#include "data/row_reader.h"

namespace larkmend::data {

Invoice Invoice::fromRow(const sqlite::Row& row)
{
    const RowReader read(row, QStringLiteral("Invoice"));
    return Invoice{
        .id = read.optionalInteger("id"),
        .companyId = read.requiredInteger("company_id"),
        .clientId = read.requiredInteger("client_id"),
        .invoiceNumber = read.requiredText("invoice_number"),
        .totalAmount = read.requiredReal("total_amount"),
        .paidAmount = read.real("paid_amount"),
        .date = read.dateTime("date"),
        .jobId = read.optionalText("job_id"),
        .inwardId = read.optionalInteger("inward_id"),
        .isDeleted = read.flag("is_deleted"),
        .isDraft = read.flag("is_draft"),
        .discountPercentage = read.real("discount_percentage"),
        .taxPercentage = read.real("tax_percentage"),
        .deliveryCharge = read.real("delivery_charge"),
    };
}

sqlite::Row Invoice::toRow() const
{
    sqlite::Row row = rowWithId(id);
    row.insert("company_id", companyId);
    row.insert("client_id", clientId);
    row.insert("invoice_number", invoiceNumber);
    row.insert("total_amount", totalAmount);
    row.insert("paid_amount", paidAmount);
    row.insert("date", dateTimeText(date));
    row.insert("job_id", nullable(jobId));
    row.insert("inward_id", nullable(inwardId));
    row.insert("is_deleted", flagValue(isDeleted));
    row.insert("is_draft", flagValue(isDraft));
    row.insert("discount_percentage", discountPercentage);
    row.insert("tax_percentage", taxPercentage);
    row.insert("delivery_charge", deliveryCharge);
    return row;
}

InvoiceItem InvoiceItem::fromRow(const sqlite::Row& row)
{
    const RowReader read(row, QStringLiteral("InvoiceItem"));
    return InvoiceItem{
        .id = read.optionalInteger("id"),
        .invoiceId = read.requiredInteger("invoice_id"),
        .productId = read.requiredInteger("product_id"),
        .quantity = read.requiredInteger("quantity"),
        .unitPrice = read.requiredReal("unit_price"),
        .gstPercentage = read.real("gst_percentage"),
        .consumedInputGst = read.real("consumed_input_gst"),
        .serialNo = read.text("serial_no"),
    };
}

sqlite::Row InvoiceItem::toRow() const
{
    sqlite::Row row = rowWithId(id);
    row.insert("invoice_id", invoiceId);
    row.insert("product_id", productId);
    row.insert("quantity", quantity);
    row.insert("unit_price", unitPrice);
    row.insert("gst_percentage", gstPercentage);
    row.insert("consumed_input_gst", consumedInputGst);
    row.insert("serial_no", serialNo);
    return row;
}

Quotation Quotation::fromRow(const sqlite::Row& row)
{
    const RowReader read(row, QStringLiteral("Quotation"));
    return Quotation{
        .id = read.optionalInteger("id"),
        .companyId = read.requiredInteger("company_id"),
        .clientId = read.requiredInteger("client_id"),
        .quotationNumber = read.requiredText("quotation_number"),
        .totalAmount = read.requiredReal("total_amount"),
        .date = read.dateTime("date"),
        .isDeleted = read.flag("is_deleted"),
        .isBilled = read.flag("is_billed"),
        .discountPercentage = read.real("discount_percentage"),
        .taxPercentage = read.real("tax_percentage"),
        .deliveryCharge = read.real("delivery_charge"),
    };
}

sqlite::Row Quotation::toRow() const
{
    sqlite::Row row = rowWithId(id);
    row.insert("company_id", companyId);
    row.insert("client_id", clientId);
    row.insert("quotation_number", quotationNumber);
    row.insert("total_amount", totalAmount);
    row.insert("date", dateTimeText(date));
    row.insert("is_deleted", flagValue(isDeleted));
    row.insert("is_billed", flagValue(isBilled));
    row.insert("discount_percentage", discountPercentage);
    row.insert("tax_percentage", taxPercentage);
    row.insert("delivery_charge", deliveryCharge);
    return row;
}

QuotationItem QuotationItem::fromRow(const sqlite::Row& row)
{
    const RowReader read(row, QStringLiteral("QuotationItem"));
    return QuotationItem{
        .id = read.optionalInteger("id"),
        .quotationId = read.requiredInteger("quotation_id"),
        .productId = read.requiredInteger("product_id"),
        .quantity = read.requiredInteger("quantity"),
        .unitPrice = read.requiredReal("unit_price"),
        .gstPercentage = read.real("gst_percentage"),
        .serialNo = read.text("serial_no"),
    };
}

sqlite::Row QuotationItem::toRow() const
{
    sqlite::Row row = rowWithId(id);
    row.insert("quotation_id", quotationId);
    row.insert("product_id", productId);
    row.insert("quantity", quantity);
    row.insert("unit_price", unitPrice);
    row.insert("gst_percentage", gstPercentage);
    row.insert("serial_no", serialNo);
    return row;
}

Payment Payment::fromRow(const sqlite::Row& row)
{
    const RowReader read(row, QStringLiteral("Payment"));
    return Payment{
        .id = read.optionalInteger("id"),
        .companyId = read.requiredInteger("company_id"),
        .clientId = read.requiredInteger("client_id"),
        .amount = read.real("amount"),
        .paymentMode = read.requiredText("payment_mode"),
        .date = read.requiredText("date"),
        .remarks = read.requiredText("remarks"),
        .type = read.requiredText("type"),
        .createdAt = read.requiredText("created_at"),
    };
}

sqlite::Row Payment::toRow() const
{
    sqlite::Row row;
    row.insert("id", nullable(id));
    row.insert("company_id", companyId);
    row.insert("client_id", clientId);
    row.insert("amount", amount);
    row.insert("payment_mode", paymentMode);
    row.insert("date", date);
    row.insert("remarks", remarks);
    row.insert("type", type);
    row.insert("created_at", createdAt);
    return row;
}

sqlite::Row PaymentAdjustment::toRow(qint64 storedPaymentId) const
{
    sqlite::Row row;
    row.insert("id", QVariant());
    row.insert("payment_id", storedPaymentId);
    row.insert("invoice_id", invoiceId);
    row.insert("amount_adjusted", amountAdjusted);
    return row;
}

} // namespace larkmend::data
