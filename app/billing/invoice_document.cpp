/*
 * Lays out a sale document as PDF page flows and, for an invoice, renders them to bytes.
 * saleDocument chooses between two layouts: the GST page when usesGstLayout finds a tax rate above
 * 0 on the bill or on an item, else the simple table. Both start with the charge of the linked
 * job, then list the items, and both print the stored grand total instead of adding up the rows. A
 * SaleDocumentKind supplies the titles and decides whether payment details appear. buildInvoicePdf
 * runs the invoice path on a worker.
 */
#include "billing/invoice_document.h"

#include "data/money.h"
#include "documents/gst_breakdown.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace larkmend::billing {

using namespace platform::pdf;

namespace {

// A stored figure that is not a number counts as 0.
double figure(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

// The result points into `products`, so it holds only while that vector is alive and unchanged.
// Products without an id are passed over, and nullptr means that none carries the id.
const data::Product* findProduct(const std::vector<data::Product>& products, qint64 id)
{
    const auto it = std::find_if(products.begin(), products.end(),
                                 [id](const data::Product& product) { return product.id && *product.id == id; });
    return it == products.end() ? nullptr : &*it;
}

QString itemDescription(const data::InvoiceItem& item, const data::Product* product)
{
    const QString name = product ? product->name : QStringLiteral("Unknown");
    return item.serialNo.isEmpty() ? name : name + QStringLiteral(" (S/N: ") + item.serialNo + QLatin1Char(')');
}

QString jobDetails(const data::InwardEntry& job)
{
    return job.equipment + QStringLiteral(" (") + job.productNameModel + QStringLiteral(") [Job: ") + job.jobId +
           QLatin1Char(']');
}

// The simple bill's rule: the two states, trimmed, equal ignoring case (two empty states are equal).
bool sameState(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

PageFlow simpleDocument(const InvoiceDocumentInput& input, const SaleDocumentKind& kind)
{
    const data::Invoice& invoice = input.invoice;
    std::vector<ItemTableRow> rows;
    double subtotal = 0;
    if (input.job) {
        const double amount = figure(input.job->finalBillAmount);
        rows.push_back({QStringLiteral("1"), QStringLiteral("Repair / Service Charge - ") + jobDetails(*input.job),
                        QStringLiteral("1"), data::rupeeText(amount), data::rupeeText(amount)});
        subtotal += amount;
    }
    for (const data::InvoiceItem& item : input.items) {
        const double amount = double(item.quantity) * figure(item.unitPrice);
        // The number follows the rows made so far, so the first item is 2 when a job row stands
        // above it and 1 otherwise.
        rows.push_back({QString::number(rows.size() + 1),
                        itemDescription(item, findProduct(input.products, item.productId)),
                        QString::number(item.quantity), data::rupeeText(item.unitPrice), data::rupeeText(amount)});
        subtotal += amount;
    }
    const double discountPercent = figure(invoice.discountPercentage);
    const double taxPercent = figure(invoice.taxPercentage);
    const double discount = discountPercent / 100 * subtotal;
    // Tax is taken after the discount and leaves the delivery charge out: a subtotal of 1000 with
    // 10 percent discount and 18 percent tax gives a discount of 100 and a tax of 900 x 18 / 100 =
    // 162.
    const ItemTotals totals{.intraState = sameState(input.company.state, input.client.state),
                            .amountPaid = kind.showsPayment ? std::optional<double>(invoice.paidAmount) : std::nullopt,
                            .deliveryCharge = figure(invoice.deliveryCharge),
                            .discountAmount = discount,
                            .discountPercent = discountPercent,
                            .subtotal = subtotal,
                            .taxAmount = (subtotal - discount) * taxPercent / 100,
                            .taxPercent = taxPercent,
                            .grandTotal = invoice.totalAmount};

    const data::Company& company = input.company;
    // Built once, and the flow returns this same element for whichever page asks; the footer is
    // built per page because it needs the page number and count. Both lambdas capture by value, so
    // they do not depend on `input` staying alive.
    ElementPtr header = PdfDocumentService::buildDocumentHeader(company, PdfDocumentService::decodeCompanyLogo(company),
                                                                kind.simpleTitle);
    const ItemTableRow headers{QStringLiteral("S.No"), QStringLiteral("Description / Particulars"),
                               QStringLiteral("Qty"), QStringLiteral("Unit Price"), QStringLiteral("Total Amount")};
    return PageFlow{
        .margins = QMarginsF(kDocumentMargin, kDocumentMargin, kDocumentMargin, kDocumentMargin),
        .header = [header](int, int) { return header; },
        .footer = [company](int page, int count) { return PdfDocumentService::buildPageFooter(company, page, count); },
        .body = {gap(20),
                 PdfDocumentService::buildClientDetailsBlock(input.client, invoice.invoiceNumber,
                                                             documentDate(invoice.date)),
                 gap(20), PdfDocumentService::buildItemsTableWithTotals(rows, headers, totals), gap(30),
                 PdfDocumentService::buildTermsAndSignature(
                     company, company.termsBill, QStringLiteral("Customer's Signature"),
                     kind.showsPayment ? PdfDocumentService::buildUpiPaymentBlock(company, invoice.totalAmount)
                                       : nullptr)},
    };
}

// A document row with its tax from the bill's breakdown.
GstLineRow taxedRow(GstLineRow row, const GstTaxLine& tax, bool intraState)
{
    row.taxableValue = tax.taxableValue;
    row.gstRate = tax.gstRate;
    // Within one state the rate is halved, so 18 gives 9 CGST and 9 SGST; between states the whole
    // 18 is IGST. The amounts below are copied from the breakdown, not worked out from these
    // rates.
    if (intraState)
        row.cgstRate = row.sgstRate = tax.gstRate / 2;
    else
        row.igstRate = tax.gstRate;
    row.cgstAmount = tax.cgst;
    row.sgstAmount = tax.sgst;
    row.igstAmount = tax.igst;
    // Taken from the rate, not from the three tax amounts: 1000 at 18 percent gives 1180.
    row.lineTotal = tax.taxableValue + tax.gstRate / 100 * tax.taxableValue;
    return row;
}

} // namespace

bool usesGstLayout(const data::Invoice& invoice, const std::vector<data::InvoiceItem>& items)
{
    // One taxed item is enough, even when the bill's own rate is 0.
    return invoice.taxPercentage > 0 || std::any_of(items.begin(), items.end(), [](const data::InvoiceItem& item) {
               return item.gstPercentage > 0;
           });
}

std::vector<GstLineRow> invoiceGstRows(const InvoiceDocumentInput& input)
{
    const data::Invoice& invoice = input.invoice;
    // The breakdown must match the input: `job` set when a job amount is passed, and `items`
    // holding one entry per input item in the same order, since both are read below without a
    // check.
    const GstBreakdown breakdown =
        gstBreakdown(invoice, input.items, input.company.state, input.client.state,
                     input.job ? std::optional<double>(input.job->finalBillAmount) : std::nullopt);
    std::vector<GstLineRow> rows;
    if (input.job) {
        rows.push_back(taxedRow({.serialNumber = 1,
                                 .description = QStringLiteral("Repair/Service - ") + jobDetails(*input.job),
                                 .hsnSac = QStringLiteral("9987"),
                                 .quantity = 1,
                                 .rate = figure(input.job->finalBillAmount)},
                                *breakdown.job, breakdown.intraState));
    }
    for (std::size_t i = 0; i < input.items.size(); ++i) {
        const data::InvoiceItem& item = input.items[i];
        const data::Product* product = findProduct(input.products, item.productId);
        // A product that is not found leaves the HSN code empty and the name at Unknown; the row
        // is still printed.
        rows.push_back(taxedRow({.serialNumber = int(rows.size()) + 1,
                                 .description = itemDescription(item, product),
                                 .hsnSac = product ? product->hsnCode : QString(),
                                 .quantity = item.quantity,
                                 .rate = figure(item.unitPrice)},
                                breakdown.items[i], breakdown.intraState));
    }
    if (breakdown.delivery) {
        // Does not pass through taxedRow: the row gets no tax rates or amounts, and its total
        // equals its taxable value. After a job and three items it is number 5.
        rows.push_back({.serialNumber = int(rows.size()) + 1,
                        .description = QStringLiteral("Delivery / Shipping Charges"),
                        .hsnSac = QStringLiteral("996511"),
                        .quantity = 1,
                        .rate = invoice.deliveryCharge,
                        .taxableValue = breakdown.delivery->taxableValue,
                        .lineTotal = breakdown.delivery->taxableValue});
    }
    return rows;
}

const SaleDocumentKind& invoiceKind()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid. C++ makes this initialisation thread-safe, which matters because invoices are built
    // on a worker.
    static const SaleDocumentKind kind{.simpleTitle = QStringLiteral("TAX INVOICE"),
                                       .gstTitle = QStringLiteral("Tax Invoice"),
                                       .gstSubtitle = QStringLiteral("(ORIGINAL FOR RECIPIENT)"),
                                       .showsPayment = true};
    return kind;
}

void buildInvoiceGstPage(std::vector<PageFlow>& document, const InvoiceDocumentInput& input)
{
    buildSaleGstPage(document, input, invoiceKind());
}

void buildSaleGstPage(std::vector<PageFlow>& document, const InvoiceDocumentInput& input, const SaleDocumentKind& kind)
{
    const data::Invoice& invoice = input.invoice;
    // The page takes its intra-state flag from isIntraStateSupply while the rows take theirs from
    // gstBreakdown, so a change to one rule must be matched in the other.
    document.push_back(PdfDocumentService::buildGstDocumentPage({
        .client = input.client,
        .company = input.company,
        .date = documentDate(invoice.date),
        .number = invoice.invoiceNumber,
        .intraState = PdfDocumentService::isIntraStateSupply(input.company.state, input.client.state),
        .rows = invoiceGstRows(input),
        .grandTotal = invoice.totalAmount,
        .showPayment = kind.showsPayment,
        .subtitle = kind.gstSubtitle,
        .declaration = input.company.termsBill,
        .title = kind.gstTitle,
        .amountPaid = kind.showsPayment ? std::optional<double>(invoice.paidAmount) : std::nullopt,
        .middle =
            kind.showsPayment ? PdfDocumentService::buildUpiPaymentBlock(input.company, invoice.totalAmount) : nullptr,
    }));
}

std::vector<PageFlow> saleDocument(const InvoiceDocumentInput& input, const SaleDocumentKind& kind)
{
    std::vector<PageFlow> document;
    if (usesGstLayout(input.invoice, input.items))
        buildSaleGstPage(document, input, kind);
    else
        document.push_back(simpleDocument(input, kind));
    return document;
}

std::vector<PageFlow> invoiceDocument(const InvoiceDocumentInput& input)
{
    return saleDocument(input, invoiceKind());
}

QByteArray invoicePdfBytes(const InvoiceDocumentInput& input)
{
    return renderPdf(invoiceDocument(input), QStringLiteral("Invoice ") + input.invoice.invoiceNumber);
}

QCoro::Task<QByteArray> buildInvoicePdf(std::vector<data::Product> products, data::Client client, data::Company company,
                                        data::Invoice invoice, std::vector<data::InvoiceItem> items,
                                        std::optional<data::InwardEntry> job)
{
    // The worker's lambda shares ownership of this input, so the data lives as long as the build
    // needs it, whatever becomes of the caller's objects. It is const because another thread reads
    // it.
    auto input = std::make_shared<const InvoiceDocumentInput>(
        InvoiceDocumentInput{std::move(products), std::move(client), std::move(company), std::move(invoice),
                             std::move(items), std::move(job)});
    QCoro::Task<QByteArray> building = buildOnWorker([input] { return invoicePdfBytes(*input); });
    const QByteArray bytes = co_await building;
    co_return bytes;
}

} // namespace larkmend::billing
