/*
 * Turns a quotation into PDF pages by recasting it as a sale and handing it to the layout that
 * bills use. saleInput copies the quotation's figures and lines into an invoice record,
 * quotationKind supplies the titles and switches the payment part off, and saleDocument does the
 * layout. The PDF can be made on the calling thread or, through buildQuotationPdf, on a worker
 * that runs the same function.
 */
#include "billing/quotation_document.h"

#include "billing/invoice_document.h"

#include <memory>

namespace larkmend::billing {

namespace {

// Built once on first use and then shared, so the returned reference stays valid for later calls.
const SaleDocumentKind& quotationKind()
{
    static const SaleDocumentKind kind{.simpleTitle = QStringLiteral("ESTIMATE / QUOTATION"),
                                       .gstTitle = QStringLiteral("Estimate / Quotation"),
                                       .gstSubtitle = QString(),
                                       .showsPayment = false};
    return kind;
}

// A quotation prints as a bill without job and without payment would: the same rows, totals and tax rules.
InvoiceDocumentInput saleInput(const QuotationDocumentInput& input)
{
    const data::Quotation& quotation = input.quotation;
    // Fields not set below keep the defaults of the invoice record. A field added to quotations
    // reaches the paper only if it is copied here too.
    InvoiceDocumentInput sale;
    sale.products = input.products;
    // A missing client is replaced here, so the layout gets a client record in either case. The
    // placeholder takes the company's id, or 0 if the company has none.
    sale.client = input.client ? *input.client : unknownDocumentClient(input.company.id.value_or(0));
    sale.company = input.company;
    sale.invoice.companyId = quotation.companyId;
    sale.invoice.clientId = quotation.clientId;
    sale.invoice.invoiceNumber = quotation.quotationNumber;
    // The stored total is passed on as it is, not summed again from the lines.
    sale.invoice.totalAmount = quotation.totalAmount;
    sale.invoice.date = quotation.date;
    sale.invoice.discountPercentage = quotation.discountPercentage;
    sale.invoice.taxPercentage = quotation.taxPercentage;
    sale.invoice.deliveryCharge = quotation.deliveryCharge;
    for (const data::QuotationItem& item : input.items) {
        data::InvoiceItem line;
        line.productId = item.productId;
        line.quantity = item.quantity;
        line.unitPrice = item.unitPrice;
        line.gstPercentage = item.gstPercentage;
        line.serialNo = item.serialNo;
        sale.items.push_back(line);
    }
    return sale;
}

} // namespace

data::Client unknownDocumentClient(qint64 companyId)
{
    data::Client client;
    client.companyId = companyId;
    client.name = QStringLiteral("Unknown Client");
    return client;
}

std::vector<pdf::PageFlow> quotationDocument(const QuotationDocumentInput& input)
{
    return saleDocument(saleInput(input), quotationKind());
}

QByteArray quotationPdfBytes(const QuotationDocumentInput& input)
{
    return pdf::renderPdf(quotationDocument(input), quotationDocumentTitle(input.quotation));
}

// The parameters are values because the caller may change or drop its own records while the worker
// runs.
QCoro::Task<QByteArray> buildQuotationPdf(QList<data::Product> products, std::optional<data::Client> client,
                                          data::Company company, data::Quotation quotation,
                                          QList<data::QuotationItem> items)
{
    // The input is gathered into one constant, shared object. The worker's function holds its own
    // share, so the records live as long as the work needs them and neither thread changes them.
    auto input = std::make_shared<const QuotationDocumentInput>(QuotationDocumentInput{
        std::vector<data::Product>(products.begin(), products.end()), std::move(client), std::move(company),
        std::move(quotation), std::vector<data::QuotationItem>(items.begin(), items.end())});
    QCoro::Task<QByteArray> building = pdf::buildOnWorker([input] { return quotationPdfBytes(*input); });
    const QByteArray bytes = co_await building;
    co_return bytes;
}

// The quotation number goes into the name unchanged.
QString quotationFileName(const data::Quotation& quotation)
{
    return QStringLiteral("Quotation_") + quotation.quotationNumber + QStringLiteral(".pdf");
}

QString quotationDocumentTitle(const data::Quotation& quotation)
{
    return QStringLiteral("Quotation ") + quotation.quotationNumber;
}

} // namespace larkmend::billing
