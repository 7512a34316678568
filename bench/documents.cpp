// Building documents (layout and serialisation, as the worker does them): a one-page invoice against a bare
// QPdfWriter page that draws the same texts in the same two faces, 200-line bills in both layouts, a repair
// job's inward slip and its two sticker sheets.

#include "billing/invoice_document.h"
#include "jobs/job_label.h"
#include "jobs/job_slip.h"
#include "platform/pdf/pdf_element.h"
#include "platform/pdf/pdf_fonts.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

using namespace larkmend;
using billing::InvoiceDocumentInput;

namespace {

// Makes the same bill for the same arguments, so runs can be compared. With zero lines it still
// fills the shop and the client, which is how the slip and sticker benchmarks use it. The total
// and the paid amount are fixed and do not follow from the lines.
InvoiceDocumentInput bill(int lines, double tax)
{
    InvoiceDocumentInput input;
    input.company.name = QStringLiteral("Bright Repairs");
    input.company.address = QStringLiteral("MG Road, Kochi, Kerala 682011");
    input.company.mobile = QStringLiteral("9847012345");
    input.company.email = QStringLiteral("service@bright.example");
    input.company.gstin = QStringLiteral("32ABCDE1234F1Z5");
    input.company.state = QStringLiteral("Kerala");
    input.company.upiId = QStringLiteral("bright@okbank");
    input.company.termsBill = QStringLiteral("Goods once sold are not taken back. Warranty as per the maker.");
    input.client.name = QStringLiteral("Anil Kumar");
    input.client.address = QStringLiteral("Kakkanad, Kochi");
    input.client.mobile = QStringLiteral("9847000000");
    input.client.state = QStringLiteral("Kerala");
    // Product ids run from 1 without gaps, so the product with id n sits at index n - 1.
    // onePageTexts relies on this.
    for (int i = 1; i <= lines; ++i) {
        data::Product product;
        product.id = i;
        product.name = QStringLiteral("Spare part number %1 for laptops and phones").arg(i);
        product.hsnCode = QStringLiteral("85%1").arg(i % 7 + 10);
        input.products.push_back(product);
        data::InvoiceItem item;
        item.productId = i;
        // Quantities go 2, 3, 1 and round again, and every fourth line carries a serial number, so
        // the rows differ in content.
        item.quantity = i % 3 + 1;
        item.unitPrice = 100 + i;
        item.serialNo = i % 4 == 0 ? QStringLiteral("SN%1").arg(i) : QString();
        input.items.push_back(item);
    }
    input.invoice.invoiceNumber = QStringLiteral("INV-2025-7");
    input.invoice.date = {QDateTime(QDate(2025, 3, 5), QTime(10, 0))};
    input.invoice.taxPercentage = tax;
    input.invoice.totalAmount = 5000;
    input.invoice.paidAmount = 1000;
    return input;
}

struct BareText {
    QString text;
    bool bold = false;
};

// The texts of the one-page invoice in their two faces, drawn line under line with no layout at all.
QByteArray barePage(const std::vector<BareText>& texts)
{
    // The PDF is written into memory, which keeps the disk out of the timing.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(platform::pdf::kDeviceDpi);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // Without margins the painter's origin is the corner of the page, so the positions below count
    // from there.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    const QFont regular = platform::pdf::documentFont(10);
    const QFont bold = platform::pdf::documentFont(10, true);
    qreal y = 60;
    // Positions are kept in points and scaled to device dots when drawn. No new page is ever
    // started: the five-line bill gives 54 texts, the last at 60 + 53 * 12 = 696 points, well
    // within A4's height of about 842.
    for (const BareText& text : texts) {
        painter.setFont(text.bold ? bold : regular);
        painter.drawText(QPointF(60, y) * platform::pdf::kDotsPerPoint, text.text);
        y += 12;
    }
    // Ending the painter makes the writer finish the document, so the bytes are complete before
    // they are returned.
    painter.end();
    return bytes;
}

// Takes names, addresses and item rows from the input, but the date and the summary amounts are
// fixed strings. A change to those values in bill() has to be repeated here by hand.
std::vector<BareText> onePageTexts(const InvoiceDocumentInput& input)
{
    std::vector<BareText> texts{{input.company.name, true},
                                {input.company.address},
                                {input.company.mobile},
                                {input.company.email},
                                {input.company.gstin, true},
                                {QStringLiteral("TAX INVOICE"), true},
                                {QStringLiteral("Client Details:"), true},
                                {input.client.name, true},
                                {input.client.address},
                                {input.client.mobile},
                                {input.invoice.invoiceNumber, true},
                                {QStringLiteral("Date: 05 Mar 2025")}};
    for (const QString& header : {QStringLiteral("S.No"), QStringLiteral("Description / Particulars"),
                                  QStringLiteral("Qty"), QStringLiteral("Unit Price"), QStringLiteral("Total Amount")})
        texts.push_back({header, true});
    for (const data::InvoiceItem& item : input.items) {
        // The product id doubles as the serial number of the row, since both count from 1.
        texts.push_back({QString::number(item.productId)});
        texts.push_back({input.products[std::size_t(item.productId - 1)].name});
        texts.push_back({QString::number(item.quantity)});
        // The decimals are part of the text, which works because the prices are whole numbers. The
        // first line has price 101 and quantity 2, giving "₹ 101.00" here and "₹ 202.00" in the
        // next column.
        texts.push_back({QStringLiteral("₹ %1.00").arg(item.unitPrice)});
        texts.push_back({QStringLiteral("₹ %1.00").arg(item.unitPrice * double(item.quantity))});
    }
    for (const QString& line : {QStringLiteral("Subtotal: ₹ 1000.00"), QStringLiteral("Amount Paid: ₹ 1000.00"),
                                input.company.termsBill, QStringLiteral("UPI: bright@okbank"),
                                QStringLiteral("Customer's Signature"), QStringLiteral("Authorized Signatory"),
                                QStringLiteral("Thank you for your business!"), QStringLiteral("Page 1 of 1")})
        texts.push_back({line});
    for (const QString& line : {QStringLiteral("Grand Total: ₹ 5000.00"), QStringLiteral("Balance Due: ₹ 4000.00"),
                                QStringLiteral("Terms & Conditions:"), QStringLiteral("Scan to Pay")})
        texts.push_back({line, true});
    return texts;
}

// The texts are prepared outside the loop, so only drawing and writing are timed. DoNotOptimize
// keeps the compiler from dropping a result that nobody reads.
void BarePdfWriterPage(benchmark::State& state)
{
    const std::vector<BareText> texts = onePageTexts(bill(5, 0));
    for (auto _ : state)
        benchmark::DoNotOptimize(barePage(texts));
}

// Uses the same bill(5, 0) as the bare page, so the gap between the two times is the cost of the
// document's own layout and building.
void OnePageInvoice(benchmark::State& state)
{
    const InvoiceDocumentInput input = bill(5, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(billing::invoicePdfBytes(input));
}

// The first argument is the number of lines and the second the tax: Args({200, 18}) becomes
// bill(200, 18.0).
void LongBill(benchmark::State& state)
{
    const InvoiceDocumentInput input = bill(int(state.range(0)), double(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(billing::invoicePdfBytes(input));
}

// Returned as a row because the slip and the stickers take the job in that form. The problems and
// the received components are JSON texts inside plain strings, an array and an object, written as
// raw literals to keep their quotes readable.
sqlite::Row repairJob()
{
    data::InwardEntry job;
    job.jobId = QStringLiteral("JOB-2025-0042");
    job.equipment = QStringLiteral("Laptop");
    job.productNameModel = QStringLiteral("Dell | Inspiron 15 3520");
    job.serialNoImei = QStringLiteral("5CD1234XYZ");
    job.receivedOn = QStringLiteral("2025-03-05");
    job.problems = QStringLiteral(R"(["No display","Fan noise","Battery not charging"])");
    job.problemDescription = QStringLiteral("Dropped from the table last week");
    job.receivingComponents = QStringLiteral(R"({"Adapter":"Yes","RAM":"8 GB","Bag":"Black"})");
    job.remarks = QStringLiteral("Scratch on the lid");
    job.status = QStringLiteral("Received");
    job.createdAt = {QDateTime(QDate(2025, 3, 5), QTime(10, 0))};
    return job.toRow();
}

// The bill without lines serves only for its client and company; the job comes from repairJob.
void InwardSlip(benchmark::State& state)
{
    const InvoiceDocumentInput shop = bill(0, 0);
    const sqlite::Row job = repairJob();
    for (auto _ : state)
        benchmark::DoNotOptimize(jobs::jobSlipPdfBytes(jobs::JobSlipKind::Inward, shop.client, shop.company, job));
}

// 0: the Code 128 sheet, 1: the QR sheet; 20 stickers each.
void LabelSheet(benchmark::State& state)
{
    const InvoiceDocumentInput shop = bill(0, 0);
    const sqlite::Row job = repairJob();
    const auto kind = state.range(0) == 0 ? jobs::JobLabelKind::Barcode : jobs::JobLabelKind::Qr;
    for (auto _ : state)
        benchmark::DoNotOptimize(jobs::jobLabelSheetPdfBytes(kind, shop.client, job));
}

} // namespace

// These registrations run during static initialisation, but the benchmarks themselves start from
// main, once the application and the fonts are ready.
BENCHMARK(BarePdfWriterPage)->Unit(benchmark::kMillisecond);
BENCHMARK(OnePageInvoice)->Unit(benchmark::kMillisecond);
// Lines, tax percentage: 0 gives the simple bill, 18 the GST page.
BENCHMARK(LongBill)->Args({200, 0})->Args({200, 18})->Unit(benchmark::kMillisecond);
BENCHMARK(InwardSlip)->Unit(benchmark::kMillisecond);
BENCHMARK(LabelSheet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Must come before the QGuiApplication, which picks its platform plugin when constructed. Here
    // it replaces any value already in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    // The folder is named before the fonts are loaded, and both steps precede the first benchmark
    // that asks for a document font.
    platform::pdf::setDocumentFontFolder(QStringLiteral(LARKMEND_DATA_DIR "/fonts"));
    platform::pdf::loadDocumentFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
