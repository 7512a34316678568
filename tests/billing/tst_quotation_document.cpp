/*
 * Builds quotation PDFs from an in-memory input, reads the page text back and checks which words
 * and amounts are printed. The tests start from the same sample quotation and change only the
 * fields they are about, so a change to the sample affects nearly all of them. Without tax the
 * simple estimate is expected, with a tax on the quotation or on an item the GST form. Most checks
 * look at the first page through pageOf; the tests for long documents and for the asynchronous
 * build read the PDF bytes themselves.
 */
#include "await.h"
#include "document_lines.h"
#include "pdf_reading.h"
#include "test_registry.h"

#include "billing/quotation_document.h"

#include <QTest>

using namespace larkmend;
using billing::QuotationDocumentInput;

namespace {

// A shop in Kerala quoting a client in Kerala: a router with its serial and two cables, no tax.
QuotationDocumentInput quotation()
{
    // The arguments of documentLine are product id, quantity, unit price and an optional serial.
    // The lines come to 2 x 500 + 1 x 80 = 1080, which is also the stored total.
    QuotationDocumentInput input;
    input.company.id = 1;
    input.company.name = QStringLiteral("Bright Repairs");
    input.company.state = QStringLiteral("Kerala");
    input.company.upiId = QStringLiteral("bright@okbank");
    data::Client client;
    client.name = QStringLiteral("Anil Kumar");
    client.state = QStringLiteral("Kerala");
    input.client = client;
    input.products = {test::namedProduct(1, QStringLiteral("Router"), QStringLiteral("8517")),
                      test::namedProduct(2, QStringLiteral("Cable"), QStringLiteral("8544"))};
    input.items = {test::documentLine<data::QuotationItem>(1, 2, 500, QStringLiteral("SN1")),
                   test::documentLine<data::QuotationItem>(2, 1, 80)};
    input.quotation.quotationNumber = QStringLiteral("QTN-2025-3");
    input.quotation.date = {QDateTime(QDate(2025, 3, 5), QTime(10, 0))};
    input.quotation.totalAmount = 1080;
    return input;
}

QString pageOf(const QuotationDocumentInput& input)
{
    // Collapsing white space lets the expected texts match even where the PDF breaks a line or
    // leaves wide gaps. value(0) gives an empty string instead of an invalid access if there is no
    // page.
    return test::pdfPageTexts(billing::quotationPdfBytes(input)).value(0).simplified();
}

} // namespace

class QuotationDocumentTest : public QObject {
    Q_OBJECT

private slots:
    // Without any tax: the simple estimate, its rows, the discount as its own line, the stored total, no payment.
    void simpleEstimate()
    {
        QuotationDocumentInput input = quotation();
        // The discount is 10 % of 1080, which is 108.00. With delivery the figures would give 1080
        // - 108 + 50 = 1022, so the odd total set below can only come from the stored field.
        input.quotation.discountPercentage = 10;
        input.quotation.deliveryCharge = 50;
        input.quotation.totalAmount = 1234.56; // printed as stored, not recomputed
        const QString page = pageOf(input);
        for (const QString& expected :
             {QStringLiteral("ESTIMATE / QUOTATION"), QStringLiteral("Client Details:"), QStringLiteral("Anil Kumar"),
              QStringLiteral("Doc No: QTN-2025-3"), QStringLiteral("Date: 05 Mar 2025"),
              QStringLiteral("Description / Particulars"), QStringLiteral("Router (S/N: SN1)"),
              QStringLiteral("₹ 1000.00"), QStringLiteral("Discount (10%):"), QStringLiteral("- ₹ 108.00"),
              QStringLiteral("Delivery Charge:"), QStringLiteral("₹ 1234.56"), QStringLiteral("Page 1 of 1")})
            QVERIFY2(page.contains(expected), qPrintable(expected));
        // The second line has no serial, so its name must be followed directly by the next column,
        // without empty "(S/N: )" brackets.
        QVERIFY(page.contains(QStringLiteral("2 Cable ")));
        QVERIFY(!page.contains(QStringLiteral("Cable (S/N")));
        for (const QString& absent :
             {QStringLiteral("Amount Paid"), QStringLiteral("Balance Due"), QStringLiteral("Scan to Pay"),
              QStringLiteral("Tax Invoice"), QStringLiteral("CGST")})
            QVERIFY2(!page.contains(absent), qPrintable(absent));
    }

    // Any tax gives the GST form: its title, "Quotation No.", no copy label, the discount spread into the taxable
    // values, the delivery row untaxed with SAC 996511, and the split by the two states.
    void gstForm_data()
    {
        QTest::addColumn<QString>("clientState");
        QTest::addColumn<double>("quotationTax");
        QTest::addColumn<double>("itemGst");
        QTest::addColumn<bool>("intra");
        QTest::newRow("same state, case and blanks aside") << " kerala " << 18.0 << 0.0 << true;
        // A client with no state is treated like one in the company's own state, so the tax is
        // split in two.
        QTest::newRow("client without state") << "" << 18.0 << 0.0 << true;
        QTest::newRow("another state") << "Karnataka" << 18.0 << 0.0 << false;
        // The quotation's own rate is 0 here; the 18 % on the router alone must be enough to
        // switch to the GST form.
        QTest::newRow("only an item taxed") << "Karnataka" << 0.0 << 18.0 << false;
    }

    void gstForm()
    {
        QFETCH(QString, clientState);
        QFETCH(double, quotationTax);
        QFETCH(double, itemGst);
        QFETCH(bool, intra);
        QuotationDocumentInput input = quotation();
        input.client->state = clientState;
        input.quotation.taxPercentage = quotationTax;
        // An item rate of 0 leaves the quotation's rate in force: the first three rows set 0 here
        // and still expect 18 % tax on the router.
        input.items[0].gstPercentage = itemGst;
        input.quotation.discountPercentage = 10;
        input.quotation.deliveryCharge = 50;
        // The discounted lines come to 972, and 162 tax on the router and 50 delivery raise that
        // to at least 1184. The amount in words can therefore only be taken from this stored 1112.
        input.quotation.totalAmount = 1112;
        const QString page = pageOf(input);
        for (const QString& expected :
             {QStringLiteral("Estimate / Quotation"), QStringLiteral("Quotation No."), QStringLiteral("QTN-2025-3"),
              QStringLiteral("05-Mar-2025"), QStringLiteral("Router (S/N: SN1)"), QStringLiteral("8517"),
              QStringLiteral("Delivery / Shipping Charges"), QStringLiteral("996511"),
              QStringLiteral("₹ One Thousand One Hundred Twelve Only")})
            QVERIFY2(page.contains(expected), qPrintable(expected));
        // 2 x 500 less 10 % is 900 taxable; 18 % of it is 162.00 (IGST) or 81.00 twice.
        QVERIFY(page.contains(QStringLiteral("900.00")));
        QVERIFY(page.contains(intra ? QStringLiteral("81.00") : QStringLiteral("162.00")));
        // The two labels exclude each other: CGST belongs to a sale within one state, IGST to a
        // sale between states.
        QCOMPARE(page.contains(QStringLiteral("CGST")), intra);
        QCOMPARE(page.contains(QStringLiteral("IGST")), !intra);
        for (const QString& absent : {QStringLiteral("Invoice No."), QStringLiteral("(ORIGINAL FOR RECIPIENT)"),
                                      QStringLiteral("Amount Paid"), QStringLiteral("Scan to Pay")})
            QVERIFY2(!page.contains(absent), qPrintable(absent));
    }

    void deliveryRowOnlyWhenCharged()
    {
        QuotationDocumentInput input = quotation();
        // The tax is needed to get the GST form, the one that carries the delivery row. The sample
        // sets no delivery charge, so the code 996511 must be missing.
        input.quotation.taxPercentage = 18;
        QVERIFY(!pageOf(input).contains(QStringLiteral("996511")));
    }

    // A client that is gone prints as "Unknown Client"; products that are gone as "Unknown".
    void placeholders()
    {
        QuotationDocumentInput input = quotation();
        input.client.reset();
        // The items still refer to products 1 and 2, which can no longer be looked up. The serial
        // is stored on the item, so it is printed even without the product.
        input.products.clear();
        const QString page = pageOf(input);
        QVERIFY(page.contains(QStringLiteral("Unknown Client")));
        QVERIFY(page.contains(QStringLiteral("Unknown (S/N: SN1)")));
        // The placeholder client takes over the company id it is given.
        QCOMPARE(billing::unknownDocumentClient(7).companyId, qint64(7));
    }

    // Many lines continue the simple estimate on further pages.
    void longSimpleEstimateContinues()
    {
        QuotationDocumentInput input = quotation();
        input.items.clear();
        // The serials run from C-0 to C-59, so that a single line can be recognised on whichever
        // page it lands.
        for (int i = 0; i < 60; ++i)
            input.items.push_back(test::documentLine<data::QuotationItem>(2, 1, 80, QStringLiteral("C-%1").arg(i)));
        // pageOf would return the first page only, so the PDF is read directly here.
        const QStringList pages = test::pdfPageTexts(billing::quotationPdfBytes(input));
        QVERIFY(pages.size() > 1);
        // Finding the last serial on the last page shows that the end of the list was not cut off
        // at a page break.
        QVERIFY(pages.last().simplified().contains(QStringLiteral("C-59")));
        // arg replaces every %1 at once, so three pages would give "Page 3 of 3".
        QVERIFY(pages.last().simplified().contains(QStringLiteral("Page %1 of %1").arg(pages.size())));
    }

    void builtOnAWorker()
    {
        const QuotationDocumentInput input = quotation();
        // await waits for the asynchronous build and hands over its bytes. Products and items are
        // passed as QList copies made from the input's ranges.
        const QByteArray bytes = test::await(billing::buildQuotationPdf(
            QList<data::Product>(input.products.begin(), input.products.end()), input.client, input.company,
            input.quotation, QList<data::QuotationItem>(input.items.begin(), input.items.end())));
        QVERIFY(test::pdfPageTexts(bytes).value(0).contains(QStringLiteral("ESTIMATE / QUOTATION")));
        // File name and title both derive from the quotation number, so no PDF is needed to check
        // them.
        QCOMPARE(billing::quotationFileName(input.quotation), QStringLiteral("Quotation_QTN-2025-3.pdf"));
        QCOMPARE(billing::quotationDocumentTitle(input.quotation), QStringLiteral("Quotation QTN-2025-3"));
    }
};

LARKMEND_TEST_MAIN(QuotationDocumentTest)
#include "tst_quotation_document.moc"
