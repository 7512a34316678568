/*
 * Holds the current database schema as data and turns it into SQL. A lookup by table name feeds
 * two kinds of statement, CREATE TABLE with all or some of the columns and ALTER TABLE ADD COLUMN,
 * so new files and upgraded ones share the same column definitions. A new database is built by
 * walking the whole list in order; upgrade steps ask for single tables and columns by name. An
 * unknown name throws std::logic_error before any SQL is produced.
 */
#include "data/database_schema.h"

#include "platform/sqlite/executor.h"

#include <QList>

#include <stdexcept>

namespace larkmend::data {

namespace {

// The definition is the SQL that follows the column's name: type, null rule, default and foreign
// key. It goes into the statement unchanged, for CREATE TABLE and ADD COLUMN alike, so a column
// that is to be added to existing files must also satisfy SQLite's rules for ADD COLUMN, such as a
// non-null default beside NOT NULL.
struct SchemaColumn {
    QString name;
    QString definition;
};

// The order of the columns is their order in a newly created table. The constraints are
// table-level clauses written after the columns; only users has one. They are part of CREATE TABLE
// alone, so adding a column to an existing table never brings a constraint along.
struct SchemaTable {
    QString name;
    QList<SchemaColumn> columns;
    QStringList constraints;
};

// Foreign keys are written on their column, so an older shape of a table that holds the column holds its key.
QString parent(const char* table)
{
    // With foreign keys enforced, deleting the parent row deletes the rows that point to it, and
    // theirs in turn: a company takes its invoices along, and those their invoice_items. There is
    // no default, so a column of this kind belongs in the table from its creation; SQLite will not
    // add it to a table that already has rows.
    return QStringLiteral("INTEGER NOT NULL REFERENCES %1(id) ON DELETE CASCADE").arg(QLatin1String(table));
}

// The child row outlives its parent: when a category is deleted, its products stay and their
// category_id becomes null. Being nullable with no default also lets such a column be added to an
// existing table, as the upgrade does with location_id.
QString optionalParent(const char* table)
{
    return QStringLiteral("INTEGER REFERENCES %1(id) ON DELETE SET NULL").arg(QLatin1String(table));
}

// The shared shape of equipments, problems, categories and locations. A column added here appears
// in all four, so an upgrade step for it has to cover each of them. AUTOINCREMENT keeps the id of
// a deleted row from being given out again.
SchemaTable masterTable(const char* name)
{
    return {QLatin1String(name),
            {{"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
             {"company_id", parent("companies")},
             {"name", "TEXT NOT NULL"},
             {"is_deleted", "INTEGER DEFAULT 0"}},
            {}};
}

// The shared shape of invoice_items and quotation_items, which differ only in the column that
// points to their document. A line hangs on two parents, so deleting either the document or the
// product removes it. In upgraded files serial_no stands before the two GST columns and here after
// them, so rows should be read by column name, not by position.
SchemaTable lineTable(const char* name, const char* parentColumn, const char* parentTable)
{
    return {QLatin1String(name),
            {{"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
             {QLatin1String(parentColumn), parent(parentTable)},
             {"product_id", parent("products")},
             {"quantity", "INTEGER NOT NULL"},
             {"unit_price", "REAL NOT NULL"},
             {"gst_percentage", "REAL DEFAULT 0.0"},
             {"consumed_input_gst", "REAL DEFAULT 0.0"},
             {"serial_no", "TEXT DEFAULT ''"}},
            {}};
}

// The tables of the current version, in creation order (a table's parents come before it).
const QList<SchemaTable>& tables()
{
    // Built once, on the first call, and kept until the program ends, which is why the lookups can
    // hand out references into it. A new table goes after the tables it refers to. Some columns
    // are plain integers without a foreign key, such as inward_id in invoices, assigned_to in
    // inward_entries and vendor_id in purchase_returns; the database neither checks them nor
    // changes them when another row is deleted.
    static const QList<SchemaTable> all = {
        {"companies",
         {{"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
          {"name", "TEXT UNIQUE NOT NULL"},
          {"username", "TEXT NOT NULL"},
          {"password", "TEXT NOT NULL"},
          {"is_default", "INTEGER DEFAULT 0"},
          {"created_at", "TEXT NOT NULL"},
          {"country", "TEXT DEFAULT 'India'"},
          {"address", "TEXT DEFAULT ''"},
          {"email", "TEXT DEFAULT ''"},
          {"mobile", "TEXT DEFAULT ''"},
          {"state", "TEXT DEFAULT ''"},
          {"gstin", "TEXT DEFAULT ''"},
          {"upi_id", "TEXT DEFAULT ''"},
          {"website", "TEXT DEFAULT ''"},
          {"logo_base64", "TEXT DEFAULT ''"},
          {"signature_base64", "TEXT DEFAULT ''"},
          {"job_id_style", "TEXT DEFAULT ''"},
          {"job_id_start", "INTEGER DEFAULT 1"},
          {"billing_id_style", "TEXT DEFAULT ''"},
          {"billing_id_start", "INTEGER DEFAULT 1"},
          {"google_review_link", "TEXT DEFAULT ''"},
          {"terms_inward", "TEXT DEFAULT ''"},
          {"terms_outward", "TEXT DEFAULT ''"},
          {"terms_payment", "TEXT DEFAULT ''"},
          {"terms_bill", "TEXT DEFAULT ''"}},
         {}},
        {"clients",
         {{"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
          {"company_id", parent("companies")},
          {"type", "TEXT NOT NULL"},
          {"name", "TEXT NOT NULL"},
          {"address", "TEXT NOT NULL"},
          {"state", "TEXT NOT NULL"},
          {"email", "TEXT NOT NULL"},
          {"mobile", "TEXT NOT NULL"},
          {"gstin", "TEXT NOT NULL"},
          {"dob", "TEXT NOT NULL"},
          {"opening_balance", "REAL NOT NULL"},
          {"source", "TEXT NOT NULL"},
          {"is_deleted", "INTEGER DEFAULT 0"},
          {"created_at", "TEXT NOT NULL"}},
         {}},
        masterTable("equipments"),
        masterTable("problems"),
        masterTable("categories"),
        masterTable("locations"),
        {"products",
         {{"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
          {"company_id", parent("companies")},
          {"category_id", optionalParent("categories")},
          {"location_id", optionalParent("locations")},
          {"name", "TEXT NOT NULL"},
          {"description", "TEXT DEFAULT ''"},
          {"price", "REAL NOT NULL DEFAULT 0.0"},
          {"hsn_code", "TEXT NOT NULL DEFAULT ''"},
          {"min_qty_alert", "INTEGER DEFAULT 0"}},
         {}},
        {"purchases",
         {{"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
          {"company_id", parent("companies")},
          {"product_id", parent("products")},
          {"quantity", "INTEGER NOT NULL"},
          {"unit_price", "REAL NOT NULL"},
          {"gst_percentage", "REAL DEFAULT 0.0"},
          {"consumed_input_gst", "REAL DEFAULT 0.0"},
          {"date", "TEXT NOT NULL"},
          {"seller_name", "TEXT DEFAULT ''"},
          {"invoice_no", "TEXT DEFAULT ''"},
          {"serial_no", "TEXT DEFAULT ''"},
          {"is_deleted", "INTEGER DEFAULT 0"}},
         {}},
        {"invoices",
         {{"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
          {"company_id", parent("companies")},
          {"client_id", parent("clients")},
          {"invoice_number", "TEXT NOT NULL"},
          {"total_amount", "REAL NOT NULL"},
          {"paid_amount", "REAL NOT NULL DEFAULT 0.0"},
          {"date", "TEXT NOT NULL"},
          {"job_id", "TEXT"},
          {"inward_id", "INTEGER"},
          {"is_deleted", "INTEGER DEFAULT 0"},
          {"is_draft", "INTEGER DEFAULT 0"},
          {"discount_percentage", "REAL DEFAULT 0.0"},
          {"tax_percentage", "REAL DEFAULT 0.0"},
          {"delivery_charge", "REAL DEFAULT 0.0"}},
         {}},
        lineTable("invoice_items", "invoice_id", "invoices"),
        {"quotations",
         {{"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
          {"company_id", parent("companies")},
          {"client_id", parent("clients")},
          {"quotation_number", "TEXT NOT NULL"},
          {"total_amount", "REAL NOT NULL"},
          {"date", "TEXT NOT NULL"},
          {"is_deleted", "INTEGER DEFAULT 0"},
          {"is_billed", "INTEGER DEFAULT 0"},
          {"discount_percentage", "REAL DEFAULT 0.0"},
          {"tax_percentage", "REAL DEFAULT 0.0"},
          {"delivery_charge", "REAL DEFAULT 0.0"}},
         {}},
        lineTable("quotation_items", "quotation_id", "quotations"),
        {"inward_entries",
         {{"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
          {"company_id", parent("companies")},
          {"client_id", parent("clients")},
          {"job_id", "TEXT NOT NULL"},
          {"equipment", "TEXT NOT NULL"},
          {"product_name_model", "TEXT NOT NULL"},
          {"serial_no_imei", "TEXT NOT NULL"},
          {"received_on", "TEXT NOT NULL"},
          {"part_no", "TEXT NOT NULL"},
          {"problems", "TEXT NOT NULL"},
          {"problem_description", "TEXT NOT NULL"},
          {"remarks", "TEXT NOT NULL"},
          {"receiving_components", "TEXT NOT NULL"},
          {"status", "TEXT NOT NULL"},
          {"created_at", "TEXT NOT NULL"},
          {"job_status", "TEXT DEFAULT ''"},
          {"job_status_date", "TEXT DEFAULT ''"},
          {"engg_returned_on", "TEXT DEFAULT ''"},
          {"amount_by_engg", "REAL DEFAULT 0.0"},
          {"outwarded_on", "TEXT DEFAULT ''"},
          {"final_bill_amount", "REAL DEFAULT 0.0"},
          {"action_taken", "TEXT DEFAULT ''"},
          {"is_outwarded", "INTEGER DEFAULT 0"},
          {"delivery_status", "TEXT DEFAULT ''"},
          {"person_name_to_deliver", "TEXT DEFAULT ''"},
          {"courier_name", "TEXT DEFAULT ''"},
          {"courier_docket_no", "TEXT DEFAULT ''"},
          {"is_return_case", "INTEGER DEFAULT 0"},
          {"parts_consumed", "TEXT DEFAULT ''"},
          {"estimate_details", "TEXT DEFAULT ''"},
          {"images", "TEXT DEFAULT ''"},
          {"assigned_to", "INTEGER"}},
         {}},
        {"payments",
         {{"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
          {"company_id", parent("companies")},
          {"client_id", parent("clients")},
          {"amount", "REAL NOT NULL"},
          {"payment_mode", "TEXT NOT NULL"},
          {"date", "TEXT NOT NULL"},
          {"remarks", "TEXT DEFAULT ''"},
          {"type", "TEXT NOT NULL"},
          {"created_at", "TEXT NOT NULL"}},
         {}},
        {"payment_adjustments",
         {{"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
          {"payment_id", parent("payments")},
          {"invoice_id", parent("invoices")},
          {"amount_adjusted", "REAL NOT NULL"}},
         {}},
        {"expense_categories",
         {{"id", "INTEGER PRIMARY KEY AUTOINCREMENT"}, {"company_id", parent("companies")}, {"name", "TEXT NOT NULL"}},
         {}},
        {"expenses",
         {{"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
          {"company_id", parent("companies")},
          {"category_id", parent("expense_categories")},
          {"amount", "REAL NOT NULL"},
          {"date", "TEXT NOT NULL"},
          {"remarks", "TEXT DEFAULT ''"},
          {"created_at", "TEXT NOT NULL"}},
         {}},
        {"users",
         {{"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
          {"company_id", parent("companies")},
          {"full_name", "TEXT NOT NULL"},
          {"mobile", "TEXT NOT NULL"},
          {"email", "TEXT NOT NULL"},
          {"username", "TEXT NOT NULL"},
          {"password", "TEXT NOT NULL"},
          {"role", "TEXT NOT NULL"},
          {"permissions", "TEXT NOT NULL"},
          {"created_at", "TEXT NOT NULL"}},
         {"UNIQUE(company_id, username)"}},
        {"activity_logs",
         {{"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
          {"company_id", parent("companies")},
          {"username", "TEXT NOT NULL"},
          {"action_type", "TEXT NOT NULL"},
          {"details", "TEXT NOT NULL"},
          {"timestamp", "TEXT NOT NULL"}},
         {}},
        {"vendors",
         {{"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
          {"company_id", parent("companies")},
          {"name", "TEXT NOT NULL"},
          {"mobile", "TEXT DEFAULT ''"},
          {"email", "TEXT DEFAULT ''"},
          {"gstin", "TEXT DEFAULT ''"},
          {"address", "TEXT DEFAULT ''"},
          {"state", "TEXT DEFAULT ''"},
          {"opening_balance", "REAL NOT NULL DEFAULT 0.0"},
          {"created_at", "TEXT NOT NULL"},
          {"is_deleted", "INTEGER DEFAULT 0"}},
         {}},
        {"sales_allocations",
         {{"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
          {"invoice_id", parent("invoices")},
          {"product_id", parent("products")},
          {"purchase_id", parent("purchases")},
          {"qty_allocated", "INTEGER NOT NULL"},
          {"created_at", "TEXT NOT NULL"}},
         {}},
        {"sales_returns",
         {{"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
          {"company_id", parent("companies")},
          {"client_id", parent("clients")},
          {"invoice_id", "INTEGER"},
          {"return_date", "TEXT NOT NULL"},
          {"total_refund", "REAL NOT NULL"},
          {"remarks", "TEXT DEFAULT ''"}},
         {}},
        {"sales_return_items",
         {{"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
          {"sales_return_id", parent("sales_returns")},
          {"product_id", parent("products")},
          {"quantity", "INTEGER NOT NULL"},
          {"refund_amount", "REAL NOT NULL"},
          {"gst_deducted", "REAL NOT NULL DEFAULT 0.0"}},
         {}},
        {"purchase_returns",
         {{"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
          {"company_id", parent("companies")},
          {"vendor_id", "INTEGER NOT NULL"},
          {"purchase_id", "INTEGER"},
          {"return_date", "TEXT NOT NULL"},
          {"total_refund", "REAL NOT NULL"},
          {"remarks", "TEXT DEFAULT ''"}},
         {}},
        {"purchase_return_items",
         {{"id", "INTEGER PRIMARY KEY AUTOINCREMENT"},
          {"purchase_return_id", parent("purchase_returns")},
          {"product_id", parent("products")},
          {"quantity", "INTEGER NOT NULL"},
          {"refund_amount", "REAL NOT NULL"},
          {"gst_reversed", "REAL NOT NULL DEFAULT 0.0"}},
         {}},
    };
    return all;
}

// Names come from the code, so an unknown one is a fault of the caller.
const SchemaTable& table(const QString& name)
{
    // A linear search with an exact, case-sensitive match, although SQLite itself ignores case in
    // table names.
    for (const SchemaTable& candidate : tables()) {
        if (candidate.name == name)
            return candidate;
    }
    // A logic_error and not a database error, so the upgrade's guards, which swallow database
    // errors, let it through.
    throw std::logic_error("no table " + name.toStdString() + " in the schema");
}

// Gives the name and definition as one clause, for example "min_qty_alert INTEGER DEFAULT 0". The
// parameter hides the table() function inside this body, as it does in createStatement.
QString columnDefinition(const SchemaTable& table, const QString& name)
{
    for (const SchemaColumn& column : table.columns) {
        if (column.name == name)
            return column.name + QLatin1Char(' ') + column.definition;
    }
    throw std::logic_error("no column " + name.toStdString() + " in the schema's table " + table.name.toStdString());
}

// Builds the statement from the columns it is given, in the order given, which may be fewer than
// the table has today. The table's constraints are added whatever the selection, so a shortened
// list must keep each column they name: users cannot be created without company_id and username.
QString createStatement(const SchemaTable& table, const QStringList& columns, IfTableExists ifExists)
{
    QStringList parts;
    for (const QString& column : columns)
        parts.append(columnDefinition(table, column));
    // SQL wants table constraints after the last column. For most tables the list is empty and
    // nothing is added.
    parts.append(table.constraints);
    // All three values are filled in by one arg call, so a percent sign inside a definition would
    // not be taken for a placeholder. For expense_categories with Skip the result starts "CREATE
    // TABLE IF NOT EXISTS expense_categories (id INTEGER PRIMARY KEY AUTOINCREMENT, company_id
    // INTEGER NOT NULL".
    return QStringLiteral("CREATE TABLE %1%2 (%3)")
        .arg(ifExists == IfTableExists::Skip ? QStringLiteral("IF NOT EXISTS ") : QString(), table.name,
             parts.join(QStringLiteral(", ")));
}

} // namespace

// Creates the table as it is today, by passing its full column list to the same builder that the
// shorter form uses.
QString createTableStatement(const QString& name, IfTableExists ifExists)
{
    return createStatement(table(name), columnNames(name), ifExists);
}

// For an older shape of a table. Only the choice and order of columns are the caller's; their
// definitions are today's. With Skip, a table that already exists is left as it is, even if its
// columns differ from the list.
QString createTableStatement(const QString& name, const QStringList& columns, IfTableExists ifExists)
{
    return createStatement(table(name), columns, ifExists);
}

// For products and hsn_code this gives "ALTER TABLE products ADD COLUMN hsn_code TEXT NOT NULL
// DEFAULT ''". Existing rows take the default, or null where the definition has none. SQLite has
// no IF NOT EXISTS here, so running it twice fails with a duplicate column, and the caller has to
// check first or tolerate that.
QString addColumnStatement(const QString& name, const QString& column)
{
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(name, columnDefinition(table(name), column));
}

// Returns a new list in schema order, which the caller may shorten freely. It describes the
// current schema and not a given file, whose columns can stand in another order after an upgrade.
QStringList columnNames(const QString& name)
{
    QStringList names;
    for (const SchemaColumn& column : table(name).columns)
        names.append(column.name);
    return names;
}

// The names come in creation order, parents first, so going through them forwards meets a parent
// before its children and going backwards meets the children first.
QStringList tableNames()
{
    QStringList names;
    for (const SchemaTable& each : tables())
        names.append(each.name);
    return names;
}

// Runs for a new file, which gets the current shape at once and needs none of the upgrade steps. A
// change to the schema therefore reaches new files from here, but existing ones only through a
// step of their own in the upgrade. Nothing is caught, so the first table that cannot be created
// ends the creation.
void onCreateDatabase(sqlite::Executor& db, int /*version*/)
{
    for (const SchemaTable& each : tables())
        db.execute(createTableStatement(each.name));
}

} // namespace larkmend::data
