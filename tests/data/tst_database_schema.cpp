/*
 * Pins down what a newly created database file looks like and how its rows depend on one another.
 * One golden list supplies the expected order, the expected shapes and the tables counted after a
 * deletion, so a schema change has to be entered there. A list of inserts then gives each table a
 * single row with id 1, which lets a test delete a row and read from counts of 0 or 1 which
 * foreign keys acted. Tests take their file from an environment made anew for each run, and close
 * the database before reading the version stored in the file.
 */
#include "await.h"
#include "schema_description.h"
#include "test_environment.h"
#include "test_registry.h"

#include "data/database_schema.h"
#include "platform/sqlite/database.h"
#include "platform/sqlite/database_error.h"

#include <QtTest>

using namespace larkmend;
using namespace larkmend::sqlite;
using larkmend::test::await;

namespace {

// The tables of a new file in creation order, each as SQLite reports it back.
const std::pair<const char*, const char*> kGoldenTables[] = {
    {"companies", "id INTEGER pk; name TEXT notnull; username TEXT notnull; password TEXT notnull; "
                  "is_default INTEGER default 0; created_at TEXT notnull; country TEXT default 'India'; "
                  "address TEXT default ''; email TEXT default ''; mobile TEXT default ''; state TEXT default ''; "
                  "gstin TEXT default ''; upi_id TEXT default ''; website TEXT default ''; "
                  "logo_base64 TEXT default ''; signature_base64 TEXT default ''; job_id_style TEXT default ''; "
                  "job_id_start INTEGER default 1; billing_id_style TEXT default ''; "
                  "billing_id_start INTEGER default 1; google_review_link TEXT default ''; "
                  "terms_inward TEXT default ''; terms_outward TEXT default ''; terms_payment TEXT default ''; "
                  "terms_bill TEXT default ''; unique(name)"},
    {"clients", "id INTEGER pk; company_id INTEGER notnull; type TEXT notnull; name TEXT notnull; "
                "address TEXT notnull; state TEXT notnull; email TEXT notnull; mobile TEXT notnull; "
                "gstin TEXT notnull; dob TEXT notnull; opening_balance REAL notnull; source TEXT notnull; "
                "is_deleted INTEGER default 0; created_at TEXT notnull; fk company_id -> companies(id) CASCADE"},
    {"equipments", "id INTEGER pk; company_id INTEGER notnull; name TEXT notnull; is_deleted INTEGER default 0; "
                   "fk company_id -> companies(id) CASCADE"},
    {"problems", "id INTEGER pk; company_id INTEGER notnull; name TEXT notnull; is_deleted INTEGER default 0; "
                 "fk company_id -> companies(id) CASCADE"},
    {"categories", "id INTEGER pk; company_id INTEGER notnull; name TEXT notnull; is_deleted INTEGER default 0; "
                   "fk company_id -> companies(id) CASCADE"},
    {"locations", "id INTEGER pk; company_id INTEGER notnull; name TEXT notnull; is_deleted INTEGER default 0; "
                  "fk company_id -> companies(id) CASCADE"},
    {"products", "id INTEGER pk; company_id INTEGER notnull; category_id INTEGER; location_id INTEGER; "
                 "name TEXT notnull; description TEXT default ''; price REAL notnull default 0.0; "
                 "hsn_code TEXT notnull default ''; min_qty_alert INTEGER default 0; "
                 "fk category_id -> categories(id) SET NULL; fk company_id -> companies(id) CASCADE; "
                 "fk location_id -> locations(id) SET NULL"},
    {"purchases", "id INTEGER pk; company_id INTEGER notnull; product_id INTEGER notnull; quantity INTEGER notnull; "
                  "unit_price REAL notnull; gst_percentage REAL default 0.0; consumed_input_gst REAL default 0.0; "
                  "date TEXT notnull; seller_name TEXT default ''; invoice_no TEXT default ''; "
                  "serial_no TEXT default ''; is_deleted INTEGER default 0; "
                  "fk company_id -> companies(id) CASCADE; fk product_id -> products(id) CASCADE"},
    {"invoices", "id INTEGER pk; company_id INTEGER notnull; client_id INTEGER notnull; invoice_number TEXT notnull; "
                 "total_amount REAL notnull; paid_amount REAL notnull default 0.0; date TEXT notnull; job_id TEXT; "
                 "inward_id INTEGER; is_deleted INTEGER default 0; is_draft INTEGER default 0; "
                 "discount_percentage REAL default 0.0; tax_percentage REAL default 0.0; "
                 "delivery_charge REAL default 0.0; "
                 "fk client_id -> clients(id) CASCADE; fk company_id -> companies(id) CASCADE"},
    {"invoice_items", "id INTEGER pk; invoice_id INTEGER notnull; product_id INTEGER notnull; "
                      "quantity INTEGER notnull; unit_price REAL notnull; gst_percentage REAL default 0.0; "
                      "consumed_input_gst REAL default 0.0; serial_no TEXT default ''; "
                      "fk invoice_id -> invoices(id) CASCADE; fk product_id -> products(id) CASCADE"},
    {"quotations", "id INTEGER pk; company_id INTEGER notnull; client_id INTEGER notnull; "
                   "quotation_number TEXT notnull; total_amount REAL notnull; date TEXT notnull; "
                   "is_deleted INTEGER default 0; is_billed INTEGER default 0; discount_percentage REAL default 0.0; "
                   "tax_percentage REAL default 0.0; delivery_charge REAL default 0.0; "
                   "fk client_id -> clients(id) CASCADE; fk company_id -> companies(id) CASCADE"},
    {"quotation_items", "id INTEGER pk; quotation_id INTEGER notnull; product_id INTEGER notnull; "
                        "quantity INTEGER notnull; unit_price REAL notnull; gst_percentage REAL default 0.0; "
                        "consumed_input_gst REAL default 0.0; serial_no TEXT default ''; "
                        "fk product_id -> products(id) CASCADE; fk quotation_id -> quotations(id) CASCADE"},
    {"inward_entries",
     "id INTEGER pk; company_id INTEGER notnull; client_id INTEGER notnull; job_id TEXT notnull; "
     "equipment TEXT notnull; product_name_model TEXT notnull; serial_no_imei TEXT notnull; "
     "received_on TEXT notnull; part_no TEXT notnull; problems TEXT notnull; problem_description TEXT "
     "notnull; "
     "remarks TEXT notnull; receiving_components TEXT notnull; status TEXT notnull; created_at TEXT notnull; "
     "job_status TEXT default ''; job_status_date TEXT default ''; engg_returned_on TEXT default ''; "
     "amount_by_engg REAL default 0.0; outwarded_on TEXT default ''; final_bill_amount REAL default 0.0; "
     "action_taken TEXT default ''; is_outwarded INTEGER default 0; delivery_status TEXT default ''; "
     "person_name_to_deliver TEXT default ''; courier_name TEXT default ''; courier_docket_no TEXT default "
     "''; "
     "is_return_case INTEGER default 0; parts_consumed TEXT default ''; estimate_details TEXT default ''; "
     "images TEXT default ''; assigned_to INTEGER; "
     "fk client_id -> clients(id) CASCADE; fk company_id -> companies(id) CASCADE"},
    {"payments", "id INTEGER pk; company_id INTEGER notnull; client_id INTEGER notnull; amount REAL notnull; "
                 "payment_mode TEXT notnull; date TEXT notnull; remarks TEXT default ''; type TEXT notnull; "
                 "created_at TEXT notnull; "
                 "fk client_id -> clients(id) CASCADE; fk company_id -> companies(id) CASCADE"},
    {"payment_adjustments", "id INTEGER pk; payment_id INTEGER notnull; invoice_id INTEGER notnull; "
                            "amount_adjusted REAL notnull; "
                            "fk invoice_id -> invoices(id) CASCADE; fk payment_id -> payments(id) CASCADE"},
    {"expense_categories",
     "id INTEGER pk; company_id INTEGER notnull; name TEXT notnull; fk company_id -> companies(id) CASCADE"},
    {"expenses", "id INTEGER pk; company_id INTEGER notnull; category_id INTEGER notnull; amount REAL notnull; "
                 "date TEXT notnull; remarks TEXT default ''; created_at TEXT notnull; "
                 "fk category_id -> expense_categories(id) CASCADE; fk company_id -> companies(id) CASCADE"},
    {"users", "id INTEGER pk; company_id INTEGER notnull; full_name TEXT notnull; mobile TEXT notnull; "
              "email TEXT notnull; username TEXT notnull; password TEXT notnull; role TEXT notnull; "
              "permissions TEXT notnull; created_at TEXT notnull; fk company_id -> companies(id) CASCADE; "
              "unique(company_id, username)"},
    {"activity_logs", "id INTEGER pk; company_id INTEGER notnull; username TEXT notnull; action_type TEXT notnull; "
                      "details TEXT notnull; timestamp TEXT notnull; fk company_id -> companies(id) CASCADE"},
    {"vendors", "id INTEGER pk; company_id INTEGER notnull; name TEXT notnull; mobile TEXT default ''; "
                "email TEXT default ''; gstin TEXT default ''; address TEXT default ''; state TEXT default ''; "
                "opening_balance REAL notnull default 0.0; created_at TEXT notnull; is_deleted INTEGER default 0; "
                "fk company_id -> companies(id) CASCADE"},
    {"sales_allocations", "id INTEGER pk; invoice_id INTEGER notnull; product_id INTEGER notnull; "
                          "purchase_id INTEGER notnull; qty_allocated INTEGER notnull; created_at TEXT notnull; "
                          "fk invoice_id -> invoices(id) CASCADE; fk product_id -> products(id) CASCADE; "
                          "fk purchase_id -> purchases(id) CASCADE"},
    {"sales_returns", "id INTEGER pk; company_id INTEGER notnull; client_id INTEGER notnull; invoice_id INTEGER; "
                      "return_date TEXT notnull; total_refund REAL notnull; remarks TEXT default ''; "
                      "fk client_id -> clients(id) CASCADE; fk company_id -> companies(id) CASCADE"},
    {"sales_return_items", "id INTEGER pk; sales_return_id INTEGER notnull; product_id INTEGER notnull; "
                           "quantity INTEGER notnull; refund_amount REAL notnull; "
                           "gst_deducted REAL notnull default 0.0; fk product_id -> products(id) CASCADE; "
                           "fk sales_return_id -> sales_returns(id) CASCADE"},
    {"purchase_returns", "id INTEGER pk; company_id INTEGER notnull; vendor_id INTEGER notnull; "
                         "purchase_id INTEGER; return_date TEXT notnull; total_refund REAL notnull; "
                         "remarks TEXT default ''; fk company_id -> companies(id) CASCADE"},
    {"purchase_return_items", "id INTEGER pk; purchase_return_id INTEGER notnull; product_id INTEGER notnull; "
                              "quantity INTEGER notnull; refund_amount REAL notnull; "
                              "gst_reversed REAL notnull default 0.0; fk product_id -> products(id) CASCADE; "
                              "fk purchase_return_id -> purchase_returns(id) CASCADE"},
};

// Keeps the order of the golden list, so a comparison with this result also checks the order of
// creation. A caller that only cares about which tables exist has to sort both sides first.
QStringList goldenTableNames()
{
    QStringList names;
    for (const auto& [name, description] : kGoldenTables)
        names.append(QLatin1String(name));
    return names;
}

// One row in every table, pointing at the one row of each parent; the references without a foreign key point
// at rows too.
const char* const kOneRowEach[] = {
    "INSERT INTO companies (name, username, password, created_at) VALUES ('Acme', 'owner', 'h', 't')",
    "INSERT INTO clients (company_id, type, name, address, state, email, mobile, gstin, dob, "
    "opening_balance, "
    "source, created_at) VALUES (1, 'Dealer', 'Ravi', '', 'Kerala', '', '', '', '', 0.0, 'Google', 't')",
    "INSERT INTO equipments (company_id, name) VALUES (1, 'Laptop')",
    "INSERT INTO problems (company_id, name) VALUES (1, 'No power')",
    "INSERT INTO categories (company_id, name) VALUES (1, 'Spares')",
    "INSERT INTO locations (company_id, name) VALUES (1, 'Shelf A')",
    "INSERT INTO products (company_id, category_id, location_id, name) VALUES (1, 1, 1, 'Battery')",
    "INSERT INTO purchases (company_id, product_id, quantity, unit_price, date) VALUES (1, 1, 5, 100.0, 'd')",
    "INSERT INTO inward_entries (company_id, client_id, job_id, equipment, product_name_model, "
    "serial_no_imei, "
    "received_on, part_no, problems, problem_description, remarks, receiving_components, status, created_at, "
    "assigned_to) VALUES (1, 1, 'J-1', 'Laptop', 'X | 1', '', 'd', '', '[]', '', '', '{}', 'Received', 't', "
    "1)",
    "INSERT INTO invoices (company_id, client_id, invoice_number, total_amount, date, inward_id) "
    "VALUES (1, 1, 'INV-1', 150.0, 'd', 1)",
    "INSERT INTO invoice_items (invoice_id, product_id, quantity, unit_price) VALUES (1, 1, 1, 150.0)",
    "INSERT INTO quotations (company_id, client_id, quotation_number, total_amount, date) "
    "VALUES (1, 1, 'QTN-1', 150.0, 'd')",
    "INSERT INTO quotation_items (quotation_id, product_id, quantity, unit_price) VALUES (1, 1, 1, 150.0)",
    "INSERT INTO payments (company_id, client_id, amount, payment_mode, date, type, created_at) "
    "VALUES (1, 1, 150.0, 'Cash', 'd', 'Bill Adjustment', 't')",
    "INSERT INTO payment_adjustments (payment_id, invoice_id, amount_adjusted) VALUES (1, 1, 150.0)",
    "INSERT INTO expense_categories (company_id, name) VALUES (1, 'Rent')",
    "INSERT INTO expenses (company_id, category_id, amount, date, created_at) VALUES (1, 1, 900.0, 'd', 't')",
    "INSERT INTO users (company_id, full_name, mobile, email, username, password, role, permissions, "
    "created_at) "
    "VALUES (1, 'Tech', '', '', 'tech', 'h', 'Technician', '[]', 't')",
    "INSERT INTO activity_logs (company_id, username, action_type, details, timestamp) "
    "VALUES (1, 'owner', 'LOGIN', '', 't')",
    "INSERT INTO vendors (company_id, name, created_at) VALUES (1, 'Supplier', 't')",
    "INSERT INTO sales_allocations (invoice_id, product_id, purchase_id, qty_allocated, created_at) "
    "VALUES (1, 1, 1, 1, 't')",
    "INSERT INTO sales_returns (company_id, client_id, invoice_id, return_date, total_refund) "
    "VALUES (1, 1, 1, 'd', 150.0)",
    "INSERT INTO sales_return_items (sales_return_id, product_id, quantity, refund_amount) "
    "VALUES (1, 1, 1, 150.0)",
    "INSERT INTO purchase_returns (company_id, vendor_id, purchase_id, return_date, total_refund) "
    "VALUES (1, 1, 1, 'd', 100.0)",
    "INSERT INTO purchase_return_items (purchase_return_id, product_id, quantity, refund_amount) "
    "VALUES (1, 1, 1, 100.0)",
};

// Expects the full schema without rows. The inserts write the literal 1 into their references,
// which fits only if each parent received id 1; on a database filled before, the first insert
// would already break the unique company name.
void insertOneRowEach(const Database& db)
{
    // The statements run in list order because a parent must exist before a child names it through
    // a foreign key. inward_entries.assigned_to names user 1 ahead of the users insert and still
    // passes, since that column has no foreign key.
    await(db.run([](Executor& e) {
        for (const char* insert : kOneRowEach)
            e.execute(QLatin1String(insert));
    }));
}

int rowCount(const Database& db, const QString& table)
{
    // SQLite cannot bind a table name as a parameter, so it goes into the text directly; the
    // caller passes names from the golden list. A COUNT query yields one row even for an empty
    // table, so first() has a row to return.
    return await(db.rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(table))).first().value("n").toInt();
}

} // namespace

class DatabaseSchemaTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this before each data row too. Rows of a data-driven test share one file name,
    // such as cascade.db, and rely on the new environment for a file without rows: inserting the
    // company 'Acme' twice would violate unique(name).
    void init() { m_env = std::make_unique<test::TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    void newFileGetsEveryTableInOrder()
    {
        const QString path = m_env->filePath("new.db");
        Database db = test::openWithAppSchema(path);
        // AUTOINCREMENT makes SQLite create sqlite_sequence as well, and that name is not in the
        // golden list, so this passes only if tableNames leaves it out.
        QCOMPARE(test::tableNames(db), goldenTableNames());

        // Every table counts its ids with AUTOINCREMENT, so each one shows in SQLite's bookkeeping table.
        insertOneRowEach(db);
        // SQLite adds a table to sqlite_sequence at its first insert, not when the table is
        // created, so without the rows above this list would stay empty. A table declared without
        // AUTOINCREMENT would be missing from it even with its row.
        QStringList counted;
        for (const Row& row : await(db.rawQuery("SELECT name FROM sqlite_sequence")))
            counted.append(row.value("name").toString());
        // The bookkeeping rows need not come in creation order: inward_entries gets its row before
        // invoices, while the golden list has it after quotation_items. Sorting both lists leaves
        // only the question of which tables are present.
        counted.sort();
        QStringList expected = goldenTableNames();
        expected.sort();
        QCOMPARE(counted, expected);
        // Closing comes first because storedVersion is given the path, not this connection, and
        // the check is about what the file itself holds.
        await(db.close());
        QCOMPARE(test::storedVersion(path), data::kDatabaseVersion);
    }

    void tableShape_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("golden");
        // The tag, the table to look up and the expected text come from the same pair, so a table
        // added to the golden list is tested with no change here, and a failure carries the
        // table's name.
        for (const auto& [name, description] : kGoldenTables)
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(description);
    }

    void tableShape()
    {
        QFETCH(QString, table);
        QFETCH(QString, golden);
        Database db = test::openWithAppSchema(m_env->filePath("shape.db"));
        // The description puts columns first in table order, then foreign keys sorted by their
        // column name, then unique constraints. products has company_id before category_id, yet
        // its keys read category_id, company_id, location_id; golden text for a new table has to
        // follow the same order.
        QCOMPARE(test::describeTable(db, table).join(QStringLiteral("; ")), golden);
        await(db.close());
    }

    // Each row gives one DELETE, the tables it must leave empty, and values that must be found in
    // tables that keep their row. The deletes need no WHERE, as there is one row per table to hit.
    void deletionsFollowTheForeignKeys_data()
    {
        QTest::addColumn<QString>("deletion");
        QTest::addColumn<QStringList>("emptied");
        // "table.column" -> what the table's one remaining row holds there afterwards.
        QTest::addColumn<QVariantMap>("values");
        // Each table other than companies has a cascading key that leads to a company, directly or
        // through a parent such as invoices, so this one delete empties them all and leaves no
        // value to look at.
        QTest::newRow("company") << "DELETE FROM companies" << goldenTableNames() << QVariantMap{};
        // The cascade goes two levels deep: the client takes its invoices, and these take
        // invoice_items, payment_adjustments and sales_allocations. Products, purchases and
        // vendors keep their rows because they belong to the company, not to a client.
        QTest::newRow("client") << "DELETE FROM clients" << QStringList{"clients",           "invoices",
                                                                        "invoice_items",     "quotations",
                                                                        "quotation_items",   "inward_entries",
                                                                        "payments",          "payment_adjustments",
                                                                        "sales_allocations", "sales_returns",
                                                                        "sales_return_items"}
                                << QVariantMap{};
        // Purchases go with the product, but invoices, quotations, sales_returns and
        // purchase_returns keep their rows and lose only the item rows that name the product.
        QTest::newRow("product")
            << "DELETE FROM products"
            << QStringList{"products",          "purchases",          "invoice_items",        "quotation_items",
                           "sales_allocations", "sales_return_items", "purchase_return_items"}
            << QVariantMap{};
        // sales_returns.invoice_id has no foreign key, so the return outlives its invoice and
        // still holds the id 1 of a row that is gone. Code that follows this column must expect to
        // find nothing.
        QTest::newRow("invoice") << "DELETE FROM invoices"
                                 << QStringList{"invoices", "invoice_items", "payment_adjustments", "sales_allocations"}
                                 << QVariantMap{{"sales_returns.invoice_id", 1}};
        // Allocations hang on the purchase through a cascading key. purchase_returns.purchase_id
        // has none, so that row stays with its 1, as do its items, which hang on the return.
        QTest::newRow("purchase") << "DELETE FROM purchases" << QStringList{"purchases", "sales_allocations"}
                                  << QVariantMap{{"purchase_returns.purchase_id", 1}};
        // At this level the expenses vanish along with their category. The refusal to delete a
        // category in use comes from ExpenseRepository, not from the schema.
        QTest::newRow("expense category")
            << "DELETE FROM expense_categories" << QStringList{"expense_categories", "expenses"} << QVariantMap{};
        // The invalid QVariant stands for NULL: SET NULL clears the reference to the deleted
        // category and keeps the product. The second value shows that the reference to the
        // location is left alone.
        QTest::newRow("category") << "DELETE FROM categories" << QStringList{"categories"}
                                  << QVariantMap{{"products.category_id", QVariant()}, {"products.location_id", 1}};
        QTest::newRow("location") << "DELETE FROM locations" << QStringList{"locations"}
                                  << QVariantMap{{"products.location_id", QVariant()}, {"products.category_id", 1}};
        // invoices.inward_id has no foreign key, so removing the repair job neither removes the
        // invoice nor clears the number it holds. The assigned_to column in the next case behaves
        // the same way.
        QTest::newRow("repair job") << "DELETE FROM inward_entries" << QStringList{"inward_entries"}
                                    << QVariantMap{{"invoices.inward_id", 1}};
        QTest::newRow("user") << "DELETE FROM users" << QStringList{"users"}
                              << QVariantMap{{"inward_entries.assigned_to", 1}};
        // vendor_id is NOT NULL but is not a foreign key, so a return can name a vendor that no
        // longer exists. Purchases store the seller as plain text and are untouched.
        QTest::newRow("vendor") << "DELETE FROM vendors" << QStringList{"vendors"}
                                << QVariantMap{{"purchase_returns.vendor_id", 1}};
    }

    void deletionsFollowTheForeignKeys()
    {
        QFETCH(QString, deletion);
        QFETCH(QStringList, emptied);
        QFETCH(QVariantMap, values);
        Database db = test::openWithAppSchema(m_env->filePath("cascade.db"));
        insertOneRowEach(db);
        await(db.execute(deletion));

        // Tables outside the list are checked too, so a cascade that reaches too far fails just
        // like one that is missing. In the purchase case, purchases and sales_allocations must
        // count 0 and the other 23 tables 1.
        for (const QString& table : goldenTableNames())
            QVERIFY2(rowCount(db, table) == (emptied.contains(table) ? 0 : 1), qPrintable(table));
        for (const auto& [place, expected] : values.asKeyValueRange()) {
            const QStringList tableAndColumn = place.split('.');
            // first() needs a row, which the loop above has assured for a table not listed as
            // emptied, because a failed QVERIFY2 leaves the test before this point. A table must
            // therefore not appear both in emptied and in values.
            const Row row = await(db.query(tableAndColumn[0], {.columns = {tableAndColumn[1]}})).first();
            QCOMPARE(row.value(tableAndColumn[1]), expected);
        }
        await(db.close());
    }

    // A create that fails must leave neither tables nor a version behind, or a later open would
    // meet a half-built schema. vendors is the twentieth table in creation order, so nineteen come
    // before it, and the checks at the end show that none of those stayed.
    void failingCreateLeavesTheFileAsItWas()
    {
        // A table that is there already in a file of version 0 stops the create half-way.
        const QString path = m_env->filePath("stray.db");
        Database plain = await(Database::open(path));
        await(plain.execute("CREATE TABLE vendors (id INTEGER PRIMARY KEY)"));
        await(plain.close());

        // The exception is the expected result. An open that succeeds reaches QFAIL, which ends
        // the test, and an exception of another type is not caught here and fails it as well.
        try {
            test::openWithAppSchema(path);
            QFAIL("the open should fail");
        } catch (const DatabaseError& error) {
            QVERIFY2(error.message().contains("table vendors already exists"), qPrintable(error.message()));
        }
        QCOMPARE(test::storedVersion(path), 0);
        // Again opened without the schema, since openWithAppSchema would run into the same failure
        // and give no tables to list.
        plain = await(Database::open(path));
        QCOMPARE(test::tableNames(plain), QStringList{"vendors"});
        await(plain.close());
    }

private:
    std::unique_ptr<test::TestEnvironment> m_env;
};

LARKMEND_TEST_GUILESS_MAIN(DatabaseSchemaTest)
#include "tst_database_schema.moc"
