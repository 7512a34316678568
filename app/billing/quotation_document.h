#pragma once

#include "data/records.h"
#include "documents/pdf_document_service.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>

#include <optional>
#include <vector>

namespace larkmend::billing {

// Everything a quotation's document is made of, as plain records. A quotation whose client is gone prints for the
// "Unknown Client" placeholder.
struct QuotationDocumentInput {
    std::vector<data::Product> products; // to find each item's name and HSN code
    std::optional<data::Client> client;
    data::Company company;
    data::Quotation quotation;
    std::vector<data::QuotationItem> items;
};

// The client that stands in for one no longer found: "Unknown Client" of the company, every other text empty.
data::Client unknownDocumentClient(qint64 companyId);

// The quotation's pages: the simple estimate ("ESTIMATE / QUOTATION", continued over as many pages as its lines
// need) without any tax, else the one GST page ("Estimate / Quotation", the number as "Quotation No.", the
// discount spread into the taxable values). The stored total is printed as the grand total.
std::vector<pdf::PageFlow> quotationDocument(const QuotationDocumentInput& input);

// The quotation's PDF, built on the calling thread.
QByteArray quotationPdfBytes(const QuotationDocumentInput& input);

// The quotation's PDF, laid out and written on a worker thread.
QCoro::Task<QByteArray> buildQuotationPdf(QList<data::Product> products, std::optional<data::Client> client,
                                          data::Company company, data::Quotation quotation,
                                          QList<data::QuotationItem> items);

// "Quotation_QTN-2025-3.pdf" and "Quotation QTN-2025-3".
QString quotationFileName(const data::Quotation& quotation);
QString quotationDocumentTitle(const data::Quotation& quotation);

} // namespace larkmend::billing
