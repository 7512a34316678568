/*
 * Builds database files as earlier schema versions left them, opens them with the application's
 * schema and checks what the upgrade made of them. A single list of changes feeds the file
 * builder, which replays it up to a chosen version and then stamps the file with a version number
 * that may differ on purpose. Upgraded files are compared with a newly created one, or their rows
 * with expected values, and failed upgrades with a snapshot taken beforehand. Files are closed
 * before the application schema opens them, and the raw reads leave that schema out so that
 * looking at a file does not upgrade it.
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

// What the files of each earlier version hold, in the words those versions wrote: a table's first entry
// creates it, a later entry adds its columns. Text defaults are double-quoted, as they were then.
struct Change {
    // The version that brought the change. Entries must stand in ascending order, because makeFile
    // stops at the first one above the version it builds.
    int version;
    const char* table;
    // Table constraints such as FOREIGN KEY and UNIQUE are allowed here only in a table's first
    // entry, since ALTER TABLE ADD COLUMN takes a column definition and nothing else.
    QStringList columns;
};

const QString kId = QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT");
const QString kCompany = QStringLiteral("company_id INTEGER NOT NULL");
// The key fragments stand after all columns of a list, because SQLite accepts table constraints
// only behind the column definitions.
const QString kCompanyKey = QStringLiteral("FOREIGN KEY (company_id) REFERENCES companies (id) ON DELETE CASCADE");
const QString kClientKey = QStringLiteral("FOREIGN KEY (client_id) REFERENCES clients (id) ON DELETE CASCADE");
const QString kProductKey = QStringLiteral("FOREIGN KEY (product_id) REFERENCES products (id) ON DELETE CASCADE");

// The columns shared by equipments, problems and categories as version 2 created them. Their
// is_deleted column is a separate change of version 7 and must stay out of here, or replaying that
// change would add it twice.
QStringList master()
{
    return {kId, kCompany, "name TEXT NOT NULL", kCompanyKey};
}

// Versions 12 and 15 have no entry, so a file of shape 12 has the same tables as one of shape 11,
// and 15 the same as 14. The list ends at 25; what version 26 adds has to come from the upgrade
// under test.
const QList<Change>& history()
{
    // A later entry with NOT NULL needs a default other than NULL, as in "paid_amount REAL NOT
    // NULL DEFAULT 0.0", because SQLite refuses to add such a column without one.
    static const QList<Change> changes = {
        {1,
         "companies",
         {kId, "name TEXT UNIQUE NOT NULL", "username TEXT NOT NULL", "password TEXT NOT NULL",
          "is_default INTEGER DEFAULT 0", "created_at TEXT NOT NULL"}},
        {1,
         "clients",
         {kId, kCompany, "type TEXT NOT NULL", "name TEXT NOT NULL", "address TEXT NOT NULL", "state TEXT NOT NULL",
          "email TEXT NOT NULL", "mobile TEXT NOT NULL", "gstin TEXT NOT NULL", "dob TEXT NOT NULL",
          "opening_balance REAL NOT NULL", "source TEXT NOT NULL", "is_deleted INTEGER DEFAULT 0",
          "created_at TEXT NOT NULL", kCompanyKey}},
        {2,
         "companies",
         {R"(address TEXT DEFAULT "")", R"(email TEXT DEFAULT "")", R"(mobile TEXT DEFAULT "")",
          R"(state TEXT DEFAULT "")", R"(gstin TEXT DEFAULT "")", R"(website TEXT DEFAULT "")",
          R"(logo_base64 TEXT DEFAULT "")", R"(job_id_style TEXT DEFAULT "")", "job_id_start INTEGER DEFAULT 1",
          R"(billing_id_style TEXT DEFAULT "")", "billing_id_start INTEGER DEFAULT 1",
          R"(google_review_link TEXT DEFAULT "")", R"(terms_inward TEXT DEFAULT "")",
          R"(terms_outward TEXT DEFAULT "")", R"(terms_payment TEXT DEFAULT "")", R"(terms_bill TEXT DEFAULT "")"}},
        {2, "equipments", master()},
        {2, "problems", master()},
        {2, "categories", master()},
        {2,
         "products",
         {kId, kCompany, "category_id INTEGER", "name TEXT NOT NULL", R"(description TEXT DEFAULT "")",
          "price REAL NOT NULL DEFAULT 0.0", kCompanyKey,
          "FOREIGN KEY (category_id) REFERENCES categories (id) ON DELETE SET NULL"}},
        {2,
         "purchases",
         {kId, kCompany, "product_id INTEGER NOT NULL", "quantity INTEGER NOT NULL", "unit_price REAL NOT NULL",
          "date TEXT NOT NULL", kCompanyKey, kProductKey}},
        {2,
         "invoices",
         {kId, kCompany, "client_id INTEGER NOT NULL", "invoice_number TEXT NOT NULL", "total_amount REAL NOT NULL",
          "date TEXT NOT NULL", kCompanyKey, kClientKey}},
        {2,
         "invoice_items",
         {kId, "invoice_id INTEGER NOT NULL", "product_id INTEGER NOT NULL", "quantity INTEGER NOT NULL",
          "unit_price REAL NOT NULL", "FOREIGN KEY (invoice_id) REFERENCES invoices (id) ON DELETE CASCADE",
          kProductKey}},
        {3,
         "inward_entries",
         {kId, kCompany, "client_id INTEGER NOT NULL", "job_id TEXT NOT NULL", "equipment TEXT NOT NULL",
          "product_name_model TEXT NOT NULL", "serial_no_imei TEXT NOT NULL", "received_on TEXT NOT NULL",
          "part_no TEXT NOT NULL", "problems TEXT NOT NULL", "problem_description TEXT NOT NULL",
          "remarks TEXT NOT NULL", "receiving_components TEXT NOT NULL", "status TEXT NOT NULL",
          "created_at TEXT NOT NULL", kCompanyKey, kClientKey}},
        {4,
         "inward_entries",
         {R"(job_status TEXT DEFAULT "")", R"(job_status_date TEXT DEFAULT "")", R"(engg_returned_on TEXT DEFAULT "")",
          "amount_by_engg REAL DEFAULT 0.0", R"(outwarded_on TEXT DEFAULT "")", "final_bill_amount REAL DEFAULT 0.0",
          R"(action_taken TEXT DEFAULT "")", "is_outwarded INTEGER DEFAULT 0", R"(delivery_status TEXT DEFAULT "")",
          R"(person_name_to_deliver TEXT DEFAULT "")", R"(courier_name TEXT DEFAULT "")",
          R"(courier_docket_no TEXT DEFAULT "")", "is_return_case INTEGER DEFAULT 0",
          R"(parts_consumed TEXT DEFAULT "")", R"(estimate_details TEXT DEFAULT "")", R"(images TEXT DEFAULT "")"}},
        {5, "invoices", {"paid_amount REAL NOT NULL DEFAULT 0.0"}},
        {5,
         "payments",
         {kId, kCompany, "client_id INTEGER NOT NULL", "amount REAL NOT NULL", "payment_mode TEXT NOT NULL",
          "date TEXT NOT NULL", R"(remarks TEXT DEFAULT "")", "type TEXT NOT NULL", "created_at TEXT NOT NULL",
          kCompanyKey, kClientKey}},
        {5,
         "payment_adjustments",
         {kId, "payment_id INTEGER NOT NULL", "invoice_id INTEGER NOT NULL", "amount_adjusted REAL NOT NULL",
          "FOREIGN KEY (payment_id) REFERENCES payments (id) ON DELETE CASCADE",
          "FOREIGN KEY (invoice_id) REFERENCES invoices (id) ON DELETE CASCADE"}},
        {5, "expense_categories", {kId, kCompany, "name TEXT NOT NULL", kCompanyKey}},
        {5,
         "expenses",
         {kId, kCompany, "category_id INTEGER NOT NULL", "amount REAL NOT NULL", "date TEXT NOT NULL",
          R"(remarks TEXT DEFAULT "")", "created_at TEXT NOT NULL", kCompanyKey,
          "FOREIGN KEY (category_id) REFERENCES expense_categories (id) ON DELETE CASCADE"}},
        {6, "invoices", {"job_id TEXT"}},
        {7, "equipments", {"is_deleted INTEGER DEFAULT 0"}},
        {7, "problems", {"is_deleted INTEGER DEFAULT 0"}},
        {7, "categories", {"is_deleted INTEGER DEFAULT 0"}},
        {8, "products", {"min_qty_alert INTEGER DEFAULT 0"}},
        {9,
         "purchases",
         {R"(seller_name TEXT DEFAULT "")", R"(invoice_no TEXT DEFAULT "")", R"(serial_no TEXT DEFAULT "")"}},
        {10, "invoice_items", {R"(serial_no TEXT DEFAULT "")"}},
        {10,
         "quotations",
         {kId, kCompany, "client_id INTEGER NOT NULL", "quotation_number TEXT NOT NULL", "total_amount REAL NOT NULL",
          "date TEXT NOT NULL", kCompanyKey, kClientKey}},
        {10,
         "quotation_items",
         {kId, "quotation_id INTEGER NOT NULL", "product_id INTEGER NOT NULL", "quantity INTEGER NOT NULL",
          "unit_price REAL NOT NULL", R"(serial_no TEXT DEFAULT "")",
          "FOREIGN KEY (quotation_id) REFERENCES quotations (id) ON DELETE CASCADE", kProductKey}},
        {11, "purchases", {"is_deleted INTEGER DEFAULT 0"}},
        {11,
         "invoices",
         {"is_deleted INTEGER DEFAULT 0", "discount_percentage REAL DEFAULT 0.0", "tax_percentage REAL DEFAULT 0.0",
          "delivery_charge REAL DEFAULT 0.0"}},
        {11,
         "quotations",
         {"is_deleted INTEGER DEFAULT 0", "discount_percentage REAL DEFAULT 0.0", "tax_percentage REAL DEFAULT 0.0",
          "delivery_charge REAL DEFAULT 0.0"}},
        {13,
         "users",
         {kId, kCompany, "full_name TEXT NOT NULL", "mobile TEXT NOT NULL", "email TEXT NOT NULL",
          "username TEXT NOT NULL", "password TEXT NOT NULL", "role TEXT NOT NULL", "permissions TEXT NOT NULL",
          "created_at TEXT NOT NULL", kCompanyKey, "UNIQUE(company_id, username)"}},
        {13,
         "activity_logs",
         {kId, kCompany, "username TEXT NOT NULL", "action_type TEXT NOT NULL", "details TEXT NOT NULL",
          "timestamp TEXT NOT NULL", kCompanyKey}},
        {13, "inward_entries", {"assigned_to INTEGER"}},
        {14, "invoices", {"is_draft INTEGER DEFAULT 0"}},
        {16, "purchases", {"gst_percentage REAL DEFAULT 0.0"}},
        {16, "invoice_items", {"gst_percentage REAL DEFAULT 0.0"}},
        {16, "quotation_items", {"gst_percentage REAL DEFAULT 0.0"}},
        {17, "products", {R"(hsn_code TEXT NOT NULL DEFAULT "")"}},
        {17, "invoice_items", {"consumed_input_gst REAL DEFAULT 0.0"}},
        {18,
         "vendors",
         {kId, kCompany, "name TEXT NOT NULL", R"(mobile TEXT DEFAULT "")", R"(email TEXT DEFAULT "")",
          R"(gstin TEXT DEFAULT "")", R"(address TEXT DEFAULT "")", "opening_balance REAL NOT NULL DEFAULT 0.0",
          "created_at TEXT NOT NULL", "is_deleted INTEGER DEFAULT 0", kCompanyKey}},
        {18,
         "sales_allocations",
         {kId, "invoice_id INTEGER NOT NULL", "product_id INTEGER NOT NULL", "purchase_id INTEGER NOT NULL",
          "qty_allocated INTEGER NOT NULL", "created_at TEXT NOT NULL",
          "FOREIGN KEY (invoice_id) REFERENCES invoices (id) ON DELETE CASCADE", kProductKey,
          "FOREIGN KEY (purchase_id) REFERENCES purchases (id) ON DELETE CASCADE"}},
        {18,
         "sales_returns",
         {kId, kCompany, "client_id INTEGER NOT NULL", "invoice_id INTEGER", "return_date TEXT NOT NULL",
          "total_refund REAL NOT NULL", R"(remarks TEXT DEFAULT "")", kCompanyKey, kClientKey}},
        {18,
         "sales_return_items",
         {kId, "sales_return_id INTEGER NOT NULL", "product_id INTEGER NOT NULL", "quantity INTEGER NOT NULL",
          "refund_amount REAL NOT NULL", "gst_deducted REAL NOT NULL DEFAULT 0.0",
          "FOREIGN KEY (sales_return_id) REFERENCES sales_returns (id) ON DELETE CASCADE", kProductKey}},
        {18,
         "purchase_returns",
         {kId, kCompany, "vendor_id INTEGER NOT NULL", "purchase_id INTEGER", "return_date TEXT NOT NULL",
          "total_refund REAL NOT NULL", R"(remarks TEXT DEFAULT "")", kCompanyKey}},
        {18,
         "purchase_return_items",
         {kId, "purchase_return_id INTEGER NOT NULL", "product_id INTEGER NOT NULL", "quantity INTEGER NOT NULL",
          "refund_amount REAL NOT NULL", "gst_reversed REAL NOT NULL DEFAULT 0.0",
          "FOREIGN KEY (purchase_return_id) REFERENCES purchase_returns (id) ON DELETE CASCADE", kProductKey}},
        {19, "vendors", {R"(state TEXT DEFAULT "")"}},
        {20, "quotations", {"is_billed INTEGER DEFAULT 0"}},
        {21, "companies", {R"(signature_base64 TEXT DEFAULT "")"}},
        {22, "companies", {R"(country TEXT DEFAULT "India")"}},
        {23, "companies", {R"(upi_id TEXT DEFAULT "")"}},
        {24, "locations", {kId, kCompany, "name TEXT NOT NULL", "is_deleted INTEGER DEFAULT 0", kCompanyKey}},
        {24, "products", {"location_id INTEGER REFERENCES locations(id) ON DELETE SET NULL"}},
        {25, "invoices", {"inward_id INTEGER"}},
    };
    return changes;
}

// Every file starts with one company and one client.
const QStringList kFirstRows = {
    "INSERT INTO companies (id, name, username, password, created_at) "
    "VALUES (1, 'Acme', 'owner', 'secret', '2020-01-02T03:04:05.000')",
    "INSERT INTO clients (id, company_id, type, name, address, state, email, mobile, gstin, dob, "
    "opening_balance, source, created_at) VALUES (1, 1, 'Dealer', 'Ravi', 'MG Road', 'Kerala', '', "
    "'9800000000', '', '', 250.0, 'Google', '2020-01-02T03:04:05.000')",
};

// A file holding the tables of `shape` (and `extra` statements after the first rows), stamped `stamped`.
void makeFile(const QString& path, int shape, int stamped, const QStringList& extra = {})
{
    // Shape and stamp are separate so that a file can hold more or less than its version number
    // claims: shape 24 with stamp 23 already has the locations table, while shape 22 with stamp 25
    // lacks it.
    Database db = await(Database::open(path, OpenOptions{.singleInstance = false}));
    await(db.run([=](Executor& e) {
        QStringList created;
        for (const Change& change : history()) {
            // Shape 3 replays everything up to the creation of inward_entries and stops at the
            // first entry of version 4.
            if (change.version > shape)
                break;
            const QString table = QLatin1String(change.table);
            if (created.contains(table)) {
                // SQLite adds one column per statement, so each entry gets its own ALTER TABLE.
                // For example, invoices is created by its version 2 entry and reaches this branch
                // at version 5 for paid_amount.
                for (const QString& column : change.columns)
                    e.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, column));
            } else {
                e.execute(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, change.columns.join(", ")));
                created.append(table);
            }
        }
        // The company comes before the client that refers to it. Both rows name only columns of
        // version 1, so they fit every shape. The extra statements run last and can rely on
        // company 1, client 1 and all tables of the shape, whether they add rows or spoil the
        // tables.
        for (const QString& statement : kFirstRows + extra)
            e.execute(statement);
        e.setUserVersion(stamped);
    }));
    // Closing here leaves a finished file behind, so the next open starts from what is stored and
    // not from this connection.
    await(db.close());
}

// The path must not exist yet: the application schema then creates its tables from nothing, which
// gives the shape every upgrade has to reach.
QMap<QString, QStringList> createdShape(const QString& path)
{
    Database db = test::openWithAppSchema(path);
    const QMap<QString, QStringList> shape = test::describeTablesUnordered(db);
    await(db.close());
    return shape;
}

// The file's tables and rows, read without the application's callbacks.
struct Snapshot {
    int version = 0;
    QMap<QString, QStringList> tables;
    // One entry per table, in the order of the table names, because QMap keeps its keys sorted.
    // Two snapshots of the same file therefore line up.
    QList<Rows> rows;
    // Compares version, tables and rows member by member, so a change in one of them is enough to
    // make two snapshots differ.
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(const QString& path)
{
    Snapshot result{.version = test::storedVersion(path)};
    Database db = await(Database::open(path, OpenOptions{.singleInstance = false}));
    result.tables = test::describeTablesUnordered(db);
    // Ordering by id fixes the row order, and it needs an id column in each listed table. That is
    // why even a table made up for a failure case, such as the one-column inward_entries, has one.
    for (const QString& table : result.tables.keys())
        result.rows.append(await(db.query(table, {.orderBy = "id"})));
    await(db.close());
    return result;
}

bool hasColumn(const Database& db, const QString& table, const QString& column)
{
    return await(db.run([=](Executor& e) {
        return !e.rawQuery(QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE name = ?"), {table, column})
                    .isEmpty();
    }));
}

} // namespace

class DatabaseMigrationsTest : public QObject {
    Q_OBJECT

private slots:
    // A new environment for each test and each data row lets them reuse fixed names such as old.db
    // without finding an earlier file.
    void init() { m_env = std::make_unique<test::TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    void upgradeEndsWithTheCreatedTables_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<int>("stamped");
        QTest::addColumn<QStringList>("extra");
        // These rows are files whose tables match their stamp, one for each version below the
        // current one. For version 12 the file is built from the changes up to 11.
        for (int version = 1; version < data::kDatabaseVersion; ++version)
            QTest::addRow("version %d", version) << version << version << QStringList{};
        // Guarded steps pass over what a file holds already.
        QTest::newRow("version 12 with the draft flag")
            << 12 << 12 << QStringList{"ALTER TABLE invoices ADD COLUMN is_draft INTEGER DEFAULT 0"};
        // The step to 24 finds both the locations table and the location_id column of products in
        // place.
        QTest::newRow("version 23 with locations") << 24 << 23 << QStringList{};
        // The steps from 5 to 25 all run over tables and columns that are there already. The stamp
        // is no lower than 4 because the earlier steps do fail on such leftovers, as the rows of
        // failedUpgradeLeavesTheFileAsItWas show.
        QTest::newRow("version 4 holding everything of 25") << 25 << 4 << QStringList{};
    }

    void upgradeEndsWithTheCreatedTables()
    {
        QFETCH(int, shape);
        QFETCH(int, stamped);
        QFETCH(QStringList, extra);
        const QString path = m_env->filePath("old.db");
        makeFile(path, shape, stamped, extra);

        Database db = test::openWithAppSchema(path);
        const QMap<QString, QStringList> upgraded = test::describeTablesUnordered(db);
        await(db.close());
        const QMap<QString, QStringList> created = createdShape(m_env->filePath("new.db"));
        // Table names are compared first, so a missing or surplus table is reported as such. The
        // loop then compares table by table, which ties a failure to a single table.
        QCOMPARE(upgraded.keys(), created.keys());
        for (const QString& table : created.keys())
            QCOMPARE(upgraded.value(table), created.value(table));
        // The stamp has to move on with the tables, or the next open would start again from the
        // old version.
        QCOMPARE(test::storedVersion(path), data::kDatabaseVersion);
    }

    // Each row inserts data with the columns its version knew and expects two things afterwards:
    // the old values unchanged and the later columns filled. The expected map lists only the
    // columns of interest, and the query must give exactly one row.
    void upgradeKeepsRowsAndFillsNewColumns_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QVariantMap>("expected");
        // No extra rows are needed, since makeFile has already written the company. Country comes
        // with version 22 and its default "India", while the empty texts and the start numbers of
        // 1 come with version 2, upi_id with 23 and signature_base64 with 21.
        QTest::newRow("company of version 1")
            << 1 << QStringList{} << "SELECT * FROM companies"
            << QVariantMap{{"name", "Acme"},        {"username", "owner"}, {"password", "secret"},
                           {"country", "India"},    {"address", ""},       {"job_id_start", 1},
                           {"billing_id_start", 1}, {"upi_id", ""},        {"signature_base64", ""}};
        QTest::newRow("client of version 1")
            << 1 << QStringList{} << "SELECT * FROM clients"
            << QVariantMap{{"name", "Ravi"}, {"opening_balance", 250.0}, {"is_deleted", 0}};
        // The user is made from the company: its name becomes full_name, and its username and
        // password are taken over as they are. Mobile and email are empty because version 1 had no
        // such columns and the step to 2 fills them with empty text.
        QTest::newRow("admin user of version 1")
            << 1 << QStringList{} << "SELECT * FROM users"
            << QVariantMap{{"company_id", 1}, {"full_name", "Acme"},        {"mobile", ""},
                           {"email", ""},     {"username", "owner"},        {"password", "secret"},
                           {"role", "Admin"}, {"permissions", R"(["all"])"}};
        // The JSON text in problems must come through unchanged. The columns of version 4 show
        // their defaults, whereas assigned_to of version 13 has none and so reads as NULL, written
        // here as an empty QVariant.
        QTest::newRow("repair job of version 3")
            << 3
            << QStringList{"INSERT INTO inward_entries (company_id, client_id, job_id, equipment, "
                           "product_name_model, serial_no_imei, received_on, part_no, problems, "
                           "problem_description, remarks, receiving_components, status, created_at) "
                           "VALUES (1, 1, 'JOB-7', 'Laptop', 'X | 1', 'SN1', '2020-01-02', 'P1', "
                           "'[\"No power\"]', 'dead', 'none', '{}', 'Received', 't')"}
            << "SELECT * FROM inward_entries"
            << QVariantMap{{"job_id", "JOB-7"},        {"problems", R"(["No power"])"},
                           {"job_status", ""},         {"amount_by_engg", 0.0},
                           {"is_outwarded", 0},        {"images", ""},
                           {"assigned_to", QVariant()}};
        // At version 9 paid_amount and job_id exist already, so 200.0 and 'JOB-7' must survive and
        // not be reset to defaults. The other columns from is_deleted on come with versions 11, 14
        // and 25.
        QTest::newRow("bill of version 9")
            << 9
            << QStringList{"INSERT INTO invoices (company_id, client_id, invoice_number, total_amount, date, "
                           "paid_amount, job_id) VALUES (1, 1, 'INV-3', 500.0, '2020-02-01', 200.0, 'JOB-7')"}
            << "SELECT * FROM invoices"
            << QVariantMap{{"invoice_number", "INV-3"}, {"paid_amount", 200.0},       {"job_id", "JOB-7"},
                           {"is_deleted", 0},           {"discount_percentage", 0.0}, {"is_draft", 0},
                           {"inward_id", QVariant()}};
        // Product and quotation get explicit ids because the quotation line refers to both. The
        // discount of 5.0 was stored before the upgrade and must stay, while is_billed,
        // gst_percentage and consumed_input_gst are filled in by later steps.
        QTest::newRow("quotation line of version 12")
            << 12
            << QStringList{"INSERT INTO products (id, company_id, name) VALUES (1, 1, 'Battery')",
                           "INSERT INTO quotations (id, company_id, client_id, quotation_number, "
                           "total_amount, "
                           "date, discount_percentage) VALUES (1, 1, 1, 'QTN-1', 90.0, '2020-03-01', 5.0)",
                           "INSERT INTO quotation_items (quotation_id, product_id, quantity, unit_price, "
                           "serial_no) VALUES (1, 1, 1, 90.0, 'B-1')"}
            << "SELECT q.discount_percentage, q.is_billed, i.serial_no, i.gst_percentage, "
               "i.consumed_input_gst "
               "FROM quotations q JOIN quotation_items i ON i.quotation_id = q.id"
            << QVariantMap{{"discount_percentage", 5.0},
                           {"is_billed", 0},
                           {"serial_no", "B-1"},
                           {"gst_percentage", 0.0},
                           {"consumed_input_gst", 0.0}};
        // The product has no category, so category_id is NULL. Of the new columns, hsn_code is NOT
        // NULL and gets empty text, whereas location_id may be NULL and stays so.
        QTest::newRow("product of version 13")
            << 13
            << QStringList{"INSERT INTO products (company_id, category_id, name, price, min_qty_alert) "
                           "VALUES (1, NULL, 'Battery', 90.0, 5)"}
            << "SELECT * FROM products"
            << QVariantMap{{"name", "Battery"}, {"min_qty_alert", 5}, {"hsn_code", ""}, {"location_id", QVariant()}};
        // Only the last step runs here: the stored 18.0 stays and consumed_input_gst starts at
        // 0.0.
        QTest::newRow("purchase of version 25")
            << 25
            << QStringList{"INSERT INTO products (id, company_id, name) VALUES (1, 1, 'Battery')",
                           "INSERT INTO purchases (company_id, product_id, quantity, unit_price, date, "
                           "gst_percentage, invoice_no) VALUES (1, 1, 4, 60.0, '2020-04-01', 18.0, "
                           "'OP-STOCK')"}
            << "SELECT * FROM purchases"
            << QVariantMap{
                   {"quantity", 4}, {"gst_percentage", 18.0}, {"invoice_no", "OP-STOCK"}, {"consumed_input_gst", 0.0}};
    }

    void upgradeKeepsRowsAndFillsNewColumns()
    {
        QFETCH(int, version);
        QFETCH(QStringList, rows);
        QFETCH(QString, query);
        QFETCH(QVariantMap, expected);
        const QString path = m_env->filePath("old.db");
        makeFile(path, version, version, rows);

        Database db = test::openWithAppSchema(path);
        const Rows found = await(db.rawQuery(query));
        await(db.close());
        // Exactly one row is required before first() is called, which must not happen on an empty
        // list. For the users query this also proves that one admin was added and not two.
        QCOMPARE(found.size(), 1);
        for (const auto& [column, value] : expected.asKeyValueRange()) {
            // QVariant compares numbers by value, so an int 1 in the expected map equals a wider
            // integer read from the file.
            const QVariant actual = found.first().value(column);
            QVERIFY2(actual == value, qPrintable(column + " = " + actual.toString()));
        }
    }

    void companiesGetAnAdminUserOnce_data()
    {
        QTest::addColumn<int>("stamped");
        QTest::addColumn<QStringList>("users");
        // The file holds the users table already, with the login of the first company's owner as a user:
        // that user stays as it was and only the other company gets an admin.
        QTest::newRow("version 12") << 12
                                    << QStringList{"1|Front desk|||owner|x|Front Desk|[]",
                                                   R"(2|Beta|98|b@x.in|boss|hash|Admin|["all"])"};
        // The stamp says the step that adds admins is done, so it does not run and Beta stays
        // without a user.
        QTest::newRow("version 13") << 13 << QStringList{"1|Front desk|||owner|x|Front Desk|[]"};
    }

    void companiesGetAnAdminUserOnce()
    {
        QFETCH(int, stamped);
        QFETCH(QStringList, users);
        const QString path = m_env->filePath("users.db");
        // The tables are of shape 13 in both rows, and only the stamp decides whether the step to
        // 13 runs. Acme's login 'owner' is taken by the front desk user under company 1, while
        // Beta has a login but no user. Beta's mobile and email are set so that the new admin can
        // be seen to take them over.
        makeFile(path, 13, stamped,
                 {"INSERT INTO companies (id, name, username, password, created_at, mobile, email) "
                  "VALUES (2, 'Beta', 'boss', 'hash', 't', '98', 'b@x.in')",
                  "INSERT INTO users (id, company_id, full_name, mobile, email, username, password, role, "
                  "permissions, created_at) VALUES (1, 1, 'Front desk', '', '', 'owner', 'x', 'Front Desk', "
                  "'[]', 't')"});

        Database db = test::openWithAppSchema(path);
        // The user written by makeFile has id 1 and so comes first, which the check of the added
        // users below relies on.
        const Rows rows = await(db.query("users", {.orderBy = "id"}));
        await(db.close());
        QStringList found;
        for (const Row& row : rows) {
            QStringList values;
            for (const char* column :
                 {"company_id", "full_name", "mobile", "email", "username", "password", "role", "permissions"})
                values.append(row.value(column).toString());
            // Empty values keep their place between the bars: a user without mobile and email
            // reads "1|Front desk|||owner|x|Front Desk|[]".
            found.append(values.join('|'));
        }
        QCOMPARE(found, users);

        // A user the upgrade adds carries the time of the upgrade as local date-time text.
        const QRegularExpression localDateTime(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}$)");
        // Skips the user that was there before, whose created_at is just 't'. With stamp 13
        // nothing is left and the loop does not run.
        for (const Row& added : rows.mid(1)) {
            const QString createdAt = added.value("created_at").toString();
            QVERIFY2(localDateTime.match(createdAt).hasMatch(), qPrintable(createdAt));
            // Text without a zone is parsed as local time. A UTC time written by mistake would be
            // 19800 seconds off in a zone of five and a half hours, far beyond the hour allowed.
            QVERIFY(qAbs(QDateTime::fromString(createdAt, Qt::ISODateWithMs).secsTo(QDateTime::currentDateTime())) <
                    3600);
        }
    }

    void upgradeRunsOnlyTheStepsAfterTheStoredVersion()
    {
        // Stamped 25 while holding the tables of 22: only the columns of version 26 come.
        const QString path = m_env->filePath("gap.db");
        makeFile(path, 22, 25);
        Database db = test::openWithAppSchema(path);
        QVERIFY(hasColumn(db, "purchases", "consumed_input_gst"));
        QVERIFY(hasColumn(db, "quotation_items", "consumed_input_gst"));
        // What the steps to 23, 24 and 25 would have added stays absent, because the stamp and not
        // the content of the file decides which steps run.
        QVERIFY(!hasColumn(db, "companies", "upi_id"));
        QVERIFY(!hasColumn(db, "invoices", "inward_id"));
        QVERIFY(!test::tableNames(db).contains("locations"));
        await(db.close());
    }

    void failedUpgradeLeavesTheFileAsItWas_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<int>("stamped");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QString>("error");
        // The step to 2 adds an address column to companies, which SQLite refuses because the
        // extra statement has put one there.
        QTest::newRow("companies of version 1 with an address")
            << 1 << 1 << QStringList{"ALTER TABLE companies ADD COLUMN address TEXT"}
            << "duplicate column name: address";
        // The step to 2 goes through before the step to 3 fails, so this row also proves that
        // steps already finished are undone.
        QTest::newRow("version 1 with a repair-job table")
            << 1 << 1 << QStringList{"CREATE TABLE inward_entries (id INTEGER PRIMARY KEY)"}
            << "table inward_entries already exists";
        // The stamp promises inward_entries, and the step to 4 fails when it tries to add columns
        // to it.
        QTest::newRow("version 3 without its repair-job table")
            << 3 << 3 << QStringList{"DROP TABLE inward_entries"} << "no such table: inward_entries";
        // A failure that ends the transaction is not passed over even inside a guarded step.
        QTest::newRow("version 12 whose users refuse the admin")
            << 13 << 12
            << QStringList{"CREATE TRIGGER refuse BEFORE INSERT ON users BEGIN SELECT RAISE(ROLLBACK, "
                           "'refused'); END"}
            << "refused";
    }

    void failedUpgradeLeavesTheFileAsItWas()
    {
        QFETCH(int, shape);
        QFETCH(int, stamped);
        QFETCH(QStringList, extra);
        QFETCH(QString, error);
        const QString path = m_env->filePath("broken.db");
        // The trigger of the last data row does not disturb this call, as makeFile adds no users.
        // It fires when the upgrade inserts Acme's admin, and RAISE(ROLLBACK) then ends the whole
        // transaction.
        makeFile(path, shape, stamped, extra);
        const Snapshot before = snapshot(path);

        // The second attempt must fail with the same message as the first, which shows that a
        // failed open leaves nothing behind that changes the next one.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                test::openWithAppSchema(path);
                // QFAIL returns from the test, so an open that succeeds is reported here and
                // cannot be taken for the expected error.
                QFAIL("the open should fail");
            } catch (const DatabaseError& failure) {
                QCOMPARE(failure.message(), error);
            }
            // The stamp is part of the comparison, so a version number that moved on without its
            // tables would be noticed too.
            QVERIFY(snapshot(path) == before);
        }
    }

private:
    std::unique_ptr<test::TestEnvironment> m_env;
};

LARKMEND_TEST_GUILESS_MAIN(DatabaseMigrationsTest)
#include "tst_database_migrations.moc"
