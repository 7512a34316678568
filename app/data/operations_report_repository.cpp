/*
 * Runs two read-only reports over a company's records, the jobs created in a span of days and the
 * places where a serial number turns up. Each method puts together one SQL statement, and
 * rawQueryRecords turns its rows into records through the matching fromRow. The two halves are
 * tied by column names: an alias in the SQL must be the name that fromRow reads. The serial search
 * brings purchases, sales and repair jobs into one row shape, told apart by a kind number.
 */
#include "data/operations_report_repository.h"

#include "data/report_repository.h"
#include "data/repository_queries.h"
#include "data/row_reader.h"

namespace larkmend::data {

JobReportRow JobReportRow::fromRow(const sqlite::Row& row)
{
    const RowReader read(row, QStringLiteral("JobReportRow"));
    // The id is the one column required here, so every form of the jobs query has to select it.
    // The Assigned read leaves out the client and most texts, so those fields of its rows say
    // nothing about the job. In the full read a deleted client's name still arrives, and
    // client_live tells whether it may be treated as a current one.
    return {.id = read.requiredInteger("id"),
            .jobId = read.text("job_id"),
            .clientName = read.optionalText("client_name"),
            .clientLive = read.flag("client_live"),
            .equipment = read.text("equipment"),
            .productNameModel = read.text("product_name_model"),
            .problems = read.text("problems"),
            .status = read.text("status"),
            .jobStatus = read.text("job_status"),
            .deliveryStatus = read.text("delivery_status"),
            .actionTaken = read.text("action_taken"),
            .createdAt = read.dateTime("created_at"),
            .amountByEngg = read.real("amount_by_engg"),
            .finalBillAmount = read.real("final_bill_amount"),
            .isReturnCase = read.flag("is_return_case"),
            .assignedTo = read.optionalInteger("assigned_to")};
}

SerialSighting SerialSighting::fromRow(const sqlite::Row& row)
{
    const RowReader read(row, QStringLiteral("SerialSighting"));
    const qint64 kind = read.requiredInteger("kind");
    // The numbers match the constants in the three parts of the serialSightings query: 0 for
    // purchases, 1 for sales, 2 for repair jobs. A new part there needs its own case here, or its
    // rows would read as repair jobs.
    return {.kind = kind == 0   ? Kind::Purchase
                    : kind == 1 ? Kind::Sale
                                : Kind::RepairJob,
            .date = read.text("at"),
            .productName = read.text("product_name"),
            .party = read.optionalText("party"),
            .number = read.text("number"),
            .status = read.text("status"),
            .equipment = read.text("equipment"),
            .productNameModel = read.text("product_name_model")};
}

OperationsReportRepository::OperationsReportRepository(AppDatabase& database)
    : m_database(database)
{
}

QCoro::Task<QList<JobReportRow>> OperationsReportRepository::jobsCreatedIn(CompanyId companyId, QDate first, QDate last,
                                                                           JobRead read) const
{
    // The company goes in with the range so that its value leads the arguments, as its placeholder
    // comes first in the WHERE clause.
    const DayRange range = dayRange(QStringLiteral("j.created_at"), first, last, {companyId.value()});
    // The leaderboard's read leaves out the texts and the client: a year of a busy shop's jobs reads in a third of
    // the time.
    const QString whole =
        QStringLiteral("j.id, j.job_id, j.equipment, j.product_name_model, j.problems, j.status,\n"
                       "  j.job_status, j.delivery_status, j.action_taken, j.created_at, j.amount_by_engg,\n"
                       "  j.final_bill_amount, j.is_return_case, j.assigned_to, c.name AS client_name,\n"
                       "  (c.company_id = j.company_id AND c.is_deleted = 0) AS client_live\n"
                       "FROM inward_entries j LEFT JOIN clients c ON c.id = j.client_id");
    // With no columns of the client to show, this form drops the join as well.
    const QString assigned =
        QStringLiteral("j.id, j.created_at, j.status, j.job_status, j.delivery_status, j.amount_by_engg,\n"
                       "  j.assigned_to\n"
                       "FROM inward_entries j");
    // Starts with a space and AND because it is set directly behind the day condition; for a read
    // of all jobs it is empty.
    const QString only = read == JobRead::ReturnCases ? QStringLiteral(" AND j.is_return_case = 1")
                         : read == JobRead::Assigned  ? QStringLiteral(" AND j.assigned_to IS NOT NULL")
                                                      : QString();
    // All three fragments go into a single arg call, which fills the places in one pass, so a
    // percent sign inside a fragment is not taken for a place. The id in the ordering settles jobs
    // created at the same moment, which keeps the order stable between reads.
    return rawQueryRecords<JobReportRow>(m_database, QStringLiteral("inward_entries"),
                                         QStringLiteral("SELECT %1\n"
                                                        "WHERE j.company_id = ? AND %2%3\n"
                                                        "ORDER BY j.created_at DESC, j.id DESC")
                                             .arg(read == JobRead::Assigned ? assigned : whole, range.condition, only),
                                         range.args);
}

// The stored serials are lowered but the needle is used as given, so it must arrive in lower case:
// "AB1" would not be found in "ab12". Deleted purchases, deleted bills and drafts are left out.
// The result columns take their names from the first SELECT, so the later parts need just the same
// number of columns in the same order.
QCoro::Task<QList<SerialSighting>> OperationsReportRepository::serialSightings(CompanyId companyId,
                                                                               QString needle) const
{
    // A client's name counts only for a live client of the company; instr keeps the text free of LIKE's
    // wildcards. An empty serial holds no needle: saying so lets each part read the index of the rows that carry
    // a serial, and the bill items are read from theirs first, each matching one reaching its bill.
    const QString sql =
        QStringLiteral("SELECT 0 AS kind, pu.date AS at, pr.name AS product_name, pu.seller_name AS party,\n"
                       "  pu.invoice_no AS number, '' AS status, '' AS equipment, '' AS product_name_model\n"
                       "FROM purchases pu LEFT JOIN products pr ON pr.id = pu.product_id\n"
                       "WHERE pu.company_id = ? AND pu.is_deleted = 0 AND pu.serial_no != ''\n"
                       "  AND instr(lower(pu.serial_no), ?) > 0\n"
                       "UNION ALL\n"
                       "SELECT 1, i.date, pr.name,\n"
                       "  CASE WHEN c.company_id = i.company_id AND c.is_deleted = 0 THEN c.name END,\n"
                       "  i.invoice_number, '', '', ''\n"
                       "FROM invoice_items ii CROSS JOIN invoices i ON i.id = ii.invoice_id\n"
                       "  LEFT JOIN products pr ON pr.id = ii.product_id LEFT JOIN clients c ON c.id = i.client_id\n"
                       "WHERE ii.serial_no != '' AND instr(lower(ii.serial_no), ?) > 0\n"
                       "  AND i.company_id = ? AND i.is_deleted = 0 AND i.is_draft = 0\n"
                       "UNION ALL\n"
                       "SELECT 2, j.created_at, '',\n"
                       "  CASE WHEN c.company_id = j.company_id AND c.is_deleted = 0 THEN c.name END,\n"
                       "  j.job_id, j.status, j.equipment, j.product_name_model\n"
                       "FROM inward_entries j LEFT JOIN clients c ON c.id = j.client_id\n"
                       "WHERE j.company_id = ? AND j.serial_no_imei != '' AND instr(lower(j.serial_no_imei), ?) > 0");
    const qint64 company = companyId.value();
    // The arguments follow the placeholders from top to bottom, and the middle part differs:
    // purchases take company then needle, sales needle then company, jobs company then needle. The
    // statement has no ORDER BY, so a caller that needs the sightings by date has to sort them.
    return rawQueryRecords<SerialSighting>(m_database, QStringLiteral("purchases"), sql,
                                           {company, needle, needle, company, company, needle});
}

} // namespace larkmend::data
