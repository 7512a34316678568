/*
 * Replays the schema's history on an older file, one step per version, from the file's own version
 * up to the current one. The steps hold only table and column names; the SQL for them is built
 * from the current schema definitions, so editing a definition there also changes what these steps
 * do. Early steps let a database error end the upgrade, while most later ones go through
 * ignoringFailure and tolerate a column that is already there. The steps must stay in ascending
 * order, because later ones alter tables that earlier ones create.
 */
#include "data/database_migrations.h"

#include "data/database_schema.h"
#include "data/date_time_text.h"
#include "platform/sqlite/database_error.h"
#include "platform/sqlite/executor.h"

#include <QDateTime>

#include <algorithm>
#include <utility>

namespace larkmend::data {

namespace {

using sqlite::Executor;
using sqlite::Row;
using sqlite::Rows;

// Runs a part of the upgrade whose failure is ignored: files of earlier versions may already hold what it
// adds. A failure that ended the open's transaction is not ignored, or the steps after it would run outside
// it.
template<typename Body>
void ignoringFailure(Executor& db, Body&& body)
{
    // Only database errors are caught. The std::logic_error that the schema throws for a misspelt
    // table or column passes through, so such a slip is not mistaken for an older file's quirk.
    try {
        std::forward<Body>(body)();
    } catch (const sqlite::DatabaseError&) {
        if (!db.inTransaction())
            throw;
    }
}

// The first failure leaves the loop and ends the upgrade, so this suits only tables whose shape is
// certain from the version number.
void addColumns(Executor& db, const QString& table, const QStringList& columns)
{
    for (const QString& column : columns)
        db.execute(addColumnStatement(table, column));
}

// Each column in its own try.
void addColumnsIgnoringFailures(Executor& db, const QString& table, const QStringList& columns)
{
    // One try per column matters: if the first column is already there, the ones after it are
    // still added.
    for (const QString& column : columns)
        ignoringFailure(db, [&] { db.execute(addColumnStatement(table, column)); });
}

bool hasColumn(const Rows& tableInfo, const QString& column)
{
    return std::any_of(tableInfo.begin(), tableInfo.end(),
                       [&](const Row& row) { return row.value(QStringLiteral("name")).toString() == column; });
}

void addMissingColumns(Executor& db, const QString& table, const QStringList& columns)
{
    // The column list is read once, before anything is added. For a table that does not exist
    // SQLite returns no rows, so each column counts as missing and the ALTER TABLE is what fails.
    const Rows tableInfo = db.rawQuery(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    for (const QString& column : columns) {
        if (!hasColumn(tableInfo, column))
            db.execute(addColumnStatement(table, column));
    }
}

void createTables(Executor& db, const QStringList& tables, IfTableExists ifExists)
{
    for (const QString& table : tables)
        db.execute(createTableStatement(table, ifExists));
}

QStringList columnsWithout(const QString& table, const QString& column)
{
    // Works on a copy of the current column list, so the schema stays as it is. Used to create a
    // table without a column that a later step adds.
    QStringList columns = columnNames(table);
    columns.removeOne(column);
    return columns;
}

// Users came in with version 13: every company gets an admin user carrying the owner's login, so existing
// logins keep working. A company whose row cannot be inserted (its login is already a user) is skipped.
void addCompanyAdmins(Executor& db)
{
    const QString createdAt = dateTimeText({QDateTime::currentDateTime()});
    for (const Row& company : db.rawQuery(QStringLiteral("SELECT * FROM companies"))) {
        const QString name = company.value(QStringLiteral("name")).toString();
        const Row user{
            {"company_id", company.value(QStringLiteral("id"))},
            {"full_name", name.isEmpty() ? QStringLiteral("Company Admin") : name},
            {"mobile", company.value(QStringLiteral("mobile")).toString()},
            {"email", company.value(QStringLiteral("email")).toString()},
            {"username", company.value(QStringLiteral("username"))},
            {"password", company.value(QStringLiteral("password"))},
            {"role", QStringLiteral("Admin")},
            {"permissions", QStringLiteral(R"(["all"])")},
            {"created_at", createdAt},
        };
        // Each insert has its own try, so one refused company does not keep the following ones
        // from getting their admin.
        ignoringFailure(db, [&] { db.insert(QStringLiteral("users"), user); });
    }
}

} // namespace

// Each test asks whether the file is older than the version that brought the change. A file at
// version 12 skips everything up to the "< 12" step and starts with "< 13"; a file at version 1
// runs all of them except the "== 3" step.
void onUpgradeDatabase(Executor& db, int oldVersion, int /*newVersion*/)
{
    // The tables get explicit column lists in their version-2 shape. Columns that came later, such
    // as is_deleted or serial_no, are left to the steps below, which would otherwise find them
    // already there.
    if (oldVersion < 2) {
        addColumns(db, "companies",
                   {"address", "email", "mobile", "state", "gstin", "website", "logo_base64", "job_id_style",
                    "job_id_start", "billing_id_style", "billing_id_start", "google_review_link", "terms_inward",
                    "terms_outward", "terms_payment", "terms_bill"});
        for (const char* master : {"equipments", "problems", "categories"})
            db.execute(createTableStatement(master, {"id", "company_id", "name"}));
        db.execute(
            createTableStatement("products", {"id", "company_id", "category_id", "name", "description", "price"}));
        db.execute(
            createTableStatement("purchases", {"id", "company_id", "product_id", "quantity", "unit_price", "date"}));
        db.execute(createTableStatement("invoices",
                                        {"id", "company_id", "client_id", "invoice_number", "total_amount", "date"}));
        db.execute(createTableStatement("invoice_items", {"id", "invoice_id", "product_id", "quantity", "unit_price"}));
    }
    // The table is created with all its current columns but assigned_to, so files from before
    // version 3 must not run the next step, which would add the same columns twice. That is why it
    // tests for exactly 3.
    if (oldVersion < 3)
        db.execute(createTableStatement("inward_entries", columnsWithout("inward_entries", "assigned_to")));
    // A version-3 file has the job card's intake columns only; later files got the table whole.
    if (oldVersion == 3) {
        addColumns(db, "inward_entries",
                   {"job_status", "job_status_date", "engg_returned_on", "amount_by_engg", "outwarded_on",
                    "final_bill_amount", "action_taken", "is_outwarded", "delivery_status", "person_name_to_deliver",
                    "courier_name", "courier_docket_no", "is_return_case", "parts_consumed", "estimate_details",
                    "images"});
    }
    if (oldVersion < 5) {
        addColumnsIgnoringFailures(db, "invoices", {"paid_amount"});
        // These tables are created in their current shape. A column added to one of them in the
        // schema would already be there when a later step tries to add it, so that step has to
        // tolerate this.
        createTables(db, {"payments", "payment_adjustments", "expense_categories", "expenses"}, IfTableExists::Skip);
    }
    if (oldVersion < 6)
        addColumnsIgnoringFailures(db, "invoices", {"job_id"});
    if (oldVersion < 7) {
        for (const char* master : {"equipments", "problems", "categories"})
            addColumnsIgnoringFailures(db, master, {"is_deleted"});
    }
    if (oldVersion < 8)
        addColumnsIgnoringFailures(db, "products", {"min_qty_alert"});
    if (oldVersion < 9)
        addColumnsIgnoringFailures(db, "purchases", {"seller_name", "invoice_no", "serial_no"});
    if (oldVersion < 10) {
        addColumnsIgnoringFailures(db, "invoice_items", {"serial_no"});
        // Both quotation tables start in their version-10 shape; steps 11, 16, 20 and 26 add the
        // rest.
        db.execute(createTableStatement("quotations",
                                        {"id", "company_id", "client_id", "quotation_number", "total_amount", "date"},
                                        IfTableExists::Skip));
        db.execute(createTableStatement("quotation_items",
                                        {"id", "quotation_id", "product_id", "quantity", "unit_price", "serial_no"},
                                        IfTableExists::Skip));
    }
    // Shared by steps 11 and 12, and the same for invoices and quotations.
    const QStringList billColumns = {"is_deleted", "discount_percentage", "tax_percentage", "delivery_charge"};
    if (oldVersion < 11) {
        addColumnsIgnoringFailures(db, "purchases", {"is_deleted"});
        addColumnsIgnoringFailures(db, "invoices", billColumns);
        addColumnsIgnoringFailures(db, "quotations", billColumns);
    }
    // Makes sure the columns of version 11 are there; one failure skips the rest of its table.
    if (oldVersion < 12) {
        ignoringFailure(db, [&] { addMissingColumns(db, "purchases", {"is_deleted"}); });
        ignoringFailure(db, [&] { addMissingColumns(db, "invoices", billColumns); });
        ignoringFailure(db, [&] { addMissingColumns(db, "quotations", billColumns); });
    }
    if (oldVersion < 13) {
        // The users table has to exist before addCompanyAdmins fills it.
        createTables(db, {"users", "activity_logs"}, IfTableExists::Skip);
        ignoringFailure(db, [&] { addMissingColumns(db, "inward_entries", {"assigned_to"}); });
        // The outer guard covers the reading of the companies; the inserts are guarded one by one
        // inside.
        ignoringFailure(db, [&] { addCompanyAdmins(db); });
    }
    // Versions 14 and 15 both added the draft flag; the second found it in place.
    if (oldVersion < 15)
        ignoringFailure(db, [&] { addMissingColumns(db, "invoices", {"is_draft"}); });
    if (oldVersion < 16) {
        for (const char* table : {"purchases", "invoice_items", "quotation_items"})
            addColumnsIgnoringFailures(db, table, {"gst_percentage"});
    }
    if (oldVersion < 17) {
        addColumnsIgnoringFailures(db, "products", {"hsn_code"});
        addColumnsIgnoringFailures(db, "invoice_items", {"consumed_input_gst"});
    }
    if (oldVersion < 18) {
        // The state column is left out here and added by the next step, so it stands last in an
        // upgraded file, while a new file has it before opening_balance.
        db.execute(createTableStatement("vendors", columnsWithout("vendors", "state"), IfTableExists::Skip));
        createTables(
            db,
            {"sales_allocations", "sales_returns", "sales_return_items", "purchase_returns", "purchase_return_items"},
            IfTableExists::Skip);
    }
    if (oldVersion < 19)
        addColumnsIgnoringFailures(db, "vendors", {"state"});
    if (oldVersion < 20)
        addColumnsIgnoringFailures(db, "quotations", {"is_billed"});
    if (oldVersion < 21)
        addColumnsIgnoringFailures(db, "companies", {"signature_base64"});
    // The schema's default fills existing rows: companies from before this version read 'India'
    // here.
    if (oldVersion < 22)
        addColumnsIgnoringFailures(db, "companies", {"country"});
    if (oldVersion < 23)
        addColumnsIgnoringFailures(db, "companies", {"upi_id"});
    if (oldVersion < 24) {
        // Comes before the new product column, whose foreign key points to this table. Existing
        // products get a null location.
        ignoringFailure(db, [&] { db.execute(createTableStatement("locations")); });
        addColumnsIgnoringFailures(db, "products", {"location_id"});
    }
    if (oldVersion < 25)
        addColumnsIgnoringFailures(db, "invoices", {"inward_id"});
    if (oldVersion < 26) {
        addColumnsIgnoringFailures(db, "purchases", {"consumed_input_gst"});
        addColumnsIgnoringFailures(db, "quotation_items", {"consumed_input_gst"});
    }
}

} // namespace larkmend::data
