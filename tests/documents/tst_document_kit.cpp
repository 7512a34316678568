/*
 * Checks the helpers that turn amounts, states, names and stored images into what a document
 * shows: Indian number words, GST state codes, UPI payment links, decimal text, file names,
 * decoded images and HSN groups. They are called directly, without a database. Most tests come in
 * pairs: Qt Test first calls the slot ending in _data to fill a table, then calls its partner once
 * per row, which fetches the columns by name and compares the result.
 */
#include "console_capture.h"
#include "image_bytes.h"
#include "test_registry.h"

#include "documents/document_file_name.h"
#include "documents/pdf_document_service.h"

#include <QTest>

using namespace larkmend;
using billing::PdfDocumentService;

class DocumentKitTest : public QObject {
    Q_OBJECT

private slots:
    void amountInWords_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("words");
        QTest::newRow("whole") << 1180.0 << QStringLiteral("₹ One Thousand One Hundred Eighty Only");
        // The amount is counted in whole paise before it is split: 1234.56 is 123456 paise, which
        // makes 1234 rupees and 56 paise.
        QTest::newRow("paise") << 1234.56
                               << QStringLiteral("₹ One Thousand Two Hundred Thirty Four and Fifty Six Paise Only");
        // With no whole rupees the rupee part is left out, so 0.5 does not read as zero and fifty
        // paise.
        QTest::newRow("only paise") << 0.5 << QStringLiteral("₹ Fifty Paise Only");
        QTest::newRow("lakh") << 1234567.0
                              << QStringLiteral("₹ Twelve Lakh Thirty Four Thousand Five Hundred Sixty Seven Only");
        QTest::newRow("crore") << 250000000.0 << QStringLiteral("₹ Twenty Five Crore Only");
        // Rounding comes before the split: 99.999 is 9999.9 paise, which rounds to 10000 and gives
        // 100 rupees with no paise. Rounding the paise alone would give 99 rupees and a hundred
        // paise.
        QTest::newRow("rounds up to a rupee") << 99.999 << QStringLiteral("₹ One Hundred Only");
        QTest::newRow("no hundred paise") << 0.999 << QStringLiteral("₹ One Only");
        QTest::newRow("negative") << -75.0 << QStringLiteral("Minus ₹ Seventy Five Only");
        QTest::newRow("zero") << 0.0 << QStringLiteral("₹ Zero Only");
        QTest::newRow("below half a paisa") << 0.004 << QStringLiteral("₹ Zero Only");
        // 1.005 is held in binary as slightly less, and 1.005 * 100 comes out just under 100.5;
        // plain rounding would give 100 paise and lose the last one. The expected words follow the
        // decimal value, 101 paise.
        QTest::newRow("half a paisa rounds away") << 1.005 << QStringLiteral("₹ One and One Paise Only");
        // The crore count is itself put into words: 9999999999999 rupees are 999999 crore and
        // 9999999 over. In paise the amount is 999999999999999, still below 2^53, so a double
        // holds that count exactly.
        QTest::newRow("largest amount") << 9999999999999.99
                                        << QStringLiteral("₹ Nine Lakh Ninety Nine Thousand Nine Hundred Ninety Nine "
                                                          "Crore Ninety Nine Lakh Ninety Nine Thousand Nine Hundred "
                                                          "Ninety Nine and Ninety Nine Paise Only");
        // A bar code in a rate field: words of the bounded paise, never an endless recursion.
        QTest::newRow("far too large") << 1e20 << QStringLiteral("₹ Four Hundred Crore Crore Only");
        // Four Hundred Crore Crore is 400 * 10^14 rupees, or 4 * 10^18 paise, which fits a qint64
        // (about 9.2 * 10^18). The bound works on both sides of zero.
        QTest::newRow("far too small") << -1e20 << QStringLiteral("Minus ₹ Four Hundred Crore Crore Only");
    }
    void amountInWords()
    {
        QFETCH(double, amount);
        QFETCH(QString, words);
        QCOMPARE(PdfDocumentService::amountInWords(amount), words);
    }

    void numberToIndianWords_data()
    {
        QTest::addColumn<qint64>("number");
        QTest::addColumn<QString>("words");
        // Zero has no words here; the word Zero in an amount comes from amountInWords.
        QTest::newRow("0") << qint64(0) << QString();
        QTest::newRow("19") << qint64(19) << QStringLiteral("Nineteen");
        QTest::newRow("20") << qint64(20) << QStringLiteral("Twenty");
        QTest::newRow("21") << qint64(21) << QStringLiteral("Twenty One");
        QTest::newRow("100") << qint64(100) << QStringLiteral("One Hundred");
        QTest::newRow("110") << qint64(110) << QStringLiteral("One Hundred Ten");
        QTest::newRow("1000") << qint64(1000) << QStringLiteral("One Thousand");
        QTest::newRow("100000") << qint64(100000) << QStringLiteral("One Lakh");
        QTest::newRow("10000000") << qint64(10000000) << QStringLiteral("One Crore");
        // 10^14 is 10^7 crore, so the crore count is again one crore: the word is repeated instead
        // of a larger unit being used.
        QTest::newRow("crore crore") << qint64(100000000000000) << QStringLiteral("One Crore Crore");
        QTest::newRow("negative") << qint64(-42) << QStringLiteral("Minus Forty Two");
        // The lowest qint64 has no positive counterpart in the type, so negating it directly would
        // overflow. The words come from 9223372036854775808: 922337203685 crore and 4775808 over,
        // with the crore count split again into 92233 crore and 7203685.
        QTest::newRow("lowest") << std::numeric_limits<qint64>::min()
                                << QStringLiteral("Minus Ninety Two Thousand Two Hundred Thirty Three Crore Seventy "
                                                  "Two Lakh Three Thousand Six Hundred Eighty Five Crore Forty Seven "
                                                  "Lakh Seventy Five Thousand Eight Hundred Eight");
    }
    void numberToIndianWords()
    {
        QFETCH(qint64, number);
        QFETCH(QString, words);
        QCOMPARE(PdfDocumentService::numberToIndianWords(number), words);
    }

    void gstStateCode_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("code");
        // The codes are text with a leading zero, and 25 and 28 do not occur, so a code cannot be
        // worked out from a row's position.
        const char* const table[][2] = {{"Jammu and Kashmir", "01"},
                                        {"Himachal Pradesh", "02"},
                                        {"Punjab", "03"},
                                        {"Chandigarh", "04"},
                                        {"Uttarakhand", "05"},
                                        {"Haryana", "06"},
                                        {"Delhi", "07"},
                                        {"Rajasthan", "08"},
                                        {"Uttar Pradesh", "09"},
                                        {"Bihar", "10"},
                                        {"Sikkim", "11"},
                                        {"Arunachal Pradesh", "12"},
                                        {"Nagaland", "13"},
                                        {"Manipur", "14"},
                                        {"Mizoram", "15"},
                                        {"Tripura", "16"},
                                        {"Meghalaya", "17"},
                                        {"Assam", "18"},
                                        {"West Bengal", "19"},
                                        {"Jharkhand", "20"},
                                        {"Odisha", "21"},
                                        {"Chhattisgarh", "22"},
                                        {"Madhya Pradesh", "23"},
                                        {"Gujarat", "24"},
                                        {"Dadra and Nagar Haveli and Daman and Diu", "26"},
                                        {"Maharashtra", "27"},
                                        {"Karnataka", "29"},
                                        {"Goa", "30"},
                                        {"Lakshadweep", "31"},
                                        {"Kerala", "32"},
                                        {"Tamil Nadu", "33"},
                                        {"Puducherry", "34"},
                                        {"Andaman and Nicobar Islands", "35"},
                                        {"Telangana", "36"},
                                        {"Andhra Pradesh", "37"},
                                        {"Ladakh", "38"}};
        for (const auto& [state, code] : table)
            QTest::newRow(state) << QString::fromLatin1(state) << QString::fromLatin1(code);
        QTest::newRow("case and spaces") << QStringLiteral("  kerala ") << QStringLiteral("32");
        // These older names give an empty code, not the code of the state's present name.
        QTest::newRow("older name Orissa") << QStringLiteral("Orissa") << QString();
        QTest::newRow("older name Daman and Diu") << QStringLiteral("Daman and Diu") << QString();
        QTest::newRow("empty") << QStringLiteral("   ") << QString();
    }
    void gstStateCode()
    {
        QFETCH(QString, state);
        QFETCH(QString, code);
        QCOMPARE(PdfDocumentService::gstStateCode(state), code);
    }

    void isIntraStateSupply_data()
    {
        QTest::addColumn<QString>("seller");
        QTest::addColumn<QString>("buyer");
        QTest::addColumn<bool>("intra");
        // A missing state on either side counts as the same state, so the supply is taken as
        // intra-state rather than refused.
        QTest::newRow("buyer without state") << QStringLiteral("Kerala") << QString() << true;
        QTest::newRow("seller without state") << QString() << QStringLiteral("Kerala") << true;
        QTest::newRow("two states") << QStringLiteral("Kerala") << QStringLiteral("Karnataka") << false;
        QTest::newRow("case and space") << QStringLiteral("Tamil Nadu") << QStringLiteral("tamil nadu ") << true;
    }
    void isIntraStateSupply()
    {
        QFETCH(QString, seller);
        QFETCH(QString, buyer);
        QFETCH(bool, intra);
        QCOMPARE(PdfDocumentService::isIntraStateSupply(seller, buyer), intra);
    }

    // The UPI id goes in as stored only in its plain form; any other id is encoded like the name, so it can add
    // or override no parameter of the link.
    void upiPaymentLink_data()
    {
        QTest::addColumn<QString>("upiId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("link");
        // The @ of a plain id stays as it is, while in the name the space becomes %20 and the &
        // becomes %26; a bare & would start a new parameter. The amount is written with two
        // decimals.
        QTest::newRow("plain") << QStringLiteral("shop.name-1@okbank") << QStringLiteral("Sharma & Sons") << 1180.0
                               << QStringLiteral(
                                      "upi://pay?pa=shop.name-1@okbank&pn=Sharma%20%26%20Sons&am=1180.00&cu=INR");
        QTest::newRow("kept marks") << QStringLiteral("a_b@bank") << QStringLiteral("A!~*'()-_.z") << 0.5
                                    << QStringLiteral("upi://pay?pa=a_b@bank&pn=A!~*'()-_.z&am=0.50&cu=INR");
        QTest::newRow("utf-8 name") << QStringLiteral("x@y") << QStringLiteral("Café") << 12.345
                                    << QStringLiteral("upi://pay?pa=x@y&pn=Caf%C3%A9&am=12.35&cu=INR");
        // The @, & and = of this id become %40, %26 and %3D, so the link keeps a single am, the
        // 500.00 that was asked for.
        QTest::newRow("id adding a parameter")
            << QStringLiteral("thief@bank&am=1") << QStringLiteral("Shop") << 500.0
            << QStringLiteral("upi://pay?pa=thief%40bank%26am%3D1&pn=Shop&am=500.00&cu=INR");
        QTest::newRow("id with a space") << QStringLiteral("my shop@bank") << QStringLiteral("Shop") << 1.0
                                         << QStringLiteral("upi://pay?pa=my%20shop%40bank&pn=Shop&am=1.00&cu=INR");
    }
    void upiPaymentLink()
    {
        QFETCH(QString, upiId);
        QFETCH(QString, name);
        QFETCH(double, amount);
        QFETCH(QString, link);
        data::Company company;
        company.upiId = upiId;
        company.name = name;
        QCOMPARE(PdfDocumentService::upiPaymentLink(company, amount), link);
    }

    void upiBlockOnlyWithAnId()
    {
        data::Company company;
        company.name = QStringLiteral("Shop");
        QVERIFY(!PdfDocumentService::buildUpiPaymentBlock(company, 10));
        company.upiId = QStringLiteral("shop@bank");
        QVERIFY(PdfDocumentService::buildUpiPaymentBlock(company, 10));
    }

    void decimalText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        // 12.5 lies exactly in the middle; rounding half to even would give 12.
        QTest::newRow("tie away from zero") << 12.5 << 0 << QStringLiteral("13");
        QTest::newRow("half rate") << 2.5 << 1 << QStringLiteral("2.5");
        QTest::newRow("whole rate") << 9.0 << 1 << QStringLiteral("9.0");
        // 2.675 is held in binary as slightly less, so formatting that exact value would give
        // 2.67; the expected text follows the decimal as it is written.
        QTest::newRow("binary noise") << 2.675 << 2 << QStringLiteral("2.68");
        QTest::newRow("negative tie") << -0.25 << 1 << QStringLiteral("-0.3");
        // A negative value that rounds to zero loses its sign, so the text is 0 and not -0.
        QTest::newRow("negative zero") << -0.01 << 0 << QStringLiteral("0");
    }
    void decimalText()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(billing::decimalText(value, decimals), text);
    }

    void safeDocumentFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safe");
        QTest::newRow("slashes") << QStringLiteral("Invoice_INV/2025/7.pdf")
                                 << QStringLiteral("Invoice_INV_2025_7.pdf");
        QTest::newRow("every refused character")
            << QStringLiteral("a\\b/c:d*e?f\"g<h>i|j.pdf") << QStringLiteral("a_b_c_d_e_f_g_h_i_j.pdf");
        QTest::newRow("control characters") << QStringLiteral("a\tb\nc\x01.pdf") << QStringLiteral("a_b_c_.pdf");
        // Trailing dots and spaces are cut off, not replaced; Windows does not keep them at the
        // end of a file name.
        QTest::newRow("trailing dots and spaces") << QStringLiteral("Ledger_A. . ") << QStringLiteral("Ledger_A");
        QTest::newRow("unchanged") << QStringLiteral("Quotation_QTN-2025-1.pdf")
                                   << QStringLiteral("Quotation_QTN-2025-1.pdf");
    }
    void safeDocumentFileName()
    {
        QFETCH(QString, name);
        QFETCH(QString, safe);
        QCOMPARE(billing::safeDocumentFileName(name), safe);
    }

    // Logo and signature go through one decoder: a data-URL prefix is dropped from both.
    void companyImagesDecode_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("bare") << test::pngBase64(QSize(2, 1)) << true;
        QTest::newRow("data URL") << QStringLiteral("data:image/png;base64,") + test::pngBase64(QSize(2, 1)) << true;
        QTest::newRow("not Base64") << QStringLiteral("!!not base64!!") << false;
        // This is valid Base64 for five plain bytes, so it passes the first step and fails when
        // the bytes are read as an image.
        QTest::newRow("not an image") << QString::fromLatin1(QByteArray("hello").toBase64()) << false;
        QTest::newRow("empty") << QString() << false;
    }
    void companyImagesDecode()
    {
        QFETCH(QString, stored);
        QFETCH(bool, decodes);
        data::Company company;
        company.logoBase64 = stored;
        company.signatureBase64 = stored;
        QStringList console;
        // The capture fills console while it is in scope, so it has to be set up before the
        // decoders run. Being declared after console, it is destroyed before the list it was
        // given.
        const test::ConsoleCapture capture(console);
        const std::optional<QImage> logo = PdfDocumentService::decodeCompanyLogo(company);
        const std::optional<QImage> signature = PdfDocumentService::decodeCompanySignature(company);
        QCOMPARE(logo.has_value(), decodes);
        QCOMPARE(signature.has_value(), decodes);
        if (decodes)
            QCOMPARE(logo->size(), QSize(2, 1));
        // An empty field gives no image and no message. The other failures write one console line
        // for the logo and one for the signature, in the order of the calls above.
        const bool failed = !decodes && !stored.isEmpty();
        QCOMPARE(console.size(), failed ? 2 : 0);
        if (failed) {
            QVERIFY(console[0].startsWith(QStringLiteral("Error decoding logo for PDF: ")));
            QVERIFY(console[1].startsWith(QStringLiteral("Error decoding signature for PDF: ")));
        }
    }

    void hsnGroupsKeepFirstSeenOrder()
    {
        // Each of the two tax parts is half of the rate in percent, hence the division by 200: 100
        // at 18 gives 9 and 9.
        const auto line = [](const QString& code, double rate, double taxable) {
            return billing::GstLineRow{.hsnSac = code,
                                       .taxableValue = taxable,
                                       .gstRate = rate,
                                       .cgstAmount = taxable * rate / 200,
                                       .sgstAmount = taxable * rate / 200};
        };
        const std::vector<billing::HsnSummaryGroup> groups = PdfDocumentService::hsnSummaryGroups(
            {line(QStringLiteral("8517"), 18, 100), line(QString(), 18, 10), line(QStringLiteral("8517"), 12, 50),
             line(QStringLiteral("8517"), 18, 200)},
            true);
        // The key is the code together with the rate, so the four lines make three groups. The
        // first and the last line join: 100 + 200 is 300 taxable, and 9 + 18 is 27 for cgstAmount.
        QCOMPARE(groups.size(), std::size_t(3));
        QCOMPARE(groups[0].hsnSac, QStringLiteral("8517"));
        QCOMPARE(groups[0].gstRate, 18.0);
        QCOMPARE(groups[0].taxableValue, 300.0);
        QCOMPARE(groups[0].cgstAmount, 27.0);
        // The line without a code keeps a group of its own, in its place, instead of being
        // dropped.
        QCOMPARE(groups[1].hsnSac, QString());
        QCOMPARE(groups[2].gstRate, 12.0);
        QCOMPARE(groups[2].taxableValue, 50.0);
    }
};

LARKMEND_TEST_MAIN(DocumentKitTest)
#include "tst_document_kit.moc"
