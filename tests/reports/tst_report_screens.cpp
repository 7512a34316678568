/*
 * Runs the report pages against a test database and compares their texts, cards, lists and
 * exported files with rows written beforehand. A test typically adds its rows, builds a page,
 * waits for the loading flag to clear from the event loop and then reads widgets by object name.
 * The clock is fixed throughout, so the day or month that a page opens on matches the dates in the
 * rows. Two tables of page names run the same export and read-failure steps over several pages.
 */
#include "test_registry.h"

#include "await.h"
#include "card_values.h"
#include "company_session.h"
#include "database_fixture.h"
#include "file_contents.h"
#include "report_rows.h"
#include "widget_lookup.h"

#include "data/billing_records.h"
#include "data/payment_repository.h"
#include "parties/client_ledger_screen.h"
#include "platform/clock.h"
#include "reports/amount_list.h"
#include "reports/client_outstanding_screen.h"
#include "reports/daybook_screen.h"
#include "reports/payment_mode_report_screen.h"
#include "reports/profit_loss_screen.h"
#include "ui/date_range_dialog.h"
#include "ui/navigator.h"
#include "ui/summary_cards.h"

#include <QThreadPool>
#include <QToolButton>
#include <QtTest>

#include <functional>

using namespace larkmend;
using larkmend::test::await;
using larkmend::test::cardValues;

namespace {

// The pages open on the day and month of this moment.
const QDateTime kScreensNow(QDate(2026, 12, 14), QTime(15, 5));
// Has to stay the date of kScreensNow, in the text form that rows are written with, or the pages
// would open on a day without them.
const QString kToday = QStringLiteral("2026-12-14");

// Joins title, subtitle and amount with bars, so an empty subtitle still shows as two bars in a
// row, as in "Rent||₹79.5".
QStringList lineTexts(const reports::AmountList* list)
{
    QStringList texts;
    for (const reports::AmountLine& line : list->lines())
        texts << line.title + '|' + line.subtitle + '|' + line.amount;
    return texts;
}

bool hasLabelText(const QWidget* parent, const QString& text)
{
    for (const QLabel* label : parent->findChildren<QLabel*>())
        if (label->text() == text)
            return true;
    return false;
}

// The report page a row of a table names.
reports::ReportPage* makeReportPage(const QString& page, shell::AppScope& scope)
{
    // The page is made without a parent; both callers push it onto a navigator at once.
    if (page == QLatin1String("daybook"))
        return new reports::DaybookScreen(scope);
    if (page == QLatin1String("outstanding"))
        return new reports::ClientOutstandingScreen(scope);
    if (page == QLatin1String("payment modes"))
        return new reports::PaymentModeReportScreen(scope);
    // Also the answer for an unknown name, so a misspelt row would quietly test this page.
    return new reports::ProfitLossScreen(scope);
}

} // namespace

class ReportScreensTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this before each test function and each data row, so they do not share a
    // fixture. The clock is fixed first, since what is built after it may read the time, and the
    // row writer follows the fixture whose database it uses.
    void init()
    {
        platform::Clock::setForTests([] { return kScreensNow; });
        m_fixture = std::make_unique<test::DatabaseFixture>();
        m_session = std::make_unique<test::CompanySession>();
        m_rows = std::make_unique<test::ReportRows>(test::ReportRows{m_fixture->database()});
    }

    void cleanup()
    {
        // Work still in the pool could touch the database, so it has to finish before the fixture
        // is taken down. The rest goes in reverse order of its making, the fixed clock last.
        QThreadPool::globalInstance()->waitForDone();
        m_rows.reset();
        m_session.reset();
        m_fixture.reset();
        platform::Clock::setForTests({});
    }

    void theDaysReceiptsAndExpenses()
    {
        const qint64 company = m_session->companyId();
        const qint64 asha = m_rows->addClient(company, "Asha");
        m_rows->addPayment(company, asha, 500.0, "Cash", kToday);
        // Yesterday's payment must stay out: counted in, receipts would come to 590 instead of
        // 500.
        m_rows->addPayment(company, asha, 90.0, "UPI", "2026-12-13");
        const qint64 rent = m_rows->addCategory(company, "Rent");
        m_rows->addExpense(company, rent, 120.5, kToday, "December");
        m_rows->addExpense(company, rent, 79.5, kToday);

        reports::DaybookScreen screen(m_session->scope());
        screen.resize(1200, 680);
        screen.show();
        QTRY_VERIFY(!screen.isLoading());
        QCOMPARE(screen.findChild<QLabel*>("dateLine")->text(), "Date: " + kToday);
        // Expenses add up as 120.5 + 79.5 = 200. Cards print two decimals, while the list lines
        // below print one.
        QCOMPARE(cardValues(screen.findChild<ui::SummaryCards*>(), 2), (QStringList{"₹500.00", "₹200.00"}));
        const auto* receipts = screen.findChild<reports::AmountList*>("receipts");
        const auto* expenses = screen.findChild<reports::AmountList*>("expenses");
        QCOMPARE(lineTexts(receipts), QStringList{"Asha|Cash|₹500.0"});
        // The later of two on one day first.
        QCOMPARE(lineTexts(expenses), (QStringList{"Rent||₹79.5", "Rent|December|₹120.5"}));
        QVERIFY(screen.exportButton()->isEnabled());
        // The date button has no tooltip.
        QVERIFY(screen.findChild<QToolButton*>("pickDate")->toolTip().isEmpty());

        // A day without money moving: nothing to list or export.
        screen.choose(QDate(2026, 12, 12));
        // Relies on choose marking the page as loading before it returns; otherwise the wait would
        // end at once on the old day's figures.
        QTRY_VERIFY(!screen.isLoading());
        QCOMPARE(screen.findChild<QLabel*>("dateLine")->text(), QStringLiteral("Date: 2026-12-12"));
        QCOMPARE(cardValues(screen.findChild<ui::SummaryCards*>(), 2), (QStringList{"₹0.00", "₹0.00"}));
        // These are the pointers found before the day changed: the lists are refilled, not
        // replaced.
        for (const reports::AmountList* list : {receipts, expenses}) {
            QVERIFY(list->findChild<QLabel*>("emptyText")->isVisible());
            QCOMPARE(list->findChild<QLabel*>("emptyText")->text(), QStringLiteral("No transactions"));
        }
        QVERIFY(!screen.exportButton()->isEnabled());
    }

    void pickingTheChosenMomentAgainDoesNotReload()
    {
        reports::DaybookScreen screen(m_session->scope());
        QTRY_VERIFY(!screen.isLoading());
        QSignalSpy loads(&screen, &reports::ReportPage::loaded);
        // The page opened at 15:05 of today: today's midnight differs and loads; the same midnight again does not.
        screen.choose(kScreensNow.date());
        QTRY_COMPARE(loads.size(), 1);
        screen.choose(kScreensNow.date());
        // A load that should not come cannot be waited for, so the event loop runs for 50 ms to
        // give a mistaken one time to show up.
        QTest::qWait(50);
        QCOMPARE(loads.size(), 1);
    }

    void clientsThatOweOpenTheirLedger()
    {
        const qint64 company = m_session->companyId();
        const qint64 asha = m_rows->addClient(company, "asha");
        // 1000 less 400 leaves 600, the whole total expected below; Ravi's 500 would make it 1100
        // if his deleted bill counted.
        m_rows->addInvoice(company, asha, 1000.0, 400.0);
        // A deleted bill owes nothing.
        m_rows->addInvoice(company, m_rows->addClient(company, "Ravi"), 500.0, 0.0, true);

        ui::Navigator navigator;
        auto* screen = new reports::ClientOutstandingScreen(m_session->scope());
        navigator.push(screen);
        navigator.resize(1200, 680);
        navigator.show();
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(screen->findChild<QLabel*>("totalOutstanding")->text(), QStringLiteral("₹600.00"));
        const auto* list = screen->findChild<reports::AmountList*>();
        // The expected mobile is "98" and the client's id filled with zeros to eight digits: id 7
        // gives 9800000007.
        QCOMPARE(lineTexts(list),
                 QStringList{QStringLiteral("asha|Mobile: 98%1|₹600.00").arg(asha, 8, 10, QLatin1Char('0'))});
        QVERIFY(!screen->exportButton()->isVisible());

        // The share button only says how to share a ledger.
        screen->findChild<QToolButton*>("generateReport")->click();
        QCOMPARE(test::lastMessage(screen),
                 QStringLiteral("plain: Tap on any client below to view and share their detailed ledger."));
        QVERIFY(navigator.findChild<QDialog*>() == nullptr);

        // Return acts on the current row, so the view needs both focus and a current index before
        // the key is sent.
        list->view()->setFocus();
        list->view()->setCurrentIndex(list->view()->model()->index(0, 0));
        QTest::keyClick(list->view(), Qt::Key_Return);
        QTRY_VERIFY(navigator.findChild<jobs::ClientLedgerScreen*>() != nullptr);
        const auto* ledger = navigator.findChild<jobs::ClientLedgerScreen*>();
        QCOMPARE(ledger->findChild<QLabel*>("title")->text(), QStringLiteral("Ledger: asha"));
    }

    void nobodyOwing()
    {
        reports::ClientOutstandingScreen screen(m_session->scope());
        screen.show();
        QTRY_VERIFY(!screen.isLoading());
        QCOMPARE(screen.findChild<QLabel*>("totalOutstanding")->text(), QStringLiteral("₹0.00"));
        QVERIFY(screen.findChild<QLabel*>("emptyText")->isVisible());
        QCOMPARE(screen.findChild<QLabel*>("emptyText")->text(), QStringLiteral("Zero outstandings! Great job."));
    }

    void revenueByModeFollowsPaymentsWritten()
    {
        const qint64 company = m_session->companyId();
        const qint64 asha = m_rows->addClient(company, "Asha");
        m_rows->addPayment(company, asha, 1000.0, "Cash", kToday);
        m_rows->addPayment(company, asha, 250.75, "UPI", "2026-12-31");
        m_rows->addPayment(company, asha, 300.0, "Bank Transfer", "2026-12-01");
        m_rows->addPayment(company, asha, 200.0, "Card", kToday);
        // The day after the month is another period.
        m_rows->addPayment(company, asha, 70.0, "Cash", "2027-01-01");

        reports::PaymentModeReportScreen screen(m_session->scope());
        screen.resize(1200, 680);
        screen.show();
        QTRY_VERIFY(!screen.isLoading());
        QCOMPARE(screen.findChild<QLabel*>("periodLine")->text(),
                 QStringLiteral("Report Period: 01 Dec 2026 to 31 Dec 2026"));
        // Total, cash, UPI, and bank transfer with card: 1000 + 250.75 + 300 + 200 = 1750.75,
        // rounded to 1751. UPI rounds to 251, and the last card is 300 + 200.
        QCOMPARE(cardValues(screen.cards(), 4), (QStringList{"₹1751", "₹1000", "₹251", "₹500"}));
        QCOMPARE(screen.table()->model()->rowCount(), 4);
        // The top row is the latest payment, that of 31 December, and the table keeps the fraction
        // that the cards round off.
        QCOMPARE(screen.table()->model()->index(0, 5).data().toString(), QStringLiteral("₹250.75"));
        QVERIFY(!screen.findChild<QLabel*>("otherLine")->isVisible());

        // A payment split over two modes, saved elsewhere while the page is open: its parts go to their cards, the
        // mode the cards do not show to the "Other" line.
        data::Payment payment;
        payment.companyId = company;
        payment.clientId = asha;
        payment.amount = 750.0;
        payment.paymentMode = QStringLiteral("UPI (₹500.0), Cheque (₹250.0)");
        payment.date = kToday;
        payment.type = QStringLiteral("Advance");
        payment.createdAt = kToday + QStringLiteral("T10:00:00.000");
        await(data::PaymentRepository().insertPaymentWithAdjustments(payment, {}));
        // Nothing here asks the page to reload; it must notice the write itself. The split payment
        // adds one row, not two.
        QTRY_COMPARE(screen.table()->model()->rowCount(), 5);
        // Rounding comes after adding: 1750.75 + 750 = 2500.75 gives 2501, and UPI 250.75 + 500 =
        // 750.75 gives 751. There is no second wait, so cards and table must change in the same
        // step.
        QCOMPARE(cardValues(screen.cards(), 4), (QStringList{"₹2501", "₹1000", "₹751", "₹500"}));
        QCOMPARE(screen.findChild<QLabel*>("otherLine")->text(), QStringLiteral("Other: ₹250"));
        QVERIFY(screen.findChild<QLabel*>("otherLine")->isVisible());
    }

    void anEmptyPeriod()
    {
        reports::PaymentModeReportScreen screen(m_session->scope());
        QTRY_VERIFY(!screen.isLoading());
        QCOMPARE(cardValues(screen.cards(), 4), (QStringList{"₹0", "₹0", "₹0", "₹0"}));
        QCOMPARE(screen.table()->model()->rowCount(), 0);
        QVERIFY(!screen.exportButton()->isEnabled());
    }

    void cardsScrollSidewaysWhenNarrow()
    {
        reports::PaymentModeReportScreen screen(m_session->scope());
        screen.resize(1200, 680);
        screen.show();
        QTRY_VERIFY(!screen.isLoading());
        QVERIFY(!screen.cards()->isSideways());
        screen.resize(560, 680);
        // The layout may follow a resize through the event loop, hence the wait.
        QTRY_VERIFY(screen.cards()->isSideways());
    }

    void profitAndLossOfToday()
    {
        // With no money moving, zero counts as a profit. Unlike the daybook, this page can be
        // exported empty.
        reports::ProfitLossScreen empty(m_session->scope());
        QTRY_VERIFY(!empty.isLoading());
        QCOMPARE(empty.findChild<QLabel*>("netTitle")->text(), QStringLiteral("NET PROFIT"));
        QCOMPARE(empty.findChild<QLabel*>("netAmount")->text(), QStringLiteral("₹0.00"));
        QCOMPARE(empty.findChild<QLabel*>("dateRange")->text(), kToday);
        QVERIFY(empty.exportButton()->isEnabled());
        // Without parts the widget does not exist at all, rather than being hidden, so the lookup
        // gives null.
        QVERIFY(!empty.findChild<QWidget*>("partsLine"));

        const qint64 company = m_session->companyId();
        const qint64 asha = m_rows->addClient(company, "Asha");
        m_rows->addPayment(company, asha, 1000.0, "Cash", kToday);
        m_rows->addExpense(company, m_rows->addCategory(company, "Rent"), 1500.0, kToday);
        // Two at 150.5 make 301 of parts not billed to the client, which the page adds to the
        // expenses: 1500 + 301 = 1801.
        m_rows->addJob(company, asha, kToday + "T10:00:00.000",
                       R"([{"part":"Screen","qty":2,"price":150.5,"isBillable":false}])");
        reports::ProfitLossScreen screen(m_session->scope());
        QTRY_VERIFY(!screen.isLoading());
        QCOMPARE(cardValues(screen.findChild<ui::SummaryCards*>(), 2), (QStringList{"₹1000.00", "₹1801.00"}));
        QCOMPARE(screen.findChild<QLabel*>("netTitle")->text(), QStringLiteral("NET LOSS"));
        // 1000 - 1801 = -801: the title carries the sign, and the amount is printed without a
        // minus.
        QCOMPARE(screen.findChild<QLabel*>("netAmount")->text(), QStringLiteral("₹801.00"));
        const auto* parts = screen.findChild<QWidget*>("partsLine");
        QVERIFY(parts);
        QVERIFY(hasLabelText(parts, "Parts Consumed (Non-Billable)"));
        QVERIFY(hasLabelText(parts, "₹301.00"));
    }

    // The range gives way on a narrow window (cut with "…") rather than pushing the page wider; its tooltip holds
    // it whole.
    void theProfitAndLossRangeGivesWay()
    {
        reports::ProfitLossScreen screen(m_session->scope());
        screen.show();
        QTRY_VERIFY(!screen.isLoading());
        screen.findChild<QToolButton*>("pickDates")->click();
        ui::DateRangeDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = screen.findChild<ui::DateRangeDialog*>()) && dialog->isVisible());
        dialog->setRange(QDate(2026, 1, 1), QDate(2026, 12, 14));
        dialog->accept();
        const QString range = QStringLiteral("2026-01-01  to  2026-12-14");
        auto* label = screen.findChild<QLabel*>("dateRange");
        QTRY_COMPARE(label->text(), range);
        QCOMPARE(label->toolTip(), range);
        // This is what lets a layout squeeze the label; a minimum as wide as the text would hold
        // the page open.
        QVERIFY(label->minimumSizeHint().width() < label->fontMetrics().horizontalAdvance(range));
    }

    // Each page hands what it shows to the exporter: the CSV written where the save dialog points.
    void eachPageExportsWhatItShows_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("title");
        // Lines end in CRLF with none after the last, and amounts have two decimals and no
        // currency sign. The client outstanding page has no row here, as its export button is not
        // shown.
        QTest::addColumn<QByteArray>("csv");
        QTest::newRow("daybook") << "daybook"
                                 << "Daybook - 2026-12-14"
                                 << QByteArray("Type,Description,Details,Amount\r\n"
                                               "Receipt,Asha,Cash,1000.00\r\n"
                                               "Expense,Rent,December,1500.00");
        QTest::newRow("payment modes") << "payment modes"
                                       << "Payment Mode Report"
                                       << QByteArray("Date,Client,Payment Mode,Type,Remarks,Amount\r\n"
                                                     "14 Dec 2026,Asha,Cash,Advance,Counter,1000.00");
        // The closing line leaves the type empty and gives 1500 - 1000 = 500 as a loss without a
        // minus.
        QTest::newRow("profit and loss") << "profit and loss"
                                         << "Profit & Loss Statement"
                                         << QByteArray("Category,Type,Amount\r\n"
                                                       "Cash,Income,1000.00\r\n"
                                                       "Rent,Expense,1500.00\r\n"
                                                       "Net Loss,,500.00");
    }

    void eachPageExportsWhatItShows()
    {
        QFETCH(QString, page);
        QFETCH(QString, title);
        QFETCH(QByteArray, csv);
        const qint64 company = m_session->companyId();
        m_rows->addPayment(company, m_rows->addClient(company, "Asha"), 1000.0, "Cash", kToday);
        m_rows->addExpense(company, m_rows->addCategory(company, "Rent"), 1500.0, kToday, "December");

        ui::Navigator navigator;
        reports::ReportPage* report = makeReportPage(page, m_session->scope());
        navigator.push(report);
        navigator.resize(1200, 680);
        navigator.show();
        QTRY_VERIFY(!report->isLoading());
        report->exportButton()->click();
        auto* chooser = test::openedDialog<QDialog>(report);
        QVERIFY(chooser);
        QVERIFY(hasLabelText(chooser, "Export " + title));
        chooser->findChild<QPushButton*>("csvOption")->click();
        auto* picker = test::openedDialog<QFileDialog>(report);
        QVERIFY(picker);
        const QString path = picker->selectedFiles().value(0);
        // A copy of the title is changed, because replace works in place. "Payment Mode Report"
        // becomes Payment_Mode_Report_20261214, the date being the fixed today.
        QCOMPARE(QFileInfo(path).completeBaseName(), QString(title).replace(' ', '_') + "_20261214");
        // QFileDialog makes done protected, so the call goes through the base class, where it is
        // public; being virtual, it still runs the file dialog's own version.
        static_cast<QDialog*>(picker)->done(QDialog::Accepted);
        QTRY_COMPARE(test::readFile(path), csv);
    }

    // A page whose read fails stops loading and says why, over an empty body.
    void aFailingReadEndsWithTheMessage_data()
    {
        QTest::addColumn<QString>("page");
        // The table to take away. One is enough: profit and loss also reads payments, yet must
        // fail without expenses.
        QTest::addColumn<QString>("table");
        QTest::newRow("daybook") << "daybook"
                                 << "payments";
        QTest::newRow("client outstanding") << "outstanding"
                                            << "invoices";
        QTest::newRow("payment modes") << "payment modes"
                                       << "payments";
        QTest::newRow("profit and loss") << "profit and loss"
                                         << "expenses";
    }

    void aFailingReadEndsWithTheMessage()
    {
        QFETCH(QString, page);
        QFETCH(QString, table);
        // Dropped before the page is built, so that its first read fails.
        await(m_fixture->database().execute("DROP TABLE " + table));
        ui::Navigator navigator;
        reports::ReportPage* report = makeReportPage(page, m_session->scope());
        navigator.push(report);
        navigator.show();
        QTRY_VERIFY(!report->isLoading());
        QVERIFY(test::lastMessage(report).startsWith("red: Could not load the report: "));
        // Naming the table shows that the cause of the failure reaches the user; if the check
        // fails, the whole message is printed.
        QVERIFY2(test::lastMessage(report).contains(table), qPrintable(test::lastMessage(report)));
    }

private:
    std::unique_ptr<test::DatabaseFixture> m_fixture;
    std::unique_ptr<test::CompanySession> m_session;
    std::unique_ptr<test::ReportRows> m_rows;
};

LARKMEND_TEST_MAIN(ReportScreensTest)
#include "tst_report_screens.moc"
