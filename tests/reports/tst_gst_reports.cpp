/*
 * Checks the GST reports against bills, purchases and returns stored in a test database. GstShop
 * writes the records of one company; the tests then read them back through ReportRepository, the
 * functions that turn them into rows, or a whole report page, and compare amounts as shown text.
 * Several tests work the same figure out by two routes, such as the register and the invoice PDF,
 * or sums made in SQL and sums of invoice lines. init() fixes the clock and makes a new database
 * and shop for each test, and cleanup() takes them down in reverse. Pages load in the background,
 * so a test waits on isLoading() before it reads one.
 */
#include "test_registry.h"

#include "await.h"
#include "company_session.h"
#include "database_fixture.h"
#include "pdf_reading.h"
#include "report_rows.h"
#include "stored_rows.h"

#include "billing/bill_arithmetic.h"
#include "billing/invoice_document.h"
#include "data/business_repository.h"
#include "data/clients_state.h"
#include "data/money.h"
#include "data/report_repository.h"
#include "documents/gst_breakdown.h"
#include "documents/pdf_document_service.h"
#include "platform/clock.h"
#include "reports/gst_figures.h"
#include "reports/gst_register_screen.h"
#include "reports/gstr1_screen.h"
#include "reports/gstr3b_screen.h"
#include "reports/month_bar.h"
#include "reports/report_catalog.h"
#include "reports/report_pager.h"
#include "reports/suppressed_itc_screen.h"
#include "reports/tax_liability_screen.h"
#include "shell/session_state.h"
#include "ui/summary_cards.h"

#include <QLabel>
#include <QMap>
#include <QRegularExpression>
#include <QThreadPool>
#include <QToolButton>
#include <QtTest>

using namespace larkmend;
using larkmend::test::await;

namespace {

// The pages open on the month of this moment.
const QDateTime kGstNow(QDate(2025, 3, 20), QTime(11, 0));
// Stored as the company's state and also passed straight to the functions that choose between CGST
// with SGST and IGST, so both sides of a comparison start from the same state.
const QString kShopState = QStringLiteral("Kerala");

// One bill line for GstShop::bill(). The defaults let a case name just the fields it is about. A
// rate of 0 means the line carries none of its own.
struct SoldLine {
    qint64 productId = 0;
    qint64 quantity = 1;
    double unitPrice = 0.0;
    double gstPercentage = 0.0;
};

} // namespace

// Makes the type known to Qt's metatypes so that a list of lines can be a test data column. The
// macro has to stand at global scope, which is why the unnamed namespace closes before it and
// opens again after it.
Q_DECLARE_METATYPE(SoldLine)

namespace {

// One line of a sales or purchase return. The refund is per unit: salesReturn() multiplies it by
// the quantity for the return's total.
struct ReturnedLine {
    qint64 productId = 0;
    qint64 quantity = 1;
    double refund = 0.0;
    double gst = 0.0;
};

// A company in Kerala with its clients, products, bills (through the bill save, totals as the editor works them
// out), purchases and returns.
class GstShop {
public:
    explicit GstShop(sqlite::Database db)
        : m_db(std::move(db))
    {
        m_companyId = test::addOwnedCompany(QStringLiteral("Malabar Mobiles"));
        // The state is stored before loggedInScope() runs, so that what the session loads at
        // log-in already has it. registerRowIsTheInvoice() takes the invoice's company from that
        // session.
        await(
            m_db.update(QStringLiteral("companies"), {{"state", kShopState}}, QStringLiteral("id = ?"), {m_companyId}));
        m_scope = test::loggedInScope(QStringLiteral("Malabar Mobiles"));
    }

    shell::AppScope& scope() { return *m_scope; }
    qint64 companyId() const { return m_companyId; }
    const sqlite::Database& db() const { return m_db; }

    // The helper adds a client by name alone, so state, GSTIN and the deleted mark follow in an
    // update. A client made with deleted set keeps its row and id, so bills can still point to it.
    qint64 client(const QString& name, const QString& state, const QString& gstin = {}, bool deleted = false)
    {
        const qint64 id = test::addClient(m_db, m_companyId, name);
        await(m_db.update(QStringLiteral("clients"), {{"state", state}, {"gstin", gstin}, {"is_deleted", deleted}},
                          QStringLiteral("id = ?"), {id}));
        return id;
    }

    qint64 vendor(const QString& name, const QString& state)
    {
        const qint64 id = test::addVendor(m_db, m_companyId, name);
        await(m_db.update(QStringLiteral("vendors"), {{"state", state}}, QStringLiteral("id = ?"), {id}));
        return id;
    }

    // Names need not be unique: suppressedItc() makes two products called Phone and tells them
    // apart by id.
    qint64 product(const QString& name)
    {
        return await(m_db.insert(QStringLiteral("products"), {{"company_id", m_companyId}, {"name", name}}));
    }

    // A bill as the editor saves it: its lines at their own rates (0 from the editor), the bill's rate, discount
    // percentage and delivery on the bill, its total worked out as the editor does.
    qint64 bill(qint64 clientId, const QString& date, const QList<SoldLine>& lines, double taxPercent = 0,
                double discountPercent = 0, double delivery = 0, bool draft = false)
    {
        data::BillSave save;
        double subtotal = 0;
        for (const SoldLine& line : lines) {
            data::InvoiceItem item;
            item.productId = line.productId;
            item.quantity = line.quantity;
            item.unitPrice = line.unitPrice;
            item.gstPercentage = line.gstPercentage;
            save.lines.append({.item = item});
            subtotal += double(line.quantity) * line.unitPrice;
        }
        // This call knows the bill's own rate, discount and delivery but not the rates on the
        // lines, so the tax of those is added up separately below.
        const billing::BillTotals totals = billing::computeBillTotals(
            subtotal, {.discountValue = discountPercent, .taxPercent = taxPercent, .deliveryCharge = delivery});
        // A line's own rate adds its tax as the peer that wrote it did.
        double lineTax = 0;
        // For 2 x 500 at 18% and 1 x 100 at 5% this gives 180 + 5 = 185.
        for (const SoldLine& line : lines)
            lineTax += double(line.quantity) * line.unitPrice * line.gstPercentage / 100;
        save.invoice.companyId = m_companyId;
        save.invoice.clientId = clientId;
        // Numbers follow the order of calls, and drafts, deleted bills and bills outside the month
        // take one too. A test that expects INV-3 relies on its bill being the third one made.
        save.invoice.invoiceNumber = QStringLiteral("INV-%1").arg(++m_bills);
        save.invoice.date = test::at(date);
        save.invoice.taxPercentage = taxPercent;
        // The percentage stored is the one computeBillTotals() gives back, not the argument, so it
        // belongs to the same calculation as the total.
        save.invoice.discountPercentage = totals.effectiveDiscountPercent;
        save.invoice.deliveryCharge = delivery;
        // For one unit of 1000 with 18% on the line and none on the bill, this stores 1000 + 180 =
        // 1180, the invoice value registerRowIsTheInvoice() expects.
        save.invoice.totalAmount = totals.total + lineTax;
        save.invoice.isDraft = draft;
        return await(data::BusinessRepository().saveBill(save)).invoiceId;
    }

    // Marks the bill as deleted and leaves its row and lines in place, so leaving it out is up to
    // each query.
    void deleteBill(qint64 id)
    {
        await(m_db.update(QStringLiteral("invoices"), {{"is_deleted", 1}}, QStringLiteral("id = ?"), {id}));
    }

    // The seller is stored as plain text with no link to a vendor row, which is what the name
    // matching in purchaseRegister() depends on. A productId of 0 makes a new product for the
    // purchase.
    qint64 purchase(const QString& seller, const QString& number, qint64 quantity, double unitPrice,
                    double gstPercentage, const QString& date, bool deleted = false, qint64 productId = 0)
    {
        return await(m_db.insert(QStringLiteral("purchases"),
                                 {{"company_id", m_companyId},
                                  {"product_id", productId ? productId : product(QStringLiteral("Stock item"))},
                                  {"quantity", quantity},
                                  {"unit_price", unitPrice},
                                  {"gst_percentage", gstPercentage},
                                  {"date", date},
                                  {"seller_name", seller},
                                  {"invoice_no", number},
                                  {"is_deleted", deleted}}));
    }

    // Without a bill id the invoice link is stored as null.
    qint64 salesReturn(qint64 clientId, std::optional<qint64> billId, const QString& date,
                       const QList<ReturnedLine>& lines)
    {
        // The return's total is refund times quantity over the lines. The stored item keeps the
        // refund per unit.
        double refund = 0;
        for (const ReturnedLine& line : lines)
            refund += line.refund * double(line.quantity);
        const qint64 id =
            await(m_db.insert(QStringLiteral("sales_returns"), {{"company_id", m_companyId},
                                                                {"client_id", clientId},
                                                                {"invoice_id", billId ? QVariant(*billId) : QVariant()},
                                                                {"return_date", date},
                                                                {"total_refund", refund}}));
        for (const ReturnedLine& line : lines)
            await(m_db.insert(QStringLiteral("sales_return_items"), {{"sales_return_id", id},
                                                                     {"product_id", line.productId},
                                                                     {"quantity", line.quantity},
                                                                     {"refund_amount", line.refund},
                                                                     {"gst_deducted", line.gst}}));
        return id;
    }

    // The return's own total is stored as 0.0 whatever the lines say. The 1100.00 that
    // gstr3bFigures() expects after a refund of 100 can therefore come only from the item rows.
    qint64 purchaseReturn(qint64 vendorId, std::optional<qint64> purchaseId, const QString& date,
                          const QList<ReturnedLine>& lines)
    {
        const qint64 id = await(m_db.insert(QStringLiteral("purchase_returns"),
                                            {{"company_id", m_companyId},
                                             {"vendor_id", vendorId},
                                             {"purchase_id", purchaseId ? QVariant(*purchaseId) : QVariant()},
                                             {"return_date", date},
                                             {"total_refund", 0.0}}));
        for (const ReturnedLine& line : lines)
            await(m_db.insert(QStringLiteral("purchase_return_items"), {{"purchase_return_id", id},
                                                                        {"product_id", line.productId},
                                                                        {"quantity", line.quantity},
                                                                        {"refund_amount", line.refund},
                                                                        {"gst_reversed", line.gst}}));
        return id;
    }

    // What the summaries are worked out from: the sums for March 2025 by rate, with both ends of
    // the month given as dates.
    data::GstPeriodData march() const
    {
        return await(data::ReportRepository().gstPeriodData(data::CompanyId(m_companyId), QDate(2025, 3, 1),
                                                            QDate(2025, 3, 31)));
    }

private:
    sqlite::Database m_db;
    qint64 m_companyId = 0;
    int m_bills = 0;
    // Declared last, so it is destroyed first, while the database handle above is still there.
    std::unique_ptr<shell::AppScope> m_scope;
};

// The caller gives the number of cards. On the register pages the five are taxable value, CGST,
// SGST, IGST and total; on GSTR-1 the test reads three.
QStringList cardTexts(const ui::SummaryCards* cards, int count)
{
    QStringList values;
    for (int i = 0; i < count; ++i)
        values << cards->value(i);
    return values;
}

// Same order and same text form as documentTotals(), so one expected list serves the register row
// and the PDF.
QStringList registerAmounts(const reports::GstRegisterRow& row)
{
    return {data::amountText(row.taxableValue), data::amountText(row.cgst), data::amountText(row.sgst),
            data::amountText(row.igst), data::amountText(row.totalValue)};
}

// The figures of the GST invoice's item table's total line: taxable value, CGST, SGST, IGST and total.
QStringList documentTotals(const QString& pageText, bool intraState)
{
    // A bill within the state prints four amounts after the quantity-like whole number: taxable
    // value, CGST, SGST and total. A bill to another state prints three, with IGST in place of the
    // pair.
    static const QRegularExpression intra(
        QStringLiteral(R"(Total \d+ (-?\d+\.\d\d) (-?\d+\.\d\d) (-?\d+\.\d\d) (-?\d+\.\d\d))"));
    static const QRegularExpression inter(QStringLiteral(R"(Total \d+ (-?\d+\.\d\d) (-?\d+\.\d\d) (-?\d+\.\d\d))"));
    // simplified() turns the line breaks and runs of spaces of the extracted text into single
    // spaces, which the patterns count on.
    const QRegularExpressionMatch match = (intraState ? intra : inter).match(pageText.simplified());
    // With no match the whole page text comes back as a single entry. It cannot equal the five
    // expected amounts, and the failure then shows what the page said.
    if (!match.hasMatch())
        return {pageText.simplified()};
    // The columns that this kind of invoice does not print are filled with 0.00, which gives five
    // entries in either case.
    if (intraState)
        return {match.captured(1), match.captured(2), match.captured(3), QStringLiteral("0.00"), match.captured(4)};
    return {match.captured(1), QStringLiteral("0.00"), QStringLiteral("0.00"), match.captured(2), match.captured(3)};
}

// The lines, each of the product.
QList<SoldLine> ofProduct(QList<SoldLine> lines, qint64 productId)
{
    // The data functions run before init(), when there is no shop and so no product id. The test
    // fills the id in here, on its own copy of the lines.
    for (SoldLine& line : lines)
        line.productId = productId;
    return lines;
}

// Taxable value and tax per rate key.
struct RateSums {
    // QMap keeps its keys sorted, so two sums filled in different orders still give the same list
    // of keys.
    QMap<QString, double> taxable;
    QMap<QString, double> tax;
};

// Sums under the rate's text and not under the number, so the sides meet on the same key the
// reports show. operator[] starts a new key at 0.
void addUnderKey(RateSums& sums, double rate, double taxable, double tax)
{
    sums.taxable[reports::gstRateKey(rate)] += taxable;
    sums.tax[reports::gstRateKey(rate)] += tax;
}

// Both sides must have the same rates, so a rate present on one side fails even when its sum is 0.
// The amounts may differ by less than 0.000001, because adding doubles in another order changes
// the last digits. A failed check returns from this helper alone, and the calling test carries on
// after being marked as failed.
void compareSums(const QMap<QString, double>& actual, const QMap<QString, double>& expected)
{
    QCOMPARE(actual.keys(), expected.keys());
    for (auto at = expected.begin(); at != expected.end(); ++at)
        QVERIFY2(std::abs(actual.value(at.key()) - at.value()) < 1e-6,
                 qPrintable(QStringLiteral("%1: %2 != %3").arg(at.key()).arg(actual.value(at.key())).arg(at.value())));
}

} // namespace

class GstReportsTest : public QObject {
    Q_OBJECT

private slots:
    // The clock comes first, so that the shop and the pages made after it all see 20 March 2025.
    // The shop needs the fixture's database.
    void init()
    {
        platform::Clock::setForTests([] { return kGstNow; });
        m_fixture = std::make_unique<test::DatabaseFixture>();
        m_shop = std::make_unique<GstShop>(m_fixture->database());
    }

    // The order matters: work still running in the thread pool may use the database, so it is
    // waited for before anything goes. The shop holds a handle on the fixture's database and is
    // released before it. The fixed clock goes last.
    void cleanup()
    {
        QThreadPool::globalInstance()->waitForDone();
        m_shop.reset();
        m_fixture.reset();
        platform::Clock::setForTests({});
    }

    // Within one state when either state is empty as stored, else when the two trimmed match ignoring case.
    void stateTest_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("party");
        QTest::addColumn<bool>("intra");
        QTest::newRow("same state, other case and spaces") << "Kerala"
                                                           << " kerala  " << true;
        QTest::newRow("another state") << "Kerala"
                                       << "Karnataka" << false;
        QTest::newRow("party without state") << "Kerala"
                                             << "" << true;
        QTest::newRow("company without state") << ""
                                               << "Karnataka" << true;
        // Three spaces are not empty as stored, so the rule for a missing state does not apply.
        // Trimmed they are empty, which does not match Kerala, so the supply counts as to another
        // state.
        QTest::newRow("party state of spaces") << "Kerala"
                                               << "   " << false;
        // Neither is empty as stored, and both trim to nothing, so they match.
        QTest::newRow("both of spaces") << " "
                                        << "   " << true;
    }
    void stateTest()
    {
        QFETCH(QString, company);
        QFETCH(QString, party);
        QFETCH(bool, intra);
        QCOMPARE(billing::PdfDocumentService::isIntraStateSupply(company, party), intra);
    }

    // The key keeps one decimal at least and more where the rate has them: 18 gives 18.0% and 0.25
    // stays 0.25%. The summaries are ordered by this text.
    void rateKeys_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("key");
        QTest::newRow("whole") << 18.0 << "18.0%";
        QTest::newRow("half") << 12.5 << "12.5%";
        QTest::newRow("none") << 0.0 << "0.0%";
        QTest::newRow("small") << 0.25 << "0.25%";
    }
    void rateKeys()
    {
        QFETCH(double, rate);
        QFETCH(QString, key);
        QCOMPARE(reports::gstRateKey(rate), key);
    }

    // A bill's register row is its GST invoice: the same taxable value, tax and total, read back from the PDF.
    void registerRowIsTheInvoice_data()
    {
        QTest::addColumn<QString>("clientState");
        QTest::addColumn<QList<SoldLine>>("lines");
        QTest::addColumn<double>("taxPercent");
        QTest::addColumn<double>("discountPercent");
        QTest::addColumn<double>("delivery");
        QTest::addColumn<QStringList>("amounts");
        // The state differs in case and spaces and still counts as Kerala, so the 180 of tax is
        // split into 90 and 90.
        QTest::newRow("line rate, same state")
            << " KERALA " << QList<SoldLine>{{.quantity = 1, .unitPrice = 1000, .gstPercentage = 18}} << 0.0 << 0.0
            << 0.0 << QStringList{"1000.00", "90.00", "90.00", "0.00", "1180.00"};
        // The same line as above for another state: the 180 goes to IGST whole, and the total does
        // not change.
        QTest::newRow("line rate, other state")
            << "Tamil Nadu" << QList<SoldLine>{{.quantity = 1, .unitPrice = 1000, .gstPercentage = 18}} << 0.0 << 0.0
            << 0.0 << QStringList{"1000.00", "0.00", "0.00", "180.00", "1180.00"};
        // The goods come to 2 x 100 + 50 = 250, and 18% of that is 45, split into 22.50 twice. The
        // delivery of 40 is part of the taxable value, 290, but bears no tax.
        QTest::newRow("editor bill, rate and delivery")
            << "Kerala" << QList<SoldLine>{{.quantity = 2, .unitPrice = 100}, {.quantity = 1, .unitPrice = 50}} << 18.0
            << 0.0 << 40.0 << QStringList{"290.00", "22.50", "22.50", "0.00", "335.00"};
        // 3 x 333.33 + 99 = 1098.99, less 10% is 989.091. Tax at 12% is 118.69. Delivery is
        // neither discounted nor taxed, so the taxable value is 989.091 + 25 = 1014.09 and the
        // total 1132.78.
        QTest::newRow("editor bill, discount, other state")
            << "Karnataka" << QList<SoldLine>{{.quantity = 3, .unitPrice = 333.33}, {.quantity = 1, .unitPrice = 99}}
            << 12.0 << 10.0 << 25.0 << QStringList{"1014.09", "0.00", "0.00", "118.69", "1132.78"};
        // A state of spaces is not a missing state, so the 5% on 1000 is IGST, as stateTest() has
        // it.
        QTest::newRow("client state of spaces")
            << "   " << QList<SoldLine>{{.quantity = 4, .unitPrice = 250}} << 5.0 << 0.0 << 0.0
            << QStringList{"1000.00", "0.00", "0.00", "50.00", "1050.00"};
    }
    void registerRowIsTheInvoice()
    {
        QFETCH(QString, clientState);
        QFETCH(QList<SoldLine>, lines);
        QFETCH(double, taxPercent);
        QFETCH(double, discountPercent);
        QFETCH(double, delivery);
        QFETCH(QStringList, amounts);
        const qint64 client = m_shop->client(QStringLiteral("Devi Traders"), clientState);
        const qint64 billId = m_shop->bill(client, QStringLiteral("2025-03-10 10:00:00"),
                                           ofProduct(lines, m_shop->product(QStringLiteral("Battery"))), taxPercent,
                                           discountPercent, delivery);

        // Read back from the database and not taken from the lines above, so the saving is part of
        // what is checked. The same stored bill then feeds both the register row and the PDF.
        const QList<data::BillForGst> bills = await(data::ReportRepository().billsForGst(
            data::CompanyId(m_shop->companyId()), QDate(2025, 3, 1), QDate(2025, 3, 31)));
        QCOMPARE(bills.size(), 1);
        const QList<reports::GstRegisterRow> rows = reports::salesRegisterRows(bills, kShopState);
        QCOMPARE(registerAmounts(rows.at(0)), amounts);
        // The bill's stored total is the invoice value.
        QCOMPARE(data::amountText(bills.at(0).invoice.totalAmount), amounts.at(4));

        billing::InvoiceDocumentInput input;
        // The session's company, whose state the constructor of GstShop has set, is the seller on
        // the invoice.
        input.company = *m_shop->scope().session().currentCompany();
        input.client.name = QStringLiteral("Devi Traders");
        input.client.state = clientState;
        input.invoice = bills.at(0).invoice;
        input.items = bills.at(0).items;
        QCOMPARE(*input.invoice.id, billId);
        // Tells documentTotals() which of the two table layouts to look for. A PDF with the other
        // layout fails to match or gives other amounts.
        const bool intra = billing::PdfDocumentService::isIntraStateSupply(kShopState, clientState);
        QCOMPARE(documentTotals(test::pdfPageTexts(billing::invoicePdfBytes(input)).value(0), intra), amounts);
    }

    // The summaries add the period's sales up by rate in SQL; each rate's taxable value and tax are the sums of the
    // bills' tax invoice lines, whatever the bill holds: rates on the lines or on the bill, a discount, a delivery
    // charge, a linked job (by its id or by its number), rates stored as nothing.
    void salesByRateAreTheInvoiceLines_data()
    {
        QTest::addColumn<QList<SoldLine>>("lines");
        QTest::addColumn<double>("taxPercent");
        QTest::addColumn<double>("discountPercent");
        QTest::addColumn<double>("delivery");
        QTest::addColumn<QString>("jobLink");
        QTest::addColumn<bool>("ratesMissing");
        // One bill with two different rates on its lines and a third line with none, so the rates
        // have to be kept apart within the bill.
        const QList<SoldLine> lineRates{{.quantity = 2, .unitPrice = 499.99, .gstPercentage = 18},
                                        {.quantity = 1, .unitPrice = 120, .gstPercentage = 5},
                                        {.quantity = 3, .unitPrice = 33.33}};
        // Lines as the editor leaves them, with no rate of their own. The second has a price of 0
        // and adds nothing to the amounts.
        const QList<SoldLine> editorLines{{.quantity = 3, .unitPrice = 333.33}, {.quantity = 1, .unitPrice = 0}};
        QTest::newRow("rates on the lines") << lineRates << 0.0 << 0.0 << 0.0 << "" << false;
        QTest::newRow("rates on lines and bill") << lineRates << 12.0 << 7.5 << 0.0 << "" << false;
        QTest::newRow("editor bill, discount, delivery") << editorLines << 18.0 << 10.0 << 40.0 << "" << false;
        // A charge of 0.004 shows as 0.00. Since compareSums() also compares the keys, the SQL and
        // the invoice lines must agree on whether it makes a 0.0% entry.
        QTest::newRow("delivery under a paisa") << editorLines << 18.0 << 0.0 << 0.004 << "" << false;
        QTest::newRow("job by its id") << editorLines << 28.0 << 5.0 << 0.0 << "id" << false;
        QTest::newRow("job by its number") << lineRates << 12.0 << 0.0 << 25.0 << "number" << false;
        // The bill is first saved with these rates, and the test then sets both the bill's and the
        // lines' rates to null.
        QTest::newRow("rates stored as nothing") << lineRates << 18.0 << 0.0 << 0.0 << "id" << true;
    }
    void salesByRateAreTheInvoiceLines()
    {
        QFETCH(QList<SoldLine>, lines);
        QFETCH(double, taxPercent);
        QFETCH(double, discountPercent);
        QFETCH(double, delivery);
        QFETCH(QString, jobLink);
        QFETCH(bool, ratesMissing);
        const qint64 product = m_shop->product(QStringLiteral("Battery"));
        const qint64 client = m_shop->client(QStringLiteral("Devi Traders"), QStringLiteral("Goa"));
        const qint64 billId = m_shop->bill(client, QStringLiteral("2025-03-10 10:00:00"), ofProduct(lines, product),
                                           taxPercent, discountPercent, delivery);
        // A bill of another rate beside it, and one outside the month.
        m_shop->bill(client, QStringLiteral("2025-03-11 10:00:00"), {{.productId = product, .unitPrice = 80}}, 5);
        // This bill starts at the first moment after the month. No other rate here is 3%, so a
        // side that let it in would show an extra 3.0% key.
        m_shop->bill(client, QStringLiteral("2025-04-01 00:00:00"), {{.productId = product, .unitPrice = 80}}, 3);
        const sqlite::Database& db = m_shop->db();
        // A bill can be linked to a job by the job's row id or by its number. The second form
        // takes the first job added to have the number JOB-1.
        if (!jobLink.isEmpty()) {
            const qint64 job =
                test::ReportRows{db}.addJob(m_shop->companyId(), client, QStringLiteral("2025-03-01 09:00:00"), {});
            // The job gets an amount of its own that differs from the bill's, so it makes a
            // difference if one side takes it into account and the other does not.
            await(db.update(QStringLiteral("inward_entries"), {{"final_bill_amount", 1250.5}}, QStringLiteral("id = ?"),
                            {job}));
            const sqlite::Row link = jobLink == QLatin1String("id") ? sqlite::Row{{"inward_id", job}}
                                                                    : sqlite::Row{{"job_id", QStringLiteral("JOB-1")}};
            await(db.update(QStringLiteral("invoices"), link, QStringLiteral("id = ?"), {billId}));
        }
        // An empty QVariant is stored as null, which is not the same as a rate of 0. Both places
        // that can hold a rate are cleared, so neither can stand in for the other.
        if (ratesMissing) {
            await(db.update(QStringLiteral("invoices"), {{"tax_percentage", QVariant()}}, QStringLiteral("id = ?"),
                            {billId}));
            await(db.update(QStringLiteral("invoice_items"), {{"gst_percentage", QVariant()}},
                            QStringLiteral("invoice_id = ?"), {billId}));
        }

        // First route: the tax invoice lines of each bill in March, added up under their rates.
        // This side is the measure for the other two.
        RateSums invoices;
        for (const data::BillForGst& bill : await(data::ReportRepository().billsForGst(
                 data::CompanyId(m_shop->companyId()), QDate(2025, 3, 1), QDate(2025, 3, 31))))
            for (const billing::GstTaxLine& line :
                 billing::gstBreakdown(bill.invoice, bill.items, kShopState, bill.clientState, bill.jobAmount).lines())
                addUnderKey(invoices, line.gstRate, line.taxableValue, line.tax());
        // Second route: the same month added up by rate in the database.
        RateSums summed;
        const data::GstPeriodData march = m_shop->march();
        for (const data::RateTaxable& sales : march.sales)
            addUnderKey(summed, sales.rate, sales.taxableValue, sales.tax());
        compareSums(summed.taxable, invoices.taxable);
        compareSums(summed.tax, invoices.tax);
        // Third route: the tax liability report's lines. The test stores no purchases or returns,
        // so the rates come from sales alone and the output tax must equal the invoices' tax. Each
        // line has its own rate key, so a plain assignment is enough.
        QMap<QString, double> liability;
        for (const reports::TaxRateLine& line : reports::taxLiabilityLines(march))
            liability[line.rateKey] = line.outputTax;
        compareSums(liability, invoices.tax);
    }

    // The purchases summed by rate are the purchase register's rows at their own rates.
    void purchasesByRateAreTheRegisterRows()
    {
        // P-1 and P-2 share a rate and must end in one sum: 999.99 + 1000 = 1999.99 under 18.0%.
        // P-4 gives a 0.0% key with no tax.
        m_shop->purchase(QStringLiteral("Sree"), QStringLiteral("P-1"), 3, 333.33, 18, QStringLiteral("2025-03-02"));
        m_shop->purchase(QStringLiteral("Sree"), QStringLiteral("P-2"), 1, 1000, 18, QStringLiteral("2025-03-03"));
        m_shop->purchase(QStringLiteral("Sree"), QStringLiteral("P-3"), 2, 75.5, 12.5, QStringLiteral("2025-03-04"));
        m_shop->purchase(QStringLiteral("Sree"), QStringLiteral("P-4"), 5, 20, 0, QStringLiteral("2025-03-05"));
        // Deleted, and the one purchase at 28%, so a 28.0% key on one side would show that it had
        // been counted there.
        m_shop->purchase(QStringLiteral("Sree"), QStringLiteral("P-5"), 5, 20, 28, QStringLiteral("2025-03-06"), true);
        const qint64 noRate =
            m_shop->purchase(QStringLiteral("Sree"), QStringLiteral("P-6"), 4, 10, 5, QStringLiteral("2025-03-07"));
        // With its rate set to null, P-6 must land with its 40 under the same key on both sides.
        await(m_shop->db().update(QStringLiteral("purchases"), {{"gst_percentage", QVariant()}},
                                  QStringLiteral("id = ?"), {noRate}));

        // The trailing underscore is there because register is a reserved word in C++.
        RateSums register_;
        for (const data::Purchase& purchase : await(data::ReportRepository().purchasesInRange(
                 data::CompanyId(m_shop->companyId()), QDate(2025, 3, 1), QDate(2025, 3, 31)))) {
            // One purchase at a time goes through the register, since the rate used as the key is
            // taken from the purchase. No vendors are passed: the three taxes are added together,
            // so how they are split does not matter.
            const reports::GstRegisterRow row = reports::purchaseRegisterRows({purchase}, {}, kShopState).first();
            addUnderKey(register_, purchase.gstPercentage, row.taxableValue, row.cgst + row.sgst + row.igst);
        }
        RateSums summed;
        for (const data::RateTaxable& purchases : m_shop->march().purchases)
            addUnderKey(summed, purchases.rate, purchases.taxableValue, purchases.tax());
        compareSums(summed.taxable, register_.taxable);
        compareSums(summed.tax, register_.tax);
    }

    // The register's bills: final ones of the period only, each with its client or "Unknown" / "URD".
    void salesRegisterPage()
    {
        const qint64 product = m_shop->product(QStringLiteral("Charger"));
        const qint64 gstClient =
            m_shop->client(QStringLiteral("Asha Stores"), QStringLiteral("Kerala"), QStringLiteral("32AAACA1234A1Z5"));
        // Deleted but still named by a bill, which must stay in the register as "Unknown" and
        // "URD".
        const qint64 gone = m_shop->client(QStringLiteral("Gone Client"), QStringLiteral("Goa"), {}, true);
        const QList<SoldLine> one{{.productId = product, .quantity = 1, .unitPrice = 100}};
        // The last second of the month still belongs to it. Of the five bills made here, this one
        // and the next are listed. The other three fall out for their date, for being a draft and
        // for being deleted.
        m_shop->bill(gstClient, QStringLiteral("2025-03-31 23:59:59"), one, 18);
        m_shop->bill(gone, QStringLiteral("2025-03-02 09:00:00"), one);
        m_shop->bill(gstClient, QStringLiteral("2025-04-01 00:00:00"), one);
        m_shop->bill(gstClient, QStringLiteral("2025-03-05 09:00:00"), one, 0, 0, 0, true);
        m_shop->deleteBill(m_shop->bill(gstClient, QStringLiteral("2025-03-06 09:00:00"), one));

        reports::GstSalesRegisterScreen screen(m_shop->scope());
        screen.resize(1200, 700);
        screen.show();
        // The page loads while the event loop runs, which QTRY_VERIFY keeps going until the
        // condition holds or the time is up.
        QTRY_VERIFY(!screen.isLoading());
        QCOMPARE(screen.rows().size(), 2);
        // The two bills are 100 at 18% and 100 without tax: 200 taxable, 9 + 9 tax, 218 in total.
        QCOMPARE(cardTexts(screen.cards(), 5), (QStringList{"₹200.00", "₹9.00", "₹9.00", "₹0.00", "₹218.00"}));
        QVERIFY(screen.exportButton()->isEnabled());
        // Newest first, so INV-1 of the 31st stands above INV-2 of the 2nd.
        QCOMPARE(
            reports::salesRegisterExportRows(screen.rows()),
            (QList<QStringList>{
                {"31 Mar 2025", "INV-1", "Asha Stores", "32AAACA1234A1Z5", "100.00", "9.00", "9.00", "0.00", "118.00"},
                {"02 Mar 2025", "INV-2", "Unknown", "URD", "100.00", "0.00", "0.00", "0.00", "100.00"},
            }));
        QCOMPARE(screen.findChild<QLabel*>("periodLine")->text(),
                 QStringLiteral("Report Period: 01 Mar 2025 to 31 Mar 2025"));
    }

    // 41 bills make pages of 20, 20 and 1; the figures cover all of them.
    void salesRegisterPages()
    {
        const qint64 product = m_shop->product(QStringLiteral("Cable"));
        const qint64 client = m_shop->client(QStringLiteral("Ravi"), {});
        // The counter steps by hours and not days: the last bill is 40 hours after 1 March 08:00,
        // at midnight on 3 March, well inside the month.
        for (int day = 0; day < 41; ++day)
            m_shop->bill(client, QDateTime(QDate(2025, 3, 1), QTime(8, 0)).addSecs(day * 3600).toString(Qt::ISODate),
                         {{.productId = product, .quantity = 1, .unitPrice = 10}});
        reports::GstSalesRegisterScreen screen(m_shop->scope());
        QTRY_VERIFY(!screen.isLoading());
        QCOMPARE(screen.shownRows().size(), 20);
        QCOMPARE(screen.cards()->value(4), QStringLiteral("₹410.00"));
        // Sends the pager's own signal, as a click on page 3 would. The card above already covers
        // all bills (41 x 10 = 410), and the export does so whichever page is shown.
        emit screen.pager()->pageRequested(3);
        QCOMPARE(screen.shownRows().size(), 1);
        QCOMPARE(reports::salesRegisterExportRows(screen.rows()).size(), 41);
    }

    // An empty period: zero figures, no pager, nothing to export.
    void emptyPeriods()
    {
        reports::GstSalesRegisterScreen sales(m_shop->scope());
        reports::GstPurchaseRegisterScreen purchases(m_shop->scope());
        reports::TaxLiabilityScreen liability(m_shop->scope());
        reports::Gstr1Screen gstr1(m_shop->scope());
        reports::Gstr3bScreen gstr3b(m_shop->scope());
        for (reports::ReportPage* page :
             std::initializer_list<reports::ReportPage*>{&sales, &purchases, &liability, &gstr1, &gstr3b})
            QTRY_VERIFY(!page->isLoading());
        QCOMPARE(cardTexts(sales.cards(), 5), QStringList(5, "₹0.00"));
        // isVisibleTo() tells whether the pager would be seen if the page were. The page is never
        // shown here, so isVisible() would be false in any case.
        QVERIFY(!sales.pager()->isVisibleTo(&sales));
        QVERIFY(!sales.exportButton()->isEnabled());
        QVERIFY(!purchases.exportButton()->isEnabled());
        QVERIFY(!liability.exportButton()->isEnabled());
        // A net of exactly 0 takes the carried-forward title; "Net Tax Payable" is for an amount
        // above it.
        QCOMPARE(liability.findChild<QLabel*>("netTitle")->text(), QStringLiteral("ITC Carried Forward"));
        QCOMPARE(liability.findChild<QLabel*>("net")->text(), QStringLiteral("₹0.00"));
        QVERIFY(!gstr1.exportButton()->isEnabled());
        QCOMPARE(cardTexts(gstr1.cards(), 3), QStringList(3, "₹0.00"));
        // GSTR-3B always exports its three lines.
        QVERIFY(gstr3b.exportButton()->isEnabled());
        QCOMPARE(reports::gstr3bExportRows(gstr3b.figures()).last(), (QStringList{"Net Tax Liability", "", "0.00"}));
        QCOMPARE(gstr3b.findChild<QLabel*>("netLiability")->text(),
                 QStringLiteral("₹0.00 (ITC Carried Forward: ₹0.00)"));
    }

    // Purchases rows at their own rates, the vendor found by name whatever its case and spaces.
    void purchaseRegister()
    {
        m_shop->vendor(QStringLiteral("Sree Distributors"), QStringLiteral("Kerala"));
        m_shop->vendor(QStringLiteral("Chennai Parts"), QStringLiteral("Tamil Nadu"));
        // The spaces and the case differ from the vendor's stored name. The match still finds
        // Kerala and splits the 180 into 90 and 90, while the register shows the seller as typed
        // on the purchase.
        m_shop->purchase(QStringLiteral("  sree distributors "), QStringLiteral("P-1"), 1, 1000, 18,
                         QStringLiteral("2025-03-03"));
        m_shop->purchase(QStringLiteral("CHENNAI PARTS"), QStringLiteral("P-2"), 1, 1000, 18,
                         QStringLiteral("2025-03-04"));
        // A seller with no vendor row and no invoice number: the name is kept and the number shows
        // as N/A.
        m_shop->purchase(QStringLiteral("Guest Supplier"), QString(), 10, 50, 0, QStringLiteral("2025-03-05"));
        // No seller at all, which shows as "Unknown". The amount is quantity times price, 2 x 400
        // = 800.
        m_shop->purchase(QString(), QStringLiteral("P-4"), 2, 400, 0, QStringLiteral("2025-03-06"));
        m_shop->purchase(QStringLiteral("Sree Distributors"), QStringLiteral("P-5"), 1, 10, 0,
                         QStringLiteral("2025-03-07"), true);

        reports::GstPurchaseRegisterScreen screen(m_shop->scope());
        QTRY_VERIFY(!screen.isLoading());
        QCOMPARE(reports::purchaseRegisterExportRows(screen.rows()),
                 (QList<QStringList>{
                     {"06-03-2025", "P-4", "Unknown", "800.00", "0.00", "0.00", "0.00", "800.00"},
                     {"05-03-2025", "N/A", "Guest Supplier", "500.00", "0.00", "0.00", "0.00", "500.00"},
                     {"04-03-2025", "P-2", "CHENNAI PARTS", "1000.00", "0.00", "0.00", "180.00", "1180.00"},
                     {"03-03-2025", "P-1", "  sree distributors ", "1000.00", "90.00", "90.00", "0.00", "1180.00"},
                 }));
        // The four rows added up: 1000 + 1000 + 500 + 800 = 3300 taxable, and with 360 of tax
        // 3660. The deleted P-5 is not in it.
        QCOMPARE(cardTexts(screen.cards(), 5), (QStringList{"₹3300.00", "₹90.00", "₹90.00", "₹180.00", "₹3660.00"}));
        const auto* note = screen.findChild<QLabel*>("registerNote");
        // Two of the listed purchases have a rate of 0, so the note about missing input credit
        // must be there.
        QVERIFY(note->isVisibleTo(&screen));
        QCOMPARE(note->text(), QStringLiteral("Purchases recorded without GST give no input tax credit here."));
    }

    // The month's bills split by the client's GSTIN; the export lists the sales, then the returns.
    void gstr1Month()
    {
        const qint64 product = m_shop->product(QStringLiteral("Screen"));
        const qint64 business =
            m_shop->client(QStringLiteral("Asha Stores"), QStringLiteral("Kerala"), QStringLiteral("32AAACA1234A1Z5"));
        const qint64 person = m_shop->client(QStringLiteral("Ravi"), QStringLiteral("Kerala"));
        const QList<SoldLine> screen1000{{.productId = product, .quantity = 1, .unitPrice = 1000}};
        // The invoice value is 1000 + 180 + 40 = 1220. The client has a GSTIN, so this is the
        // month's B2B figure.
        m_shop->bill(business, QStringLiteral("2025-03-12 10:00:00"), screen1000, 18, 0, 40);
        // The bill falls outside March, but its return is dated in March and counts there: returns
        // go by their own date.
        const qint64 february = m_shop->bill(person, QStringLiteral("2025-02-27 10:00:00"), screen1000);
        m_shop->bill(person, QStringLiteral("2025-03-31 23:59:59"), screen1000);
        m_shop->salesReturn(person, february, QStringLiteral("2025-03-15"),
                            {{.productId = product, .quantity = 1, .refund = 200}});

        reports::Gstr1Screen screen(m_shop->scope());
        QTRY_VERIFY(!screen.isLoading());
        QCOMPARE(screen.findChild<QLabel*>("monthText")->text(), QStringLiteral("March 2025"));
        QCOMPARE(cardTexts(screen.cards(), 3), (QStringList{"₹1220.00", "₹1000.00", "₹200.00"}));
        QCOMPARE(screen.b2bBills().size(), 1);
        QCOMPARE(reports::gstr1ExportTitle(screen.period().start),
                 QStringLiteral("GSTR-1 Outward Supplies - Mar 2025"));
        // Sales come first, newest on top, and the return follows although its date lies between
        // theirs. The February bill took INV-2, so Ravi's March bill is INV-3.
        QCOMPARE(reports::gstr1ExportRows(screen.month().bills, screen.month().returns),
                 (QList<QStringList>{
                     {"31 Mar 2025", "Sale", "INV-3", "Ravi", "N/A", "1000.00"},
                     {"12 Mar 2025", "Sale", "INV-1", "Asha Stores", "32AAACA1234A1Z5", "1220.00"},
                     {"15 Mar 2025", "Sales Return", "N/A", "Ravi", "N/A", "200.00"},
                 }));

        // A GSTIN filled in moves the client's bills to B2B at once.
        data::Client ravi = data::Client::fromRow(
            await(m_shop->db().rawQuery(QStringLiteral("SELECT * FROM clients WHERE id = ?"), {person})).first());
        ravi.gstin = QStringLiteral("32BBBCB1234B1Z5");
        // The change goes through the scope's clients and not straight into the database like the
        // other updates here, so that the open page can learn of it.
        QVERIFY(await(m_shop->scope().clients().updateClient(ravi)));
        // Ravi has one bill in March, which joins the one of Asha Stores. The page catches up
        // later, hence the waiting form of the comparison.
        QTRY_COMPARE(screen.b2bBills().size(), 2);
    }

    // The month bar steps across years both ways; each step loads that month.
    void monthBarWrapsTheYear()
    {
        reports::Gstr1Screen screen(m_shop->scope());
        QTRY_VERIFY(!screen.isLoading());
        reports::MonthBar* bar = screen.monthBar();
        const auto* text = bar->findChild<QLabel*>("monthText");
        // From March 2025 two steps back is January, so the next click back has to cross into
        // December 2024.
        bar->step(-2);
        QCOMPARE(text->text(), QStringLiteral("January 2025"));
        bar->findChild<QToolButton*>("previousMonth")->click();
        QCOMPARE(text->text(), QStringLiteral("December 2024"));
        // The bar's text changes at once, while the page still has to load the month, so the
        // period is checked after the wait.
        QTRY_VERIFY(!screen.isLoading());
        QCOMPARE(screen.period().start, QDate(2024, 12, 1));
        QCOMPARE(screen.period().end, QDate(2024, 12, 31));
        bar->findChild<QToolButton*>("nextMonth")->click();
        QCOMPARE(text->text(), QStringLiteral("January 2025"));
        // Eleven steps from January 2025 end in December 2025, and the click that follows crosses
        // the year forwards.
        bar->step(11);
        bar->findChild<QToolButton*>("nextMonth")->click();
        QCOMPARE(text->text(), QStringLiteral("January 2026"));
    }

    // Outward supplies by the invoices' tax less credit notes, input tax less debit notes; the net may be negative.
    void gstr3bFigures()
    {
        const qint64 product = m_shop->product(QStringLiteral("Board"));
        const qint64 client = m_shop->client(QStringLiteral("Ravi"), QStringLiteral("Kerala"));
        const qint64 vendor = m_shop->vendor(QStringLiteral("Sree"), QStringLiteral("Kerala"));
        m_shop->bill(client, QStringLiteral("2025-03-10 10:00:00"),
                     {{.productId = product, .quantity = 1, .unitPrice = 1000}}, 18);
        // The bill lies outside March and adds nothing itself. Its return on 20 March lowers
        // March's outward supplies by 200 and their tax by 36.
        const qint64 january = m_shop->bill(client, QStringLiteral("2025-01-10 10:00:00"),
                                            {{.productId = product, .quantity = 1, .unitPrice = 1000}}, 18);
        // A draft, large enough to be noticed at once if it were counted.
        m_shop->bill(client, QStringLiteral("2025-03-11 10:00:00"),
                     {{.productId = product, .quantity = 1, .unitPrice = 5000}}, 18, 0, 0, true);
        const qint64 bought =
            m_shop->purchase(QStringLiteral("Sree"), QStringLiteral("P-1"), 1, 500, 18, QStringLiteral("2025-03-02"));
        // Bought without GST: it raises the value of the purchases but not the input tax, and it
        // makes the purchasesWithoutGst label appear.
        m_shop->purchase(QStringLiteral("Sree"), QStringLiteral("P-2"), 1, 700, 0, QStringLiteral("2025-03-03"));
        m_shop->purchase(QStringLiteral("Sree"), QStringLiteral("P-3"), 1, 900, 18, QStringLiteral("2025-03-04"), true);
        m_shop->salesReturn(client, january, QStringLiteral("2025-03-20"),
                            {{.productId = product, .quantity = 1, .refund = 200, .gst = 36}});
        m_shop->purchaseReturn(vendor, bought, QStringLiteral("2025-03-21"),
                               {{.productId = product, .quantity = 1, .refund = 100, .gst = 18}});

        reports::Gstr3bScreen screen(m_shop->scope());
        QTRY_VERIFY(!screen.isLoading());
        QCOMPARE(reports::gstr3bExportTitle(screen.period().start), QStringLiteral("GSTR-3B Summary - Mar 2025"));
        // Sales are 1000 - 200 = 800 with tax 180 - 36 = 144. Purchases are 500 + 700 - 100 = 1100
        // with input tax 90 - 18 = 72. The net is 144 - 72 = 72.
        QCOMPARE(reports::gstr3bExportRows(screen.figures()),
                 (QList<QStringList>{{"Outward Supplies (Sales)", "800.00", "144.00"},
                                     {"Input Tax Credit (Purchases)", "1100.00", "72.00"},
                                     {"Net Tax Liability", "", "72.00"}}));
        QCOMPARE(screen.findChild<QLabel*>("netLiability")->text(), QStringLiteral("₹72.00"));
        QVERIFY(screen.findChild<QLabel*>("purchasesWithoutGst")->isVisibleTo(&screen));

        // More input tax than output: carried forward, and a negative last line.
        reports::Gstr3bFigures credit{.outwardTax = 10, .itcTax = 60};
        // The export gives the net as a signed number, 10 - 60 = -50.00. The text on the page
        // shows 0.00 to pay instead and names the 50 as credit.
        QCOMPARE(reports::gstr3bExportRows(credit).last(), (QStringList{"Net Tax Liability", "", "-50.00"}));
        QCOMPARE(reports::netLiabilityText(credit.netLiability()),
                 QStringLiteral("₹0.00 (ITC Carried Forward: ₹50.00)"));
    }

    // Output and input tax per rate, the rates in text order, and the total line of the export.
    void taxLiabilityByRate()
    {
        const qint64 product = m_shop->product(QStringLiteral("Board"));
        const qint64 other = m_shop->product(QStringLiteral("Case"));
        const qint64 client = m_shop->client(QStringLiteral("Ravi"), QStringLiteral("Kerala"));
        const qint64 vendor = m_shop->vendor(QStringLiteral("Sree"), QStringLiteral("Kerala"));
        const qint64 bill = m_shop->bill(client, QStringLiteral("2025-03-10 10:00:00"),
                                         {{.productId = product, .quantity = 2, .unitPrice = 500, .gstPercentage = 18},
                                          {.productId = other, .quantity = 1, .unitPrice = 100, .gstPercentage = 5}});
        m_shop->purchase(QStringLiteral("Sree"), QStringLiteral("P-1"), 1, 300, 12, QStringLiteral("2025-03-02"));
        const qint64 at28 =
            m_shop->purchase(QStringLiteral("Sree"), QStringLiteral("P-2"), 1, 100, 28, QStringLiteral("2025-03-03"));
        // A return of a product no longer on the bill counts under the bill's first line's rate; a purchase
        // return counts under its own purchases row's rate even when that row is deleted, and under 0.0% without.
        m_shop->salesReturn(client, bill, QStringLiteral("2025-03-12"),
                            {{.productId = m_shop->product(QStringLiteral("Gone")), .quantity = 1, .gst = 9}});
        // With the purchase deleted, its 28 of input tax is gone. The return that follows still
        // finds the rate on the deleted row and leaves -7.00 under 28.0%.
        await(m_shop->db().update(QStringLiteral("purchases"), {{"is_deleted", 1}}, QStringLiteral("id = ?"), {at28}));
        m_shop->purchaseReturn(vendor, at28, QStringLiteral("2025-03-13"), {{.productId = product, .gst = 7}});
        m_shop->purchaseReturn(vendor, std::nullopt, QStringLiteral("2025-03-14"), {{.productId = product, .gst = 3}});

        reports::TaxLiabilityScreen screen(m_shop->scope());
        QTRY_VERIFY(!screen.isLoading());
        // The columns are output tax, input tax and their difference, so a negative input adds to
        // what is due: 0 - (-3) = 3. The keys are ordered as text, which puts 5.0% after 28.0%.
        // The totals are 176 - 26 = 150.
        QCOMPARE(reports::taxLiabilityExportRows(screen.lines()),
                 (QList<QStringList>{{"0.0%", "0.00", "-3.00", "3.00"},
                                     {"12.0%", "0.00", "36.00", "-36.00"},
                                     {"18.0%", "171.00", "0.00", "171.00"},
                                     {"28.0%", "0.00", "-7.00", "7.00"},
                                     {"5.0%", "5.00", "0.00", "5.00"},
                                     {"TOTAL", "176.00", "26.00", "150.00"}}));
        auto* netTitle = screen.findChild<QLabel*>("netTitle");
        QCOMPARE(netTitle->text(), QStringLiteral("Net Tax Payable"));
        // The title reads on the card's colour, white as the amount.
        netTitle->ensurePolished();
        // The page is never shown, and a widget is otherwise polished when first shown, so without
        // the call above the palette might not have the final colour yet.
        QCOMPARE(netTitle->palette().color(QPalette::WindowText), QColor(Qt::white));
        QCOMPARE(screen.findChild<QLabel*>("net")->text(), QStringLiteral("₹150.00"));
        QCOMPARE(screen.findChild<QLabel*>("totalOutputTax")->text(), QStringLiteral("₹176.00"));
        // The purchases that remain in March all have a rate, so the label must stay hidden.
        QVERIFY(!screen.findChild<QLabel*>("purchasesWithoutGst")->isVisibleTo(&screen));
    }

    // Bills made with a rate on the bill give that rate's key, the delivery line 0.0%.
    void taxLiabilityOfEditorBills()
    {
        const qint64 product = m_shop->product(QStringLiteral("Board"));
        const qint64 client = m_shop->client(QStringLiteral("Ravi"), QStringLiteral("Goa"));
        // 2 x 500 at the bill's 18% gives 180. The delivery of 40 bears no tax and goes under
        // 0.0%, as does the untaxed purchase below, so that line is zero throughout.
        m_shop->bill(client, QStringLiteral("2025-03-10 10:00:00"),
                     {{.productId = product, .quantity = 2, .unitPrice = 500}}, 18, 0, 40);
        m_shop->purchase(QStringLiteral("Sree"), QStringLiteral("P-1"), 1, 300, 0, QStringLiteral("2025-03-02"));
        const QList<reports::TaxRateLine> lines = reports::taxLiabilityLines(m_shop->march());
        QCOMPARE(reports::taxLiabilityExportRows(lines), (QList<QStringList>{{"0.0%", "0.00", "0.00", "0.00"},
                                                                             {"18.0%", "180.00", "0.00", "180.00"},
                                                                             {"TOTAL", "180.00", "0.00", "180.00"}}));
    }

    // Per month and product, newest month first; rows at a rate or on drafts never count.
    void suppressedItc()
    {
        const qint64 phone = m_shop->product(QStringLiteral("Phone"));
        // A second product with the same name. It must get a line of its own, which shows that the
        // report groups by product and not by name.
        const qint64 twin = m_shop->product(QStringLiteral("Phone"));
        const qint64 cable = m_shop->product(QStringLiteral("Cable"));
        const qint64 client = m_shop->client(QStringLiteral("Ravi"), QStringLiteral("Kerala"));
        // Taxed purchases the untaxed sales draw their input GST from, oldest first.
        for (const qint64 product : {phone, twin, cable})
            m_shop->purchase(QStringLiteral("Sree"), QStringLiteral("P"), 100, 100, 18, QStringLiteral("2025-01-01"),
                             false, product);
        m_shop->bill(client, QStringLiteral("2025-02-10 10:00:00"),
                     {{.productId = phone, .quantity = 1, .unitPrice = 200}});
        // This sale and the next fall in the same month for the same product and merge into one
        // line: 2 + 1 = 3 units, 54.00.
        m_shop->bill(client, QStringLiteral("2025-03-10 10:00:00"),
                     {{.productId = phone, .quantity = 2, .unitPrice = 200}});
        m_shop->bill(client, QStringLiteral("2025-03-11 10:00:00"),
                     {{.productId = phone, .quantity = 1, .unitPrice = 200}});
        m_shop->bill(client, QStringLiteral("2025-03-12 10:00:00"),
                     {{.productId = twin, .quantity = 1, .unitPrice = 200}});
        m_shop->bill(client, QStringLiteral("2025-03-13 10:00:00"),
                     {{.productId = cable, .quantity = 1, .unitPrice = 200}});
        // A taxed sale draws nothing; a draft is no sale.
        m_shop->bill(client, QStringLiteral("2025-03-14 10:00:00"),
                     {{.productId = cable, .quantity = 5, .unitPrice = 200}}, 18);
        m_shop->bill(client, QStringLiteral("2025-03-15 10:00:00"),
                     {{.productId = cable, .quantity = 5, .unitPrice = 200}}, 0, 0, 0, true);

        reports::SuppressedItcScreen screen(m_shop->scope());
        QTRY_VERIFY(!screen.isLoading());
        // The page is not tied to one month: February stands beside March. The total below it is
        // 18 + 54 + 18 + 18 = 108.
        QCOMPARE(reports::suppressedItcExportRows(screen.rows()),
                 (QList<QStringList>{{"2025-03", "Cable", "1", "18.00"},
                                     {"2025-03", "Phone", "3", "54.00"},
                                     {"2025-03", "Phone", "1", "18.00"},
                                     {"2025-02", "Phone", "1", "18.00"}}));
        QCOMPARE(screen.findChild<QLabel*>("totalItc")->text(), QStringLiteral("₹108.00"));
        QVERIFY(screen.exportButton()->isEnabled());
    }

    // The sale is untaxed, but its stock was bought without GST too, so there is no input tax to
    // draw and no line appears.
    void noSuppressedSales()
    {
        const qint64 product = m_shop->product(QStringLiteral("Phone"));
        m_shop->purchase(QStringLiteral("Sree"), QStringLiteral("P"), 10, 100, 0, QStringLiteral("2025-01-01"), false,
                         product);
        m_shop->bill(m_shop->client(QStringLiteral("Ravi"), {}), QStringLiteral("2025-03-10 10:00:00"),
                     {{.productId = product, .quantity = 1, .unitPrice = 200}});
        reports::SuppressedItcScreen screen(m_shop->scope());
        QTRY_VERIFY(!screen.isLoading());
        QCOMPARE(screen.findChild<QLabel*>("totalItc")->text(), QStringLiteral("₹0.00"));
        QCOMPARE(screen.findChild<QLabel*>("emptyText")->text(), QStringLiteral("No suppressed sales tracked yet."));
        QVERIFY(screen.findChild<QLabel*>("emptyText")->isVisibleTo(&screen));
        QVERIFY(!screen.exportButton()->isEnabled());
    }

    // Each of the six reports has its page, which its hub card opens.
    void registeredForTheirCards()
    {
        // Checks that a factory is there for each report, without building the page.
        for (const reports::Report report :
             {reports::Report::GstSalesRegister, reports::Report::GstPurchaseRegister, reports::Report::Gstr1,
              reports::Report::Gstr3b, reports::Report::TaxLiability, reports::Report::SuppressedItc})
            QVERIFY(reports::reportPageFactory(report));
    }

private:
    std::unique_ptr<test::DatabaseFixture> m_fixture;
    // Declared after the fixture, so it is destroyed before it even without cleanup(), which keeps
    // the same order.
    std::unique_ptr<GstShop> m_shop;
};

// The tests create widgets, which need a QApplication, so the main macro is not the guiless one of
// the xlsx tests. The moc output is included below because the class with Q_OBJECT is defined in
// this source and not in a header.
LARKMEND_TEST_MAIN(GstReportsTest)
#include "tst_gst_reports.moc"
