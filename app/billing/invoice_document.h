#pragma once

#include "data/records.h"
#include "documents/pdf_document_service.h"

#include <QByteArray>
#include <QCoroTask>

#include <optional>
#include <vector>

namespace larkmend::billing {

// Everything an invoice document is made of, as plain records.
struct InvoiceDocumentInput {
    std::vector<data::Product> products; // to find each item's name and HSN code
    data::Client client;
    data::Company company;
    data::Invoice invoice;
    std::vector<data::InvoiceItem> items;
    std::optional<data::InwardEntry> job;
};

// What tells a bill's document from a quotation's: the titles of the two layouts, the GST page's copy label, and
// whether the payment (paid amount, balance, UPI block) is printed. Everything else they print alike.
struct SaleDocumentKind {
    QString simpleTitle;
    QString gstTitle;
    QString gstSubtitle;
    bool showsPayment = false;
};

// A bill without tax and without item GST is a simple bill; any tax makes it a GST tax invoice.
bool usesGstLayout(const data::Invoice& invoice, const std::vector<data::InvoiceItem>& items);

// The GST page's rows of a bill: its job row, one row per item, and the delivery row.
std::vector<GstLineRow> invoiceGstRows(const InvoiceDocumentInput& input);

// Adds the bill's GST tax invoice to the document.
void buildInvoiceGstPage(std::vector<pdf::PageFlow>& document, const InvoiceDocumentInput& input);

// The GST page of a document of that kind.
void buildSaleGstPage(std::vector<pdf::PageFlow>& document, const InvoiceDocumentInput& input,
                      const SaleDocumentKind& kind);

// The document's pages in the layout its tax calls for: the simple layout without any tax, else the GST page.
std::vector<pdf::PageFlow> saleDocument(const InvoiceDocumentInput& input, const SaleDocumentKind& kind);

// The bill's pages, laid out in the layout its tax calls for.
std::vector<pdf::PageFlow> invoiceDocument(const InvoiceDocumentInput& input);

// The bill's PDF, built on the calling thread.
QByteArray invoicePdfBytes(const InvoiceDocumentInput& input);

// The bill's PDF, laid out and written on a worker thread.
QCoro::Task<QByteArray> buildInvoicePdf(std::vector<data::Product> products, data::Client client, data::Company company,
                                        data::Invoice invoice, std::vector<data::InvoiceItem> items,
                                        std::optional<data::InwardEntry> job);

} // namespace larkmend::billing
