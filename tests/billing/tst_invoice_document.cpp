/*
 * Renders invoices to PDF bytes in memory and reads them back, checking the text, payment codes,
 * images and page size that come out. Most tests take the sample from bill(), change a few fields,
 * render it with pagesOf or invoicePdfBytes, and search the text after flat has evened out its
 * white space. The tax fields choose between two layouts, a simple bill and a GST page, so setting
 * a tax rate in a test also switches the page under test. The sample's total is a stored figure
 * that does not follow changed items, charges or rates, so tests that depend on it set it
 * themselves.
 */
#include "await.h"
#include "console_capture.h"
#include "document_lines.h"
#include "image_bytes.h"
#include "pdf_reading.h"
#include "test_registry.h"

#include "billing/invoice_document.h"

#include <QTest>

using namespace larkmend;
using billing::InvoiceDocumentInput;
using billing::PdfDocumentService;

namespace {

// A shop in Kerala billing a client, two products, no tax unless a test adds it.
InvoiceDocumentInput bill()
{
    // The lines come to 2 x 250 + 680 = 1180, which is the stored total. Client and company share
    // a state, so a test that adds tax gets the split within the state unless it changes one of
    // them.
    InvoiceDocumentInput input;
    input.company.name = QStringLiteral("Bright Repairs");
    input.company.state = QStringLiteral("Kerala");
    input.company.address = QStringLiteral("MG Road, Kochi");
    input.company.upiId = QStringLiteral("bright@okbank");
    input.client.name = QStringLiteral("Anil Kumar");
    input.client.state = QStringLiteral("Kerala");
    input.products = {test::namedProduct(1, QStringLiteral("Screen Guard"), QStringLiteral("3919")),
                      test::namedProduct(2, QStringLiteral("Charger"), QStringLiteral("8504"))};
    input.items = {test::documentLine<data::InvoiceItem>(1, 2, 250),
                   test::documentLine<data::InvoiceItem>(2, 1, 680, QStringLiteral("CH-77"))};
    input.invoice.invoiceNumber = QStringLiteral("INV-2025-7");
    input.invoice.date = {QDateTime(QDate(2025, 3, 5), QTime(10, 0))};
    input.invoice.totalAmount = 1180;
    return input;
}

// Billed as one more row of 1500 ahead of the items. The model appears in brackets after the
// equipment, followed by the job id.
data::InwardEntry job()
{
    data::InwardEntry entry;
    entry.jobId = QStringLiteral("JOB-12");
    entry.equipment = QStringLiteral("Laptop");
    entry.productNameModel = QStringLiteral("Dell Inspiron");
    entry.finalBillAmount = 1500;
    return entry;
}

// One string per page, in page order. Several tests take the first with value(0), which gives an
// empty string when there is no page, so the text checks fail instead of an index running out of
// range.
QStringList pagesOf(const InvoiceDocumentInput& input)
{
    return test::pdfPageTexts(billing::invoicePdfBytes(input));
}

// PDF text extraction breaks lines where the layout does; compare with the white space squeezed.
QString flat(const QString& text)
{
    return text.simplified();
}

} // namespace

class InvoiceDocumentTest : public QObject {
    Q_OBJECT

private slots:
    // The job's 1500 and the items' 1180 make 2680, paid in full, so the balance prints as 0.00.
    void simpleBillPrintsItsParts()
    {
        InvoiceDocumentInput input = bill();
        input.job = job();
        input.invoice.paidAmount = 2680;
        input.invoice.totalAmount = 2680;
        const QStringList pages = pagesOf(input);
        QCOMPARE(pages.size(), 1);
        const QString page = flat(pages[0]);
        for (const QString& expected :
             {QStringLiteral("TAX INVOICE"), QStringLiteral("Bright Repairs"), QStringLiteral("Client Details:"),
              QStringLiteral("Doc No: INV-2025-7"), QStringLiteral("Date: 05 Mar 2025"),
              QStringLiteral("Repair / Service Charge - Laptop (Dell Inspiron) [Job: JOB-12]"),
              QStringLiteral("Charger (S/N: CH-77)"), QStringLiteral("₹ 680.00"), QStringLiteral("Subtotal:"),
              QStringLiteral("₹ 2680.00"), QStringLiteral("Balance Due:"), QStringLiteral("₹ 0.00"),
              QStringLiteral("Scan to Pay"), QStringLiteral("UPI: bright@okbank"),
              QStringLiteral("Standard terms and conditions apply."), QStringLiteral("Thank you for your business!"),
              QStringLiteral("Page 1 of 1")})
            QVERIFY2(page.contains(expected), qPrintable(expected));
        // The job row is numbered 1 and the items follow from 2.
        QVERIFY(page.indexOf(QStringLiteral("Repair / Service Charge")) < page.indexOf(QStringLiteral("Screen Guard")));
        // The job takes number 1 and the screen guard 2, which leaves 3 for the charger.
        QVERIFY(page.contains(QStringLiteral("3 Charger")));
        // Rows without a value are left out, not printed as zero: this bill has no tax, no
        // discount, no delivery charge and no phone number.
        for (const QString& absent : {QStringLiteral("CGST"), QStringLiteral("IGST"), QStringLiteral("Discount"),
                                      QStringLiteral("Delivery Charge"), QStringLiteral("Phone:")})
            QVERIFY2(!page.contains(absent), qPrintable(absent));
    }

    void simpleBillTotalsBoxLines()
    {
        InvoiceDocumentInput input = bill();
        input.invoice.discountPercentage = 12.5;
        input.invoice.deliveryCharge = 40;
        // A payment of 0 must drop the "Amount Paid" row, as checked at the end.
        input.invoice.paidAmount = 0;
        const QString page = flat(pagesOf(input).value(0));
        // Subtotal 1180, discount 147.50 labelled with the rate rounded to 13.
        QVERIFY(page.contains(QStringLiteral("Discount (13%):")));
        QVERIFY(page.contains(QStringLiteral("- ₹ 147.50")));
        QVERIFY(page.contains(QStringLiteral("Delivery Charge:")));
        QVERIFY(!page.contains(QStringLiteral("Amount Paid")));
    }

    // A part-paid simple bill with a discount and a delivery charge: what is left to pay is the grand total less
    // the payment; the UPI code asks for the bill's total.
    void simpleBillBalanceDueAfterAPartPayment()
    {
        InvoiceDocumentInput input = bill();
        input.invoice.discountPercentage = 10;
        input.invoice.deliveryCharge = 40;
        // 1180 less 10 % (118) is 1062, and 40 for delivery makes 1102; after paying 500, 602 is
        // left. The stored total is kept in step with the discount and the charge, because the
        // payment code asks for it.
        input.invoice.totalAmount = 1102;
        input.invoice.paidAmount = 500;
        const QByteArray pdf = billing::invoicePdfBytes(input);
        const QString page = flat(test::pdfPageTexts(pdf).value(0));
        for (const QString& expected :
             {QStringLiteral("- ₹ 118.00"), QStringLiteral("Grand Total: ₹ 1102.00"),
              QStringLiteral("Amount Paid: ₹ 500.00"), QStringLiteral("Balance Due: ₹ 602.00")})
            QVERIFY2(page.contains(expected), qPrintable(expected + " missing from: " + page));
        // The amount in the code is 1102.00 and not the 602.00 still due. The comparison with a
        // one-item list also demands that the page holds no other code.
        QCOMPARE(test::decodeCodesOnPage(pdf, 0),
                 QStringList{QStringLiteral("upi://pay?pa=bright@okbank&pn=Bright%20Repairs&am=1102.00&cu=INR")});
    }

    // The layout follows the tax: none gives the simple bill; the bill's rate or one item's GST gives the GST page.
    void layoutFollowsTheTax_data()
    {
        QTest::addColumn<double>("billTax");
        QTest::addColumn<double>("itemGst");
        QTest::addColumn<QString>("title");
        QTest::newRow("no tax") << 0.0 << 0.0 << QStringLiteral("TAX INVOICE");
        QTest::newRow("bill tax") << 18.0 << 0.0 << QStringLiteral("Tax Invoice");
        // A single item with GST is enough to switch the layout, even with the bill's own rate at
        // 0.
        QTest::newRow("item GST only") << 0.0 << 12.0 << QStringLiteral("Tax Invoice");
        // NaN must count as no tax. It compares unequal to 0, so a check written as "not zero"
        // would choose the GST page.
        QTest::newRow("not a number") << qQNaN() << 0.0 << QStringLiteral("TAX INVOICE");
    }
    void layoutFollowsTheTax()
    {
        QFETCH(double, billTax);
        QFETCH(double, itemGst);
        QFETCH(QString, title);
        InvoiceDocumentInput input = bill();
        input.invoice.taxPercentage = billTax;
        input.items[1].gstPercentage = itemGst;
        const QString page = pagesOf(input).value(0);
        QVERIFY(page.contains(title));
        // This line of text belongs to the GST page alone, so it confirms the layout independently
        // of the title.
        QCOMPARE(page.contains(QStringLiteral("(ORIGINAL FOR RECIPIENT)")), title == QStringLiteral("Tax Invoice"));
    }

    // The states decide between CGST with SGST and IGST alone.
    void gstPageSplitsTaxByState_data()
    {
        QTest::addColumn<QString>("clientState");
        QTest::addColumn<bool>("intra");
        // Case and outer spaces are ignored, so "kerala " equals the company's "Kerala".
        QTest::newRow("same state") << QStringLiteral("kerala ") << true;
        // A client without a state is billed as if in the company's own state.
        QTest::newRow("client without state") << QString() << true;
        QTest::newRow("another state") << QStringLiteral("Karnataka") << false;
    }
    void gstPageSplitsTaxByState()
    {
        QFETCH(QString, clientState);
        QFETCH(bool, intra);
        InvoiceDocumentInput input = bill();
        input.client.state = clientState;
        input.company.gstin = QStringLiteral("32ABCDE1234F1Z5");
        input.invoice.taxPercentage = 18;
        input.invoice.discountPercentage = 10;
        input.invoice.deliveryCharge = 50;
        // 1180 less 10 % is 1062; 18 % of that is 191.16; with 50 for delivery it comes to
        // 1303.16. The amount in words further down follows this stored figure.
        input.invoice.totalAmount = 1303.16;
        input.job = job();
        const QString page = flat(pagesOf(input).value(0));
        // Both halves appear together or not at all, and IGST appears exactly when they do not.
        QCOMPARE(page.contains(QStringLiteral("CGST")), intra);
        QCOMPARE(page.contains(QStringLiteral("SGST")), intra);
        QCOMPARE(page.contains(QStringLiteral("IGST")), !intra);
        for (const QString& expected :
             {QStringLiteral("Invoice No."), QStringLiteral("05-Mar-2025"), QStringLiteral("Buyer:"),
              QStringLiteral("GSTIN/UIN: 32ABCDE1234F1Z5"), QStringLiteral("State Name: Kerala, Code: 32"),
              QStringLiteral("Repair/Service - Laptop (Dell Inspiron) [Job: JOB-12]"), QStringLiteral("9987"),
              QStringLiteral("Charger (S/N: CH-77)"), QStringLiteral("Delivery / Shipping Charges"),
              QStringLiteral("996511"), QStringLiteral("Amount Chargeable (in words):"),
              QStringLiteral("₹ One Thousand Three Hundred Three and Sixteen Paise Only"),
              QStringLiteral("Tax Amount (in words):"), QStringLiteral("Total Tax"),
              QStringLiteral("This is a Computer Generated Invoice"), QStringLiteral("Scan to Pay")})
            QVERIFY2(page.contains(expected), qPrintable(expected));
        // The job row: 1500 less 10 % is 1350 taxable; 18 % of it is 243.00 (IGST) or 121.50 twice.
        QVERIFY(page.contains(QStringLiteral("1350.00")));
        QVERIFY(page.contains(intra ? QStringLiteral("121.50") : QStringLiteral("243.00")));
        // The printed rate is split like the amount: 9.0% for each half within the state, 18.0%
        // across states.
        QVERIFY(page.contains(intra ? QStringLiteral("9.0%") : QStringLiteral("18.0%")));
        // The delivery row carries no tax, and its group prints a 0.0% rate in the summary.
        QVERIFY(page.contains(QStringLiteral("0.0%")));
        // The declaration is the default text, printed because the sample company has no bill
        // terms of its own.
        QVERIFY(page.contains(QStringLiteral("We declare that this invoice shows the actual price")));
    }

    // Within the state a row's total is its taxable value with both halves of the tax unrounded: 12.50 at 18 %
    // is 12.50 + 1.125 + 1.125, which prints 14.75, not the 14.76 of the rounded halves.
    void intraStateRowTotal()
    {
        // Rounding each half first would give 1.13 + 1.13 on top of 12.50, hence 14.76. One line
        // with quantity 1 keeps the row free of other amounts.
        InvoiceDocumentInput input = bill();
        input.items = {test::documentLine<data::InvoiceItem>(1, 1, 12.5)};
        input.invoice.taxPercentage = 18;
        input.invoice.totalAmount = 14.75;
        const QString page = flat(pagesOf(input).value(0));
        QVERIFY2(page.contains(QStringLiteral("14.75")), qPrintable(page));
        // The stored total is 14.75 as well and could satisfy the check before this one by itself;
        // the absence of 14.76 is what shows that the row is not built from rounded halves.
        QVERIFY2(!page.contains(QStringLiteral("14.76")), qPrintable(page));
    }

    // Renders the same bill twice, first unpaid and then part-paid, so the payment is the only
    // difference between the two pages.
    void gstPagePaymentRow()
    {
        InvoiceDocumentInput input = bill();
        input.invoice.taxPercentage = 18;
        // 1180 with 18 % tax is 1392.40, which leaves 392.40 after a payment of 1000.
        input.invoice.totalAmount = 1392.40;
        input.company.termsBill = QStringLiteral("Goods once sold are not taken back.");
        QString page = flat(pagesOf(input).value(0));
        QVERIFY(!page.contains(QStringLiteral("Amount Paid")));
        QVERIFY(page.contains(QStringLiteral("Goods once sold are not taken back.")));
        // The shop's own terms replace the default declaration; they are not printed beside it.
        QVERIFY(!page.contains(QStringLiteral("We declare")));
        input.invoice.paidAmount = 1000;
        page = flat(pagesOf(input).value(0));
        QVERIFY(page.contains(QStringLiteral("Amount Paid: ₹ 1000.00")));
        QVERIFY(page.contains(QStringLiteral("Balance Due: ₹ 392.40")));
    }

    // A product no longer in the list prints as "Unknown" without a code; the summary groups it under "-".
    void unknownProductPrintsAsUnknown()
    {
        InvoiceDocumentInput input = bill();
        // Product 99 is not in the sample's list of products 1 and 2, so the lookup finds no name
        // and no code.
        input.items = {test::documentLine<data::InvoiceItem>(99, 1, 100)};
        // Row number, name, quantity and price of the simple layout, with nothing printed where a
        // code would be.
        QVERIFY(flat(pagesOf(input).value(0)).contains(QStringLiteral("1 Unknown 1 ₹ 100.00")));
        // A tax rate moves the same item to the GST page, where the summary has to group it
        // without a code.
        input.invoice.taxPercentage = 5;
        const QString page = flat(pagesOf(input).value(0));
        QVERIFY(page.contains(QStringLiteral("Unknown")));
        // Cuts the text at the summary's heading, so that a match cannot come from the item table
        // above it.
        const QString summary = page.mid(page.indexOf(QStringLiteral("Total Tax")));
        // Code, taxable value, then rate and amount for each half, then the total tax: 5 % of 100
        // split into 2.50 twice.
        QVERIFY(summary.contains(QStringLiteral("- 100.00 2.5% 2.50 2.5% 2.50 5.00")));
    }

    // A long simple bill continues: header, table head and "Page x of y" on every page, totals after the last row.
    void longSimpleBillContinues()
    {
        InvoiceDocumentInput input = bill();
        // Only the two sample items are dropped. The new products get ids from 101 up, clear of
        // the sample's 1 and 2.
        input.items.clear();
        for (int i = 1; i <= 60; ++i)
            input.products.push_back(test::namedProduct(100 + i, QStringLiteral("Part %1").arg(i)));
        for (int i = 1; i <= 60; ++i)
            input.items.push_back(test::documentLine<data::InvoiceItem>(100 + i, 1, 10));
        const QStringList pages = pagesOf(input);
        // A lower bound, so the test does not depend on exactly how many rows fit on a page.
        QVERIFY(pages.size() >= 3);
        for (int i = 0; i < pages.size(); ++i) {
            const QString page = flat(pages[i]);
            QVERIFY(page.contains(QStringLiteral("TAX INVOICE")));
            QVERIFY(page.contains(QStringLiteral("Description / Particulars")));
            // The page count is known only once the whole bill is laid out, and yet it has to be
            // right on the first page too.
            QVERIFY(page.contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages.size())));
            // The totals appear on the last page and on no earlier one.
            QCOMPARE(page.contains(QStringLiteral("Grand Total")), i == pages.size() - 1);
        }
        // Joins the pages so that a row lost or repeated at a page break shows up as a count other
        // than 1. The word boundaries keep "Part 1" from matching inside "Part 10".
        const QString all = pages.join(QLatin1Char(' '));
        for (int i = 1; i <= 60; ++i)
            QCOMPARE(all.count(QRegularExpression(QStringLiteral("\\bPart %1\\b").arg(i))), 1);
        // The last row shares its page with the totals and the signature, so these never stand on
        // a page without an item.
        QVERIFY(flat(pages.last()).contains(QStringLiteral("Part 60")));
        QVERIFY(flat(pages.last()).contains(QStringLiteral("Authorized Signatory")));
    }

    void longGstBillContinues()
    {
        InvoiceDocumentInput input = bill();
        input.invoice.taxPercentage = 18;
        input.items.clear();
        // i % 2 + 1 alternates the products: odd rows take product 2, the charger, and even rows
        // product 1, the screen guard. Row 1 is therefore code 8504, and row 90 is a screen guard.
        for (int i = 1; i <= 90; ++i)
            input.items.push_back(test::documentLine<data::InvoiceItem>(i % 2 + 1, 1, 10));
        const QStringList pages = pagesOf(input);
        QVERIFY(pages.size() >= 2);
        for (int i = 0; i < pages.size(); ++i) {
            const QString page = flat(pages[i]);
            QVERIFY(page.contains(QStringLiteral("Tax Invoice")));
            QVERIFY(page.contains(QStringLiteral("Description of Goods")));
            // The tax summary and the tax in words close the document, so they may appear on the
            // last page only.
            QCOMPARE(page.contains(QStringLiteral("Total Tax")), i == pages.size() - 1);
            QCOMPARE(page.contains(QStringLiteral("Tax Amount (in words)")), i == pages.size() - 1);
        }
        // The total row keeps the last item row with it; two products at one rate give two summary rows, the
        // codes in first-seen order.
        const QString last = flat(pages.last());
        QVERIFY(last.contains(QStringLiteral("90 Screen Guard")));
        const QString summary = last.mid(last.indexOf(QStringLiteral("Total Tax")));
        // 8504 comes first because row 1 used it, although 3919 is the smaller code and belongs to
        // the first product in the list.
        QVERIFY(summary.indexOf(QStringLiteral("8504")) < summary.indexOf(QStringLiteral("3919")));
        // The 45 charger rows are gathered into one summary row.
        QCOMPARE(summary.count(QStringLiteral("8504")), 1);
    }

    // Runs the same check on both layouts, since a tax rate is what selects the GST page.
    void upiCodeReadsBackAsTheLink_data()
    {
        QTest::addColumn<double>("tax");
        QTest::newRow("simple bill") << 0.0;
        QTest::newRow("GST page") << 18.0;
    }
    void upiCodeReadsBackAsTheLink()
    {
        QFETCH(double, tax);
        InvoiceDocumentInput input = bill();
        // An unescaped "&" would end the name parameter of the link early, so it has to be written
        // as %26, and the spaces as %20.
        input.company.name = QStringLiteral("Bright & Sons Repairs");
        input.invoice.taxPercentage = tax;
        const QByteArray pdf = billing::invoicePdfBytes(input);
        // The amount is 1180.00 on both pages, although 18 % tax would bring the items to 1392.40:
        // the link uses the stored total.
        QCOMPARE(test::decodeCodesOnPage(pdf, 0),
                 QStringList{
                     QStringLiteral("upi://pay?pa=bright@okbank&pn=Bright%20%26%20Sons%20Repairs&am=1180.00&cu=INR")});
    }

    // Renders the client block on a page of its own, without an invoice around it, so the one code
    // found has to be the block's.
    void clientBlockQrCodeReadsBack()
    {
        data::Client client;
        client.name = QStringLiteral("Anil Kumar");
        client.mobile = QStringLiteral("9847000000");
        const billing::pdf::PageFlow flow{
            .margins = QMarginsF(56, 56, 56, 56),
            .body = {PdfDocumentService::buildClientDetailsBlock(client, QStringLiteral("JOB-12"), QDate(2025, 3, 5),
                                                                 QStringLiteral("JOB-12"))}};
        const QByteArray pdf = billing::pdf::renderPdf({flow}, QStringLiteral("Job"));
        QCOMPARE(test::decodeCodesOnPage(pdf, 0), QStringList{QStringLiteral("JOB-12")});
        QVERIFY(flat(test::pdfPageTexts(pdf).value(0)).contains(QStringLiteral("Ph: 9847000000")));
    }

    // A logo stored as a data URL decodes like the signature; one that does not decode is left out, with one
    // console line, and the document is still built.
    void companyImagesPrintWhenTheyDecode_data()
    {
        QTest::addColumn<QString>("logo");
        QTest::addColumn<int>("images");
        QTest::addColumn<int>("consoleLines");
        // The expected two images are the logo and the signature. The payment code on the page
        // does not add to the count.
        QTest::newRow("bare Base64") << test::pngBase64(QSize(40, 20)) << 2 << 0;
        QTest::newRow("data URL") << QStringLiteral("data:image/png;base64,") + test::pngBase64(QSize(40, 20)) << 2
                                  << 0;
        // Only the signature is left, and the failed logo accounts for the one console line.
        QTest::newRow("undecodable") << QStringLiteral("data:image/png;base64,!!!") << 1 << 1;
    }
    void companyImagesPrintWhenTheyDecode()
    {
        QFETCH(QString, logo);
        QFETCH(int, images);
        QFETCH(int, consoleLines);
        InvoiceDocumentInput input = bill();
        input.company.logoBase64 = logo;
        // The signature is valid in each row, so a change in the image count is due to the logo
        // alone.
        input.company.signatureBase64 = QStringLiteral("data:image/png;base64,") + test::pngBase64(QSize(40, 20));
        QByteArray pdf;
        QStringList console;
        {
            // Lives only while the document is rendered; the list it fills is declared outside the
            // block so that it can be checked afterwards.
            const test::ConsoleCapture capture(console);
            pdf = billing::invoicePdfBytes(input);
        }
        // Counts image dictionaries in the raw bytes, which works as long as they are written
        // uncompressed and with exactly this spacing.
        QCOMPARE(pdf.count("/Subtype /Image"), qsizetype(images));
        QCOMPARE(console.size(), consoleLines);
        QVERIFY(flat(test::pdfPageTexts(pdf).value(0)).contains(QStringLiteral("TAX INVOICE")));
    }

    void buildsOnAWorkerAndPrintsTheRupeeSign()
    {
        InvoiceDocumentInput input = bill();
        // This entry point takes the parts of the input one by one and delivers its result later,
        // so the test waits for the bytes before looking at them.
        const QByteArray pdf = test::await(billing::buildInvoicePdf(input.products, input.client, input.company,
                                                                    input.invoice, input.items, input.job));
        QVERIFY(pdf.startsWith("%PDF"));
        QVERIFY(test::pdfPageTexts(pdf).value(0).contains(QStringLiteral("₹ 1180.00")));
        // A4 in points: 210 x 297 mm is about 595.3 x 841.9, rounded here to whole points.
        QCOMPARE(test::pdfPageSize(pdf, 0).toSize(), QSize(595, 842));
    }
};

LARKMEND_TEST_MAIN(InvoiceDocumentTest)
#include "tst_invoice_document.moc"
