/*
 * Checks that the lists of bills, payments and jobs find the same rows with and without their
 * in-memory search index, and that an index is built, kept current and dropped when it should be.
 * The core is compareWithLike, which sets the repositories' counts, pages and sums against
 * reference LIKE statements written out here. Other helpers look into the attached "search"
 * database to tell which indexes exist and which are complete and current. Builds run in the
 * background, so a test starts them by a search or by startBuilds and then polls until the
 * expected state is reached.
 */
#include "await.h"
#include "record_keys.h"
#include "stored_rows.h"
#include "test_registry.h"
#include "two_company_fixture.h"

#include "data/business_data_state.h"
#include "data/business_repository.h"
#include "data/inward_entry_repository.h"
#include "data/payment_repository.h"
#include "data/search_index.h"

#include <QtTest>

#include <sqlite3.h>

using namespace larkmend;
using larkmend::test::await;

namespace {

// The day has two digits, so these texts sort as the dates do, and `n` has to be a day of March, 1
// to 31.
QString at(int n)
{
    return QStringLiteral("2026-03-%1T10:00:00.000").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

// The three long lists search through the in-memory index for texts of 3 characters or more once it is built in
// idle time, which the first search of a list starts for that list alone. Whatever the form, a search lists
// exactly what the LIKE conditions select, in the same order, and follows every write.
class SearchIndexTest : public test::TwoCompanyTest {
    Q_OBJECT

private slots:
    void init()
    {
        TwoCompanyTest::init();
        const qint64 asha = test::addClient(m_db, m_company, "Asha Sharma");
        // The quotes in the name let a search contain the character that could break a quoted
        // query text.
        const qint64 ravi = test::addClient(m_db, m_company, "Ravi \"RK\" Kumar");
        const qint64 foreign = test::addClient(m_db, m_other, "Meera Sharma");
        // Fourteen rows are more than a page of ten, so the page comparisons also show which rows
        // are cut off.
        for (int n = 1; n <= 14; ++n) {
            // Numbers 3, 6, 9 and 12 go to Ravi, the other ten to Asha.
            const qint64 client = n % 3 == 0 ? ravi : asha;
            addBill(m_company, client, QStringLiteral("INV-%1").arg(n), n);
            addPayment(m_company, client, n % 2 ? "Cash" : "UPI", n);
            addJob(m_company, client, QStringLiteral("JOB-%1").arg(n), n % 4 ? "Laptop" : "Printer", n);
        }
        // Drafts and deleted bills are never listed, whatever they hold.
        addBill(m_company, asha, "DRAFT-1", 15, true);
        // The flag is set by a direct statement before any index exists, so a build has to leave
        // the bill out by itself.
        await(m_db.execute("UPDATE invoices SET is_deleted = 1 WHERE invoice_number = 'INV-4'"));
        // The other company's rows repeat the surname, numbers and words of the first, so a search
        // that ignored the company would find too many.
        addBill(m_other, foreign, "INV-1", 1);
        addPayment(m_other, foreign, "Cash", 1);
        addJob(m_other, foreign, "JOB-1", "Laptop", 1);
    }

    void findsWhatLikeFinds_data()
    {
        QTest::addColumn<QString>("text");
        // "Ashar" is in no name, though each of its three-letter pieces, ash, sha and har, occurs
        // in "Asha Sharma". An index that checked the pieces without their order would find it
        // wrongly. "a%a" would match "Asha" if the percent sign acted as a wildcard, but taken
        // literally it matches nothing.
        for (const char* text : {"sharma", "SHARMA", "INV-1", "INV-4", "DRAFT", "JOB-1", "cash", "Laptop", "\"RK\"",
                                 "k\" K", "Ashar", "Sh", "a%a", "%", "_", "nobody", "Advance"})
            QTest::newRow(text) << QString::fromLatin1(text);
    }

    void findsWhatLikeFinds()
    {
        QFETCH(QString, text);
        compareWithLike(text); // the LIKE form, the index not built yet
        // Waits until all three indexes are current, so the second comparison of a text long
        // enough goes through them.
        buildIndexes();
        compareWithLike(text);
    }

    void openingACompanyBuildsNoIndex()
    {
        data::BusinessDataState state;
        state.setCurrentCompany(m_company);
        // Loading goes on in the background, so the check below means something only once it has
        // ended.
        QTRY_VERIFY(!state.isLoading());
        QCOMPARE(indexTables(), QStringList());
    }

    void aSearchBuildsTheIndexOfItsListAlone_data()
    {
        // A list is named by the table of its index, the name countFound and indexTables use as
        // well.
        QTest::addColumn<QString>("list");
        QTest::newRow("bills") << "bill_terms";
        QTest::newRow("payments") << "payment_terms";
        QTest::newRow("jobs") << "job_terms";
    }

    void aSearchBuildsTheIndexOfItsListAlone()
    {
        QFETCH(QString, list);
        QVERIFY(await(countFound(list, "Sharma")) > 0);
        // The search answers before its index is ready, so the finished build has to be waited
        // for.
        QTRY_COMPARE(currentIndexes(), 1);
        // Half-built indexes are listed too, so this also rules out that a build of another list
        // has begun.
        QCOMPARE(indexTables(), QStringList{list});
        // A text too short for the index, or one LIKE reads as a pattern, starts no build.
        for (const QString& table :
             {QStringLiteral("bill_terms"), QStringLiteral("payment_terms"), QStringLiteral("job_terms")}) {
            QVERIFY(await(countFound(table, "Sh")) > 0);
            // The result is not checked, since the text taken literally matches nothing here. The
            // call is made for the build it must not start.
            await(countFound(table, "a%a"));
        }
        // There is no event to wait for when nothing should happen, so a build started by mistake
        // gets 50 ms to show itself.
        QTest::qWait(50);
        QCOMPARE(indexTables(), QStringList{list});
        // This comes last because it searches all three lists and so starts the builds whose
        // absence was just checked.
        compareWithLike("Sharma"); // through the index for this list, LIKE for the others
    }

    // Another PC's write leaves every index out of date: the next build drops those of the other lists, triggers
    // and all, their memory is given back, and the connection's own writes go on.
    void anOutOfDateIndexIsDroppedByTheNextBuild()
    {
        buildIndexes();
        const qint64 pagesOfThree = searchPages();
        writeAsAnotherConnection("UPDATE invoices SET invoice_number = 'BILL-77' WHERE invoice_number = 'INV-7'");
        // The indexes are still there and complete, but the data version they were built at no
        // longer matches, so none counts as current.
        QCOMPARE(currentIndexes(), 0);
        // The answer has to be right without a current index: JOB-1 and JOB-10 to JOB-14 make six.
        // The same search starts the build that replaces this list's index and drops the other
        // two.
        QCOMPARE(await(countFound("job_terms", "JOB-1")), 6);
        QTRY_COMPARE(currentIndexes(), 1);
        QCOMPARE(indexTables(), QStringList{"job_terms"});
        QVERIFY2(searchPages() < pagesOfThree, "the dropped indexes' pages are given back");
        // A trigger left behind would write into a table that is gone, and each later write to its
        // list would fail.
        QCOMPARE(await(m_db.rawQuery("SELECT name FROM sqlite_temp_master WHERE type = 'trigger' AND "
                                     "name NOT LIKE 'search_job_terms_%'"))
                     .size(),
                 0);
        // One row is written to each list, so a leftover trigger on any of them would raise an
        // error here.
        const qint64 late = test::addClient(m_db, m_company, "Late Sharma");
        addBill(m_company, late, "INV-99", 20);
        addPayment(m_company, late, "Cheque", 20);
        addJob(m_company, late, "JOB-99", "Tablet", 20);
        compareWithLike("Late Sharma");
        compareWithLike("BILL-77");
    }

    // The build goes in steps: a read asked for meanwhile waits for one step, not for the whole build.
    void readsAreServedWhileTheIndexesAreBuilt()
    {
        // The builds are asked for but not awaited, so they are still under way when the next line
        // reads.
        startBuilds();
        // The read comes between two steps: it finds the build unfinished.
        QVERIFY(currentIndexes() < 3);
        QTRY_COMPARE(currentIndexes(), 3);
    }

    // Rows written while the build goes on reach the index once, whether their place was filled already or not.
    void writesDuringTheBuildReachTheIndex()
    {
        startBuilds();
        const qint64 late = test::addClient(m_db, m_company, "Late Sharma");
        addBill(m_company, late, "INV-99", 20);
        addPayment(m_company, late, "Cheque", 20);
        // Bill 2 is near the start of its table and job 14 at the end of its own, so the build may
        // have passed one and not yet reached the other when they change.
        await(m_db.execute("UPDATE invoices SET invoice_number = 'BILL-2' WHERE invoice_number = 'INV-2'"));
        await(m_db.execute("UPDATE inward_entries SET equipment = 'Scanner' WHERE job_id = 'JOB-14'"));
        QTRY_COMPARE(currentIndexes(), 3);
        // The replaced number INV-2 is searched as well, to show that the old text has left the
        // index.
        for (const char* text : {"Late Sharma", "INV-99", "BILL-2", "INV-2", "Scanner", "Sharma"})
            compareWithLike(text);
    }

    void followsWrites()
    {
        buildIndexes();
        compareWithLike("Sharma");
        const qint64 late = test::addClient(m_db, m_company, "Late Sharma");
        addBill(m_company, late, "INV-99", 20);
        addPayment(m_company, late, "Cheque", 20);
        addJob(m_company, late, "JOB-99", "Tablet", 20);
        compareWithLike("Late Sharma");
        // No bill, payment or job is written here, yet the searchable text of Asha's rows in all
        // three lists changes with the client's name.
        await(m_db.execute("UPDATE clients SET name = 'Asha Verma' WHERE name = 'Asha Sharma'"));
        compareWithLike("Sharma");
        compareWithLike("Asha Verma");
        await(m_db.execute("DELETE FROM inward_entries WHERE job_id = 'JOB-99'"));
        // The bill's row stays in its table and merely gets a flag, so the index has to treat this
        // update as a removal. Of the three late rows the payment is then the one still found.
        await(m_db.execute("UPDATE invoices SET is_deleted = 1 WHERE invoice_number = 'INV-99'"));
        compareWithLike("Late Sharma");

        // Another connection's write shows at the next search.
        writeAsAnotherConnection("UPDATE invoices SET invoice_number = 'BILL-77' WHERE invoice_number = 'INV-7'");
        QCOMPARE(currentIndexes(), 0);
        compareWithLike("BILL-77"); // through LIKE, and the index is built again
        // An absolute number is checked once, because the comparison would also pass if both sides
        // found nothing.
        QCOMPARE(await(data::BusinessRepository().countInvoices(m_company, "BILL-77")), 1);
        // The comparison above searched each list with a text long enough for the index, which
        // started all three builds again.
        QTRY_COMPARE(currentIndexes(), 3);
        compareWithLike("BILL-77");
    }

private:
    // How many of the three indexes are complete and current, read in one job of the worker.
    int currentIndexes()
    {
        return await(m_db.run([](sqlite::Executor& e) {
            // The database is attached only when a build first needs it, and naming its tables
            // before that would be an error.
            if (e.rawQuery("SELECT 1 FROM pragma_database_list WHERE name = 'search'").isEmpty())
                return 0;
            // SQLite changes this number when another connection commits to the file, but not for
            // this connection's own writes. An index whose stored version equals it has therefore
            // missed no foreign write.
            const qint64 version = e.rawQuery("PRAGMA main.data_version").first().values().first().toLongLong();
            return e.rawQuery("SELECT COUNT(*) FROM search.state WHERE complete = 1 AND data_version = ?", {version})
                .first()
                .values()
                .first()
                .toInt();
        }));
    }

    // The lists that hold an index, complete or not, by their tables in "search".
    QStringList indexTables()
    {
        return await(m_db.run([](sqlite::Executor& e) {
            QStringList tables;
            if (e.rawQuery("SELECT 1 FROM pragma_database_list WHERE name = 'search'").isEmpty())
                return tables;
            // A virtual table keeps its data in ordinary helper tables of the same database.
            // Filtering by the creating statement leaves one name per index.
            for (const sqlite::Row& row : e.rawQuery("SELECT name FROM search.sqlite_master WHERE type = 'table' "
                                                     "AND sql LIKE 'CREATE VIRTUAL TABLE%' ORDER BY name"))
                tables << row.values().first().toString();
            return tables;
        }));
    }

    // The pages the in-memory database holds.
    qint64 searchPages()
    {
        // The page count includes free pages, so dropping tables does not lower it; it falls only
        // when the freed pages are given back.
        return await(m_db.rawQuery("PRAGMA search.page_count")).first().values().first().toLongLong();
    }

    void startBuilds()
    {
        for (const char* list : {"bill_terms", "payment_terms", "job_terms"})
            data::buildSearchIndexInIdleTime(m_db, list);
    }

    // Polls up to Qt Test's default time limit and fails the test if an index is still missing or
    // out of date by then.
    void buildIndexes()
    {
        startBuilds();
        QTRY_COMPARE(currentIndexes(), 3);
    }

    // How many rows a search of the list whose index is `list` finds, as its screen counts them.
    QCoro::Task<qint64> countFound(const QString& list, const QString& text)
    {
        if (list == "bill_terms")
            return data::BusinessRepository().countInvoices(m_company, text);
        if (list == "payment_terms")
            return data::PaymentRepository().countPayments(m_company, text);
        return data::InwardEntryRepository().countInwardEntries(m_company, text);
    }

    // Stands in for a second PC. The raw connection does not have the triggers of the first, which
    // are temporary and belong to that connection, so the indexes can learn of the write through
    // the data version alone.
    void writeAsAnotherConnection(const char* sql)
    {
        // The path is asked of SQLite itself, so the test database has to be a file; one in memory
        // has no path to open.
        const QString path = await(m_db.rawQuery("SELECT file FROM pragma_database_list WHERE name = 'main'"))
                                 .first()
                                 .value("file")
                                 .toString();
        sqlite3* other = nullptr;
        // Without the create flag a wrong path fails here, where otherwise a new empty database
        // would be made.
        QCOMPARE(sqlite3_open_v2(path.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        // No transaction is opened, so the write is committed when this call returns.
        QCOMPARE(sqlite3_exec(other, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
    }

    void compareWithLike(const QString& text)
    {
        // What LIKE finds for the text taken literally.
        QString literal = text;
        // Backslashes are doubled first; done last, this would also double those just added. The
        // text a%a becomes a\%a, and the pattern %a\%a%.
        literal.replace('\\', "\\\\").replace('%', "\\%").replace('_', "\\_");
        const QString pattern = '%' + literal + '%';
        const data::BusinessRepository bills;
        // The left join keeps bills without a client, which can still match by number or job id.
        QCOMPARE(await(bills.countInvoices(m_company, text)),
                 count("SELECT COUNT(*) AS n FROM invoices i LEFT JOIN clients c ON i.client_id = c.id "
                       "WHERE i.company_id = ? AND i.is_deleted = 0 AND i.is_draft = 0 "
                       "AND (i.invoice_number LIKE ? OR c.name LIKE ? OR i.job_id LIKE ?)",
                       {m_company, pattern, pattern, pattern}));
        // The page is compared in order, so a different sort or a wrong cut at ten rows fails even
        // where the counts agree.
        QCOMPARE(test::keysOf(await(bills.listInvoicesPage(m_company, 0, text)), &data::Invoice::invoiceNumber),
                 column("SELECT i.invoice_number FROM invoices i LEFT JOIN clients c ON i.client_id = c.id "
                        "WHERE i.company_id = ? AND i.is_deleted = 0 AND i.is_draft = 0 "
                        "AND (i.invoice_number LIKE ? OR c.name LIKE ? OR i.job_id LIKE ?) "
                        "ORDER BY i.date DESC, i.id DESC LIMIT 10",
                        {m_company, pattern, pattern, pattern}));
        // The list's cards sum what its count counts.
        const data::InvoiceSummary summary = await(bills.summarizeInvoices(m_company, text));
        // COALESCE turns the NULL that SUM gives for no rows into 0, so texts that find nothing
        // can be compared as well.
        const sqlite::Row sums =
            await(m_db.rawQuery(
                      escaping("SELECT COALESCE(SUM(i.total_amount), 0) AS billed, COALESCE(SUM(i.paid_amount), 0) "
                               "AS paid FROM invoices i LEFT JOIN clients c ON i.client_id = c.id "
                               "WHERE i.company_id = ? AND i.is_deleted = 0 AND i.is_draft = 0 "
                               "AND (i.invoice_number LIKE ? OR c.name LIKE ? OR i.job_id LIKE ?)"),
                      {m_company, pattern, pattern, pattern}))
                .first();
        QCOMPARE(summary.billed, sums.value("billed").toDouble());
        QCOMPARE(summary.paid, sums.value("paid").toDouble());

        const data::PaymentRepository payments;
        QCOMPARE(await(payments.countPayments(m_company, text)),
                 count("SELECT COUNT(*) AS n FROM payments p LEFT JOIN clients c ON p.client_id = c.id "
                       "WHERE p.company_id = ? AND (c.name LIKE ? OR p.payment_mode LIKE ? OR p.type LIKE ?)",
                       {m_company, pattern, pattern, pattern}));
        // Remarks identify a payment here, since addPayment writes a different one for each day.
        QCOMPARE(test::keysOf(await(payments.listPaymentsPage(m_company, 0, text)), &data::Payment::remarks),
                 column("SELECT p.remarks FROM payments p LEFT JOIN clients c ON p.client_id = c.id "
                        "WHERE p.company_id = ? AND (c.name LIKE ? OR p.payment_mode LIKE ? OR p.type LIKE ?) "
                        "ORDER BY p.created_at DESC LIMIT 10",
                        {m_company, pattern, pattern, pattern}));

        const data::InwardEntryRepository jobs;
        // Shared by the count and the page, so both are held to the same four fields. It ends in a
        // space because the order clause is appended directly.
        const QString jobSearch = "WHERE i.company_id = ? AND (i.job_id LIKE ? OR i.serial_no_imei LIKE ? OR "
                                  "c.name LIKE ? OR i.equipment LIKE ?) ";
        QCOMPARE(
            await(jobs.countInwardEntries(m_company, text)),
            count("SELECT COUNT(*) AS n FROM inward_entries i LEFT JOIN clients c ON i.client_id = c.id " + jobSearch,
                  {m_company, pattern, pattern, pattern, pattern}));
        QCOMPARE(test::keysOf(await(jobs.listInwardEntriesPage(m_company, 0, text)), &data::InwardEntry::jobId),
                 column("SELECT i.job_id FROM inward_entries i LEFT JOIN clients c ON i.client_id = c.id " + jobSearch +
                            "ORDER BY i.created_at DESC LIMIT 10",
                        {m_company, pattern, pattern, pattern, pattern}));
    }

    // The reference statements take their pattern with "\\" as the escape character.
    static QString escaping(QString sql) { return sql.replace("LIKE ?", "LIKE ? ESCAPE '\\'"); }

    // The statement has to name its result `n`, as the value is read by that name.
    qint64 count(const QString& sql, const QVariantList& args)
    {
        return await(m_db.rawQuery(escaping(sql), args)).first().value("n").toLongLong();
    }

    // Takes the first value of each row, so the statement should select a single column.
    QStringList column(const QString& sql, const QVariantList& args)
    {
        QStringList values;
        for (const sqlite::Row& row : await(m_db.rawQuery(escaping(sql), args)))
            values << row.values().first().toString();
        return values;
    }

    // The day sets both the date and the amounts, so bills of different days differ in sort order
    // and in sum.
    void addBill(qint64 company, qint64 client, const QString& number, int day, bool draft = false)
    {
        data::Invoice invoice;
        invoice.companyId = company;
        invoice.clientId = client;
        invoice.invoiceNumber = number;
        // Multiples of 100.25 and 40.5 are exact in binary, so the sums compared later do not
        // depend on the order of adding. Paid amounts cycle: day 3 gives 0, day 4 gives 40.5 and
        // day 5 gives 81.
        invoice.totalAmount = 100.25 * day;
        invoice.paidAmount = 40.5 * (day % 3);
        invoice.date = *data::parseDateTimeText(at(day));
        invoice.isDraft = draft;
        // One bill carries a job id, so a search for JOB-1 finds it by that field, while its
        // number and client do not contain the text.
        if (day == 5)
            invoice.jobId = QStringLiteral("JOB-1");
        await(data::BusinessRepository().insertInvoice(invoice, {}));
    }

    void addPayment(qint64 company, qint64 client, const QString& mode, int day)
    {
        data::Payment payment;
        payment.companyId = company;
        payment.clientId = client;
        payment.amount = 10.0 * day;
        payment.paymentMode = mode;
        payment.type = QStringLiteral("Advance");
        // The date alone is the first ten characters, as in 2026-03-05. The full time goes into
        // createdAt, by which the list is sorted.
        payment.date = at(day).left(10);
        payment.remarks = QStringLiteral("P%1").arg(day);
        payment.createdAt = at(day);
        await(data::PaymentRepository().insertPaymentWithAdjustments(payment, {}));
    }

    void addJob(qint64 company, qint64 client, const QString& jobId, const QString& equipment, int day)
    {
        data::InwardEntry job;
        job.companyId = company;
        job.clientId = client;
        job.jobId = jobId;
        job.equipment = equipment;
        // Dereferenced unchecked, which holds as long as the day makes a valid date.
        job.createdAt = *data::parseDateTimeText(at(day));
        await(data::InwardEntryRepository().insertInwardEntry(job));
    }
};

LARKMEND_TEST_GUILESS_MAIN(SearchIndexTest)
#include "tst_search_index.moc"
