/*
 * Guards the database's indexes in two ways: that SQLite's planner picks the intended one for each
 * listed query, and that opening a database file brings its set of indexes up to date. A new
 * fixture before each data row supplies an open database in m_db. The plan test asks SQLite how it
 * would run a query and searches the answer for text; the reopening test drops and replaces
 * indexes, sets the file's version, then closes and opens the database through AppDatabase. Both
 * depend on the exact index names, so renaming an index means changing the names here as well.
 */
#include "await.h"
#include "database_fixture.h"
#include "test_registry.h"

#include "data/app_database.h"
#include "data/database_schema.h"

#include <QtTest>

using namespace larkmend;
using larkmend::test::await;

namespace {

// Must stay in byte order, because it is compared as a list with names sorted by SQLite: the
// underscore sorts before "s", so idx_invoice_items comes before idx_invoices. The reopening test
// also drops each name listed, so an entry that doesn't exist makes it fail.
const QStringList kIndexes{"idx_activity_logs_company_time",
                           "idx_clients_company",
                           "idx_expenses_company_date",
                           "idx_invoice_items_invoice",
                           "idx_invoice_items_product",
                           "idx_invoice_items_serial_sightings",
                           "idx_invoices_company_amounts",
                           "idx_invoices_company_client",
                           "idx_invoices_company_date",
                           "idx_invoices_company_number",
                           "idx_inward_entries_company_created",
                           "idx_inward_entries_company_job",
                           "idx_inward_entries_serial_sightings",
                           "idx_inward_entries_unbilled",
                           "idx_payments_company_created",
                           "idx_payments_company_date",
                           "idx_purchase_return_items_product",
                           "idx_purchases_date",
                           "idx_purchases_product",
                           "idx_purchases_serial_sightings",
                           "idx_quotations_company_date",
                           "idx_sales_return_items_product"};

// Returns the names in the order kIndexes uses. An underscore is a wildcard in LIKE, so it is
// escaped to match itself. The prefix leaves out the indexes SQLite makes by itself for UNIQUE and
// PRIMARY KEY, whose names begin with sqlite_.
QStringList listIndexes(const sqlite::Database& db)
{
    QStringList names;
    for (const sqlite::Row& row :
         await(db.rawQuery("SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx\\_%' ESCAPE '\\' "
                           "ORDER BY name")))
        names << row.value("name").toString();
    return names;
}

// Indexes are added and removed while a file is being opened, so a test that changed them has to
// go through a full close and open. The handle returned must replace the one held from before the
// close.
QCoro::Task<sqlite::Database> reopen()
{
    data::AppDatabase& database = data::AppDatabase::instance();
    co_await database.closeAndEncryptDatabase();
    co_return co_await database.getDatabase();
}

} // namespace

class DatabaseIndexesTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each data row as well, so indexes dropped or a version set by one row never
    // reach another.
    void init()
    {
        m_fixture = std::make_unique<test::DatabaseFixture>();
        m_db = m_fixture->database();
    }

    void cleanup() { m_fixture.reset(); }

    // The first page of each long list is read in order from its index, not by sorting the company's rows.
    void firstPagesReadTheirIndex_data()
    {
        QTest::addColumn<QString>("page");
        // Text to find in a step of the plan, not always a bare name. A row that needs more says
        // so: "COVERING INDEX" demands that the table itself isn't read, and SEARCH or SCAN with
        // an alias also fixes how the table is entered.
        QTest::addColumn<QString>("index");
        // An index can supply the ORDER BY only if equality terms fix the columns before the
        // sorted ones. Then the LIMIT ends the read after ten matching rows, however many bills
        // the company has.
        QTest::newRow("bills") << "SELECT * FROM invoices WHERE company_id = 1 AND is_deleted = 0 AND is_draft = 0 "
                                  "ORDER BY date DESC, id DESC LIMIT 10"
                               << "idx_invoices_company_date";
        QTest::newRow("quotations")
            << "SELECT * FROM quotations WHERE company_id = 1 AND is_deleted = 0 ORDER BY date DESC, id DESC LIMIT 10"
            << "idx_quotations_company_date";
        // A pattern that starts with % can't be looked up in an index, so the text is tested row
        // by row while the bills are read in date order. This needs invoices as the outer loop,
        // with the client looked up for each bill.
        QTest::newRow("searched bills")
            << "SELECT i.* FROM invoices i LEFT JOIN clients c ON i.client_id = c.id WHERE i.company_id = 1 AND "
               "i.is_deleted = 0 AND i.is_draft = 0 AND (i.invoice_number LIKE '%a%' OR c.name LIKE '%a%' OR "
               "i.job_id LIKE '%a%') ORDER BY i.date DESC, i.id DESC LIMIT 10"
            << "idx_invoices_company_date";
        // The bills a return may be made against: one client's, not the company's.
        QTest::newRow("a client's bills")
            << "SELECT * FROM invoices WHERE company_id = 1 AND is_deleted = 0 AND is_draft = 0 AND client_id = 2 "
               "ORDER BY date DESC, id DESC"
            << "idx_invoices_company_client";
        // The unary plus keeps SQLite from using a term to choose an index. Without it the deleted
        // and draft flags could draw the planner to another index of invoices, and the bill number
        // would be tested row by row.
        QTest::newRow("a bill number taken")
            << "SELECT 1 FROM invoices WHERE company_id = 1 AND invoice_number = 'INV-1' AND +is_deleted = 0 "
               "AND +is_draft = 0 AND id != 2 LIMIT 1"
            << "idx_invoices_company_number";
        // The bill list's cards: the sums of every bill, from the index alone.
        QTest::newRow("bill sums") << "SELECT SUM(i.total_amount), SUM(i.paid_amount) FROM invoices i "
                                      "WHERE i.company_id = 1 AND i.is_deleted = 0 AND i.is_draft = 0"
                                   << "COVERING INDEX idx_invoices_company_amounts";
        // The stock of one product after a write names it.
        QTest::newRow("sold of one product")
            << "SELECT SUM(ii.quantity) as total FROM invoice_items ii JOIN invoices i ON i.id = ii.invoice_id "
               "WHERE i.company_id = 1 AND ii.product_id = 1 AND i.is_deleted = 0 AND i.is_draft = 0"
            << "idx_invoice_items_product";
        // The stock of every product: the bills that count come from the index alone.
        QTest::newRow("sold of every product")
            << "SELECT product_id, quantity FROM invoice_items NOT INDEXED WHERE invoice_id IN (SELECT id FROM "
               "invoices WHERE company_id = 1 AND is_deleted = 0 AND is_draft = 0)"
            << "COVERING INDEX idx_invoices_company_date";
        // The item rows of a month's bills, for the GST reports.
        QTest::newRow("items of a range of bills")
            << "SELECT ii.* FROM invoices i JOIN invoice_items ii ON ii.invoice_id = i.id WHERE i.company_id = 1 "
               "AND i.is_deleted = 0 AND i.is_draft = 0 AND i.date >= '2025-03-01' AND i.date < '2025-04-01' "
               "AND substr(i.date, 1, 10) BETWEEN '2025-03-01' AND '2025-03-31' ORDER BY i.date DESC, i.id DESC, ii.id"
            << "idx_invoice_items_invoice";
        // A sum needs no order, so here the index is wanted for finding one product's rows without
        // reading all the company's purchases.
        QTest::newRow("bought of one product")
            << "SELECT SUM(quantity) as total FROM purchases WHERE company_id = 1 AND product_id = 1 AND is_deleted = 0"
            << "idx_purchases_product";
        // There is no LIMIT, so every purchase is read; the index still spares sorting them all
        // before the first row can be returned.
        QTest::newRow("purchases")
            << "SELECT * FROM purchases WHERE company_id = 1 AND is_deleted = 0 ORDER BY date DESC, id DESC"
            << "idx_purchases_date";
        QTest::newRow("payments") << "SELECT * FROM payments WHERE company_id = 1 ORDER BY created_at DESC LIMIT 10"
                                  << "idx_payments_company_created";
        QTest::newRow("repair jobs")
            << "SELECT * FROM inward_entries WHERE company_id = 1 ORDER BY created_at DESC LIMIT 10"
            << "idx_inward_entries_company_created";
        // The jobs a bill may still link, without stepping through the billed ones.
        QTest::newRow("unbilled jobs") << "SELECT * FROM inward_entries WHERE company_id = 1 AND lower(status) <> "
                                          "'billed' ORDER BY created_at DESC"
                                       << "idx_inward_entries_unbilled";
        QTest::newRow("a job by its number")
            << "SELECT * FROM inward_entries WHERE job_id = 'J1' AND company_id = 1 LIMIT 1"
            << "idx_inward_entries_company_job";
        // The client picker's first rows, newest first, without sorting the company's clients.
        QTest::newRow("clients a picker finds")
            << "SELECT id, name, mobile, address FROM clients WHERE company_id = 1 AND is_deleted = 0 AND "
               "(name LIKE '%a%' OR mobile LIKE '%a%' OR address LIKE '%a%') ORDER BY id DESC LIMIT 50"
            << "idx_clients_company";
        // The joined category adds a step of its own to the plan, which is fine: the expected name
        // has to appear in one step, not in all of them.
        QTest::newRow("expenses")
            << "SELECT e.*, c.name as category_name FROM expenses e LEFT JOIN expense_categories c "
               "ON e.category_id = c.id WHERE e.company_id = 1 ORDER BY e.date DESC LIMIT 10"
            << "idx_expenses_company_date";
        // The third page of twenty. SQLite steps over the 40 skipped rows, so the index bounds the
        // work at 60 entries instead of the whole log.
        QTest::newRow("activity log")
            << "SELECT * FROM activity_logs WHERE company_id = 1 ORDER BY timestamp DESC LIMIT 20 OFFSET 40"
            << "idx_activity_logs_company_time";
        // The serial search: each part reads only the rows that carry a serial, the bill items before their bills,
        // and what a sighting shows from the index alone.
        QTest::newRow("serials of purchases")
            << "SELECT pu.date, pu.product_id, pu.seller_name, pu.invoice_no FROM purchases pu "
               "WHERE pu.company_id = 1 AND pu.is_deleted = 0 AND pu.serial_no != '' "
               "AND instr(lower(pu.serial_no), 'ab') > 0"
            << "SEARCH pu USING COVERING INDEX idx_purchases_serial_sightings";
        // In SQLite a CROSS JOIN fixes the loop order, so the items stay outside and the bills are
        // looked up by id. The term serial_no != '' looks redundant beside the instr test but
        // isn't: SQLite uses a partial index only if the query's own conditions imply the index's
        // WHERE clause. The step is a SCAN because no term gives a value to seek in the index.
        QTest::newRow("serials of bill items")
            << "SELECT i.date, ii.product_id FROM invoice_items ii CROSS JOIN invoices i ON i.id = ii.invoice_id "
               "WHERE ii.serial_no != '' AND instr(lower(ii.serial_no), 'ab') > 0 AND i.company_id = 1 "
               "AND i.is_deleted = 0 AND i.is_draft = 0"
            << "SCAN ii USING COVERING INDEX idx_invoice_items_serial_sightings";
        // The company is an equality term, so this part can seek into its index, hence SEARCH
        // where the bill items have SCAN.
        QTest::newRow("serials of repair jobs")
            << "SELECT j.created_at, j.client_id, j.job_id, j.status, j.equipment, j.product_name_model "
               "FROM inward_entries j WHERE j.company_id = 1 AND j.serial_no_imei != '' "
               "AND instr(lower(j.serial_no_imei), 'ab') > 0"
            << "SEARCH j USING COVERING INDEX idx_inward_entries_serial_sightings";
        // Rows that arrive in date order can be summed day by day, so neither GROUP BY nor ORDER
        // BY needs a temporary table. Both ends of the range are included.
        QTest::newRow("income of a range of days")
            << "SELECT date, SUM(amount) as daily_total FROM payments "
               "WHERE company_id = 1 AND date >= '2025-01-01' AND date <= '2025-12-31' GROUP BY date ORDER BY date ASC"
            << "idx_payments_company_date";
    }

    // EXPLAIN QUERY PLAN prepares the query without running it, so the ids and dates written in it
    // need match no rows. Each step of the plan has a detail text, such as one with "USING INDEX
    // idx_invoices_company_date" for the bills.
    void firstPagesReadTheirIndex()
    {
        QFETCH(QString, page);
        QFETCH(QString, index);

        QStringList plan;
        for (const sqlite::Row& step : await(m_db.rawQuery("EXPLAIN QUERY PLAN " + page)))
            plan << step.value("detail").toString();
        // Exactly one step must contain the text. None means that the planner chose another way,
        // and the joined plan is printed to show which.
        QVERIFY2(plan.filter(index).size() == 1, qPrintable(plan.join("; ")));
        // SQLite reports "USE TEMP B-TREE" when it has to sort or group rows itself, which can
        // happen even if the right index was used to find them.
        QVERIFY2(plan.filter("TEMP B-TREE").isEmpty(), qPrintable(plan.join("; ")));
    }

    // A file without them, made before them or elsewhere, gets them at its next open (and loses the indexes they
    // replace); a file of a newer version is opened without changes.
    void theyAreAddedAtTheNextOpen_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QStringList>("expected");
        // The version is already current, so this row shows that missing indexes are added without
        // any version step.
        QTest::newRow("this version") << data::kDatabaseVersion << kIndexes;
        // The three old indexes stay and none of the current ones appear, which shows that the
        // open changed no index.
        QTest::newRow("a newer version") << data::kDatabaseVersion + 1
                                         << QStringList{"idx_invoice_items_serial", "idx_inward_entries_serial",
                                                        "idx_purchases_serial"};
    }

    void theyAreAddedAtTheNextOpen()
    {
        QFETCH(int, version);
        QFETCH(QStringList, expected);

        // Establishes the starting point: a new database has exactly the listed indexes. One
        // missing from kIndexes would survive the drops below and blur the result.
        QCOMPARE(listIndexes(m_db), kIndexes);
        for (const QString& index : kIndexes)
            await(m_db.execute("DROP INDEX " + index));
        // The serial search's first, narrow indexes, as a file of the version before holds them.
        await(m_db.execute("CREATE INDEX idx_purchases_serial ON purchases(company_id, is_deleted, serial_no) "
                           "WHERE serial_no != ''"));
        // Together with the index before and the one after, this leaves three old names in the
        // file. None of them is in kIndexes, so the final listing tells apart what was removed and
        // what was added.
        await(m_db.execute("CREATE INDEX idx_invoice_items_serial ON invoice_items(serial_no) WHERE serial_no != ''"));
        await(m_db.execute("CREATE INDEX idx_inward_entries_serial ON inward_entries(company_id, serial_no_imei) "
                           "WHERE serial_no_imei != ''"));
        await(m_db.execute(QStringLiteral("PRAGMA user_version = %1").arg(version)));

        m_db = await(reopen());
        // For this version the listing goes from the three old names to the 22 current ones; for a
        // newer version it stays at three.
        QCOMPARE(listIndexes(m_db), expected);
    }

private:
    std::unique_ptr<test::DatabaseFixture> m_fixture;
    // Taken from the fixture in init and replaced after a reopen.
    sqlite::Database m_db;
};

LARKMEND_TEST_GUILESS_MAIN(DatabaseIndexesTest)
#include "tst_database_indexes.moc"
