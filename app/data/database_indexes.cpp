#include "data/database_indexes.h"

#include "platform/sqlite/executor.h"

#include <QStringList>

namespace larkmend::data {

void createListIndexes(sqlite::Executor& db)
{
    // Each serves the page of a list that grows by the hundred thousand: its count, and its first rows in
    // order without sorting the company's rows. The whole list of the company reads in the same order.
    const QStringList statements{
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_invoices_company_date "
                       "ON invoices(company_id, is_deleted, is_draft, date)"),
        // The bill list's sums over every bill of the company, read from the index alone. The flags come last:
        // with them behind the company the planner took this index for the bills' other reads too, whose rows
        // it then reached in the order of their amounts, all over the table.
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_invoices_company_amounts "
                       "ON invoices(company_id, total_amount, paid_amount, is_deleted, is_draft)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_quotations_company_date "
                       "ON quotations(company_id, is_deleted, date)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_payments_company_created ON payments(company_id, created_at)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_inward_entries_company_created "
                       "ON inward_entries(company_id, created_at)"),
        // The jobs a bill may still link, in order: the few not billed among the company's years of jobs. SQLite's
        // lower() folds ASCII only, as the statuses are written.
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_inward_entries_unbilled "
                       "ON inward_entries(company_id, created_at) WHERE lower(status) <> 'billed'"),
        // A bill's job reached by its number (bills stored before they kept the job's id).
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS idx_inward_entries_company_job ON inward_entries(company_id, job_id)"),
        // The clients a picker finds as the user types, newest first, from the company's clients alone.
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_clients_company ON clients(company_id, is_deleted)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_expenses_company_date ON expenses(company_id, date)"),
        // The whole list of purchases in order without sorting the company's rows. The company is left out: the
        // statements on one product's purchases would take such an index over their product_id one.
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_purchases_date ON purchases(date)"),
        // The activity log's pages, newest first, and the dashboard's income of a range of days.
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_activity_logs_company_time "
                       "ON activity_logs(company_id, timestamp)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_payments_company_date ON payments(company_id, date)"),
        // One client's live bills in order, read when a return is made against one of them. The flags come before
        // the date, so that the planner takes this index over the company's by date for them.
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_invoices_company_client "
                       "ON invoices(company_id, client_id, is_deleted, is_draft, date)"),
        // Whether a bill number is taken, asked at each bill's save.
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS idx_invoices_company_number ON invoices(company_id, invoice_number)"),
        // A bill's item rows, and those of a range of bills at once (the GST reports and returns' lines).
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_invoice_items_invoice ON invoice_items(invoice_id)"),
        // The stock of the few products a write named, read right after the write.
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_invoice_items_product ON invoice_items(product_id)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_purchases_product ON purchases(product_id)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_sales_return_items_product ON sales_return_items(product_id)"),
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS idx_purchase_return_items_product ON purchase_return_items(product_id)"),
        // The serial search reads every serial of the company: these hold only the rows that carry one, with what
        // a sighting shows, so the search reads the serials alone and a match needs no visit to its wide row (a
        // short text matches thousands). They replace the first, narrow ones of the same rows.
        QStringLiteral("DROP INDEX IF EXISTS idx_purchases_serial"),
        QStringLiteral("DROP INDEX IF EXISTS idx_invoice_items_serial"),
        QStringLiteral("DROP INDEX IF EXISTS idx_inward_entries_serial"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_purchases_serial_sightings "
                       "ON purchases(company_id, is_deleted, serial_no, date, product_id, seller_name, invoice_no) "
                       "WHERE serial_no != ''"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS idx_invoice_items_serial_sightings "
                       "ON invoice_items(serial_no, invoice_id, product_id) WHERE serial_no != ''"),
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS idx_inward_entries_serial_sightings "
            "ON inward_entries(company_id, serial_no_imei, created_at, client_id, job_id, status, equipment, "
            "product_name_model) WHERE serial_no_imei != ''"),
    };
    for (const QString& statement : statements)
        db.execute(statement);
}

} // namespace larkmend::data
