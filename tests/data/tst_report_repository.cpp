/*
 * Runs reads of the report repository against rows the test has just inserted into a database that
 * holds two companies. A test fills the tables through ReportRows on m_db, then builds a
 * ReportRepository, which is handed no database, and waits on its reads with await. Outside the
 * date test, rows of m_other are planted with texts or amounts that would show at once if a read
 * left out its company. Results are compared as whole lists or by position, so the order a read
 * gives is checked along with its content.
 */
#include "test_registry.h"

#include "await.h"
#include "report_rows.h"
#include "two_company_fixture.h"

#include "data/report_repository.h"

#include <QtTest>

using namespace larkmend;
using larkmend::test::await;

// Sizes are compared exactly, and the date test inserts its payment, expense and job again for
// every data row, so each run needs a company with none left over from the last one.
class ReportRepositoryTest : public test::TwoCompanyTest {
    Q_OBJECT

private slots:
    // Every read of a range takes a stored date on the day its text begins with.
    void aDateCountsOnItsDay_data()
    {
        // The date is the text as stored; first and last both belong to the range.
        QTest::addColumn<QString>("date");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<bool>("counted");
        const QDate dec1(2026, 12, 1);
        const QDate dec14(2026, 12, 14);
        QTest::newRow("the day") << "2026-12-14" << dec14 << dec14 << true;
        // As plain text, "2026-12-14T18:30:00.000" sorts after "2026-12-14", so comparing the
        // whole text with the last day would lose this row.
        QTest::newRow("the day with a time") << "2026-12-14T18:30:00.000" << dec14 << dec14 << true;
        QTest::newRow("the end day with a time") << "2026-12-14T23:59:59.999" << dec1 << dec14 << true;
        QTest::newRow("a day inside with a time") << "2026-12-13T10:00:00" << dec1 << dec14 << true;
        QTest::newRow("the first day") << "2026-12-01" << dec1 << dec14 << true;
        QTest::newRow("the day before") << "2026-11-30T23:59:59.999" << dec1 << dec14 << false;
        QTest::newRow("the day after") << "2026-12-15" << dec1 << dec14 << false;
        // The day after this range is 2027-01-01, so an upper bound worked out from the last day
        // has to carry over both month and year.
        QTest::newRow("the last day of the year")
            << "2026-12-31T20:00:00" << QDate(2026, 12, 31) << QDate(2026, 12, 31) << true;
        // A reader would take this as 14 December, inside the range, but the text does not begin
        // with an ISO day and so counts nowhere.
        QTest::newRow("no date") << "14/12/2026" << dec1 << dec14 << false;
    }

    void aDateCountsOnItsDay()
    {
        QFETCH(QString, date);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(bool, counted);
        const test::ReportRows rows{m_db};
        const qint64 client = rows.addClient(m_company, "Asha");
        rows.addPayment(m_company, client, 500.0, "Cash", date);
        rows.addExpense(m_company, rows.addCategory(m_company, "Rent"), 120.5, date);
        // The part is not billable and the job is still expected in partsConsumedJson, so that
        // flag does not keep a job out.
        rows.addJob(m_company, client, date, R"([{"part":"Screen","qty":1,"price":450.0,"isBillable":false}])");

        const data::ReportRepository repository;
        // One stored row gives one line in the plain reads and one group in the totals. Outside
        // the range the totals are empty too, not a line of zero.
        const int expected = counted ? 1 : 0;
        QCOMPARE(await(repository.paymentsWithClient(m_company, first, last)).size(), expected);
        QCOMPARE(await(repository.expensesWithCategory(m_company, first, last)).size(), expected);
        QCOMPARE(await(repository.paymentTotalsByMode(m_company, first, last)).size(), expected);
        QCOMPARE(await(repository.expenseTotalsByCategory(m_company, first, last)).size(), expected);
        QCOMPARE(await(repository.partsConsumedJson(m_company, first, last)).size(), expected);
    }

    void paymentsWithTheirClients()
    {
        const test::ReportRows rows{m_db};
        const qint64 asha = rows.addClient(m_company, "Asha");
        // The last argument makes Ravi a deleted client. His payment must still be listed under
        // his name, with clientLive false.
        const qint64 gone = rows.addClient(m_company, "Ravi", true);
        const qint64 other = rows.addClient(m_other, "Verma");
        rows.addPayment(m_company, asha, 100.0, "Cash", "2026-12-13", "2026-12-13T09:00:00.000");
        // This payment and the next share a date, so only the recorded time, 09:00 against 11:00,
        // decides that Ravi's comes first.
        rows.addPayment(m_company, asha, 200.0, "UPI", "2026-12-14", "2026-12-14T09:00:00.000");
        rows.addPayment(m_company, gone, 300.0, "Card", "2026-12-14", "2026-12-14T11:00:00.000");
        rows.addPayment(m_other, other, 999.0, "Cash", "2026-12-14");

        const QList<data::PaymentWithClient> payments =
            await(data::ReportRepository().paymentsWithClient(m_company, QDate(2026, 12, 1), QDate(2026, 12, 31)));
        QStringList read;
        for (const data::PaymentWithClient& p : payments)
            read << QStringLiteral("%1 %2 %3 %4")
                        .arg(p.payment.amount)
                        .arg(p.payment.paymentMode, p.clientName.value_or("-"), p.clientLive ? "live" : "gone");
        // Latest date first, then latest recorded first.
        QCOMPARE(read, (QStringList{"300 Card Ravi gone", "200 UPI Asha live", "100 Cash Asha live"}));
    }

    void expensesWithTheirCategories()
    {
        const test::ReportRows rows{m_db};
        const qint64 rent = rows.addCategory(m_company, "Rent");
        const qint64 removed = rows.addCategory(m_company, "Tea");
        rows.addExpense(m_company, rent, 120.5, "2026-12-14", "December");
        rows.addExpense(m_company, removed, 79.5, "2026-12-13");
        rows.addExpense(m_other, rows.addCategory(m_other, "Rent"), 999.0, "2026-12-14");
        // A category row gone from under its expenses (a database from elsewhere; the application refuses it).
        await(m_db.execute("PRAGMA foreign_keys = OFF"));
        // SQLite does not recheck stored rows when enforcement comes back on, so the Tea expense
        // keeps an id that matches no category.
        await(m_db.remove("expense_categories", "id = ?", {removed}));
        await(m_db.execute("PRAGMA foreign_keys = ON"));

        const data::ReportRepository repository;
        const QList<data::ExpenseWithCategory> expenses =
            await(repository.expensesWithCategory(m_company, QDate(2026, 12, 1), QDate(2026, 12, 31)));
        QCOMPARE(expenses.size(), 2);
        QCOMPARE(expenses.at(0).categoryName, QString("Rent"));
        QCOMPARE(expenses.at(0).remarks, QString("December"));
        QCOMPARE(expenses.at(0).amount, 120.5);
        // The expense stays in the list without a name; a join that demanded a category would drop
        // it.
        QCOMPARE(expenses.at(1).categoryName, std::nullopt);

        const QList<data::CategoryTotal> totals =
            await(repository.expenseTotalsByCategory(m_company, QDate(2026, 12, 1), QDate(2026, 12, 31)));
        QCOMPARE(totals.size(), 2);
        // The orphaned 79.5 forms a line of its own ahead of Rent, so the totals still add up to
        // all 200 spent.
        QCOMPARE(totals.at(0).categoryName, std::nullopt);
        QCOMPARE(totals.at(0).total, 79.5);
        QCOMPARE(totals.at(1).categoryName, QString("Rent"));
        QCOMPARE(totals.at(1).total, 120.5);
    }

    void paymentsSummedPerModeText()
    {
        const test::ReportRows rows{m_db};
        const qint64 asha = rows.addClient(m_company, "Asha");
        rows.addPayment(m_company, asha, 100.0, "Cash", "2026-12-13");
        rows.addPayment(m_company, asha, 50.25, "Cash", "2026-12-14");
        // A split payment is grouped by its whole text: its 750 makes a separate line, and the 250
        // named inside it is not added to Cash.
        rows.addPayment(m_company, asha, 750.0, "UPI (₹500.0), Cash (₹250.0)", "2026-12-14");
        rows.addPayment(m_company, asha, 10.0, "cash", "2026-12-14");
        rows.addPayment(m_other, rows.addClient(m_other, "Verma"), 999.0, "Cash", "2026-12-14");

        QStringList read;
        for (const data::ModeTotal& line :
             await(data::ReportRepository().paymentTotalsByMode(m_company, QDate(2026, 12, 1), QDate(2026, 12, 31))))
            read << line.paymentMode.value_or("-") + '=' + QString::number(line.total);
        // Cash is 100 + 50.25. The small-letter "cash" is a different text, and it comes last
        // because capitals sort first when compared by character code.
        QCOMPARE(read, (QStringList{"Cash=150.25", "UPI (₹500.0), Cash (₹250.0)=750", "cash=10"}));
    }

    void partsTextsOfTheRangesJobs()
    {
        const test::ReportRows rows{m_db};
        const qint64 asha = rows.addClient(m_company, "Asha");
        rows.addJob(m_company, asha, "2026-12-14T10:00:00.000", "[1]");
        rows.addJob(m_company, asha, "2026-12-14T11:00:00.000", "");
        rows.addJob(m_other, rows.addClient(m_other, "Verma"), "2026-12-14T10:00:00.000", "[2]");
        // The job with an empty parts text is left out instead of giving an empty entry, and "[1]"
        // comes back just as it was stored.
        QCOMPARE(await(data::ReportRepository().partsConsumedJson(m_company, QDate(2026, 12, 14), QDate(2026, 12, 14))),
                 QStringList{"[1]"});
    }

    // What a client owes counts its live, final bills only, and only live clients are listed.
    void clientsThatOwe()
    {
        const test::ReportRows rows{m_db};
        const qint64 owes = rows.addClient(m_company, "Asha");
        rows.addInvoice(m_company, owes, 1000.0, 400.0);
        const qint64 twoBills = rows.addClient(m_company, "Bala");
        // Bala's live bills give 500 + 250 = 750 invoiced and 0 + 50 paid, so 700 is pending;
        // counting the deleted 900 would make it 1600.
        rows.addInvoice(m_company, twoBills, 500.0, 0.0);
        rows.addInvoice(m_company, twoBills, 250.0, 50.0);
        rows.addInvoice(m_company, twoBills, 900.0, 0.0, true); // a deleted bill is owed no more
        rows.addInvoice(m_company, rows.addClient(m_company, "Deleted bill only"), 500.0, 0.0, true);
        rows.addInvoice(m_company, rows.addClient(m_company, "Draft only"), 500.0, 0.0, false, true);
        rows.addClient(m_company, "Opening balance only");
        // Nothing pending keeps a client off the list: here 300.1 - 300.1 is 0, and the overpaid
        // client below stands at -50.
        rows.addInvoice(m_company, rows.addClient(m_company, "Paid in full"), 300.1, 300.1);
        rows.addInvoice(m_company, rows.addClient(m_company, "Overpaid"), 300.0, 350.0);
        rows.addInvoice(m_company, rows.addClient(m_company, "Deleted client", true), 700.0, 0.0);
        rows.addInvoice(m_other, rows.addClient(m_other, "Verma"), 5000.0, 0.0);
        // Without a WHERE clause this reaches every client. If the opening balance counted, Asha
        // would owe 1600 instead of 600 and the client with no bills would be listed.
        await(m_db.rawUpdate("UPDATE clients SET opening_balance = 1000"));

        const QList<data::ClientOutstandingRow> owing =
            await(data::ReportRepository().clientOutstandingRows(m_company));
        QCOMPARE(owing.size(), 2);
        // The larger debt comes first: 700 ahead of 600, although Asha was stored earlier and
        // precedes Bala by name.
        QCOMPARE(owing.at(0).clientId, twoBills);
        QCOMPARE(owing.at(0).clientName, QString("Bala"));
        QCOMPARE(owing.at(0).totalInvoiced, 750.0);
        QCOMPARE(owing.at(0).totalPaid, 50.0);
        QCOMPARE(owing.at(0).pendingAmount, 700.0);
        QCOMPARE(owing.at(1).clientId, owes);
        // The expected number is 98 followed by the client's id padded to eight digits, so id 7
        // gives 9800000007.
        QCOMPARE(owing.at(1).mobileNo, QStringLiteral("98%1").arg(owes, 8, 10, QLatin1Char('0')));
        QCOMPARE(owing.at(1).pendingAmount, 600.0);
    }
};

LARKMEND_TEST_GUILESS_MAIN(ReportRepositoryTest)
#include "tst_report_repository.moc"
