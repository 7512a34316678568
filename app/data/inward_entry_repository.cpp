/*
 * Builds the SQL for one company's repair jobs and hands it to the shared query helpers together
 * with its arguments. Reads and the plain insert and update pass straight through those helpers,
 * the two writes wrapped in a call that announces the change. The two saves that can give out a
 * job number run a transaction of their own: takeJobNumber raises the company's counter inside it,
 * and a ChangeList gathers what was touched. That list is announced once the transaction has been
 * awaited, so followers do not hear of a save that failed.
 */
#include "data/inward_entry_repository.h"

#include "data/data_change.h"
#include "data/repository_queries.h"

#include <utility>

namespace larkmend::data {

namespace {

const QString kInwardEntries = QStringLiteral("inward_entries");
// A job search: job number, serial or IMEI, client's name or equipment; through the search index, its rows are
// read first.
const QString kJobSearch = QStringLiteral("LEFT JOIN clients c ON i.client_id = c.id\n"
                                          "WHERE i.company_id = ?\n"
                                          "AND (i.job_id LIKE ? ESCAPE '\\' OR i.serial_no_imei LIKE ? ESCAPE '\\' OR "
                                          "c.name LIKE ? ESCAPE '\\' OR i.equipment LIKE ? ESCAPE '\\')\n");
// CROSS JOIN makes SQLite keep the written order: the index's matches form the outer loop and each
// reaches its job by id. The MATCH placeholder stands ahead of those in kJobSearch, so in a joined
// statement the index term is bound before the company and the patterns.
const QString kIndexedJobs = QStringLiteral("FROM search.job_terms s\n"
                                            "CROSS JOIN inward_entries i ON i.id = s.rowid AND s.job_terms MATCH ?\n");

// The whole list of a company's jobs stops at this many.
constexpr int kAllEntriesLimit = 100000;

// Shared by the page and the whole list, so both show a company's jobs in the same order.
sqlite::QueryOptions companyEntries(CompanyId companyId)
{
    return listOptions(QStringLiteral("company_id = ?"), {companyId.value()}, QStringLiteral("created_at DESC"));
}

// The columns that belong to the job's identity and its billing: no job save rewrites them.
const QStringList kKeptColumns{QStringLiteral("id"), QStringLiteral("company_id"), QStringLiteral("status"),
                               QStringLiteral("created_at"), QStringLiteral("job_id")};

// Worker side, inside a transaction: the company's next job number, with its counter raised.
QString takeJobNumber(sqlite::Executor& e, qint64 companyId, ChangeList& changes)
{
    const sqlite::Rows rows =
        e.rawQuery(QStringLiteral("SELECT job_id_style, job_id_start FROM companies WHERE id = ?"), {companyId});
    // Thrown inside the caller's transaction, so no job is stored for a company that does not
    // exist.
    if (rows.isEmpty())
        throw platform::AppError(QStringLiteral("Company not found"));
    const sqlite::Row& company = rows.first();
    const QString style = company.value(QStringLiteral("job_id_style")).toString();
    const QVariant start = company.value(QStringLiteral("job_id_start"));
    // The counter holds the last number given out, and a null counter counts as 1. With a start of
    // 41 the job gets 42; with null it gets 2.
    const qint64 next = (start.isNull() ? 1 : start.toLongLong()) + 1;
    // Repeats the sum above in SQL, null handling included, so the stored counter equals the
    // number just taken. Change one and the other must follow. As both run in the caller's
    // transaction, a failed save gives the number back.
    e.rawUpdate(QStringLiteral("UPDATE companies SET job_id_start = COALESCE(job_id_start, 1) + 1 WHERE id = ?"),
                {companyId});
    // The counter is a column of the company's row, so followers of companies must hear of this
    // write as well as followers of jobs.
    changes.add(ChangedTable::Companies, companyId, companyId);
    return style + QString::number(next);
}

} // namespace

InwardEntryRepository::InwardEntryRepository(AppDatabase& database)
    : m_database(database)
{
}

QCoro::Task<QList<InwardEntry>> InwardEntryRepository::listInwardEntriesPage(CompanyId companyId, int offset,
                                                                             QString search) const
{
    // Without a search, neither the join to clients nor the LIKE patterns are needed.
    if (search.isEmpty())
        return queryRecords<InwardEntry>(m_database, kInwardEntries, pageOptions(companyEntries(companyId), offset));
    const QString pattern = searchPattern(search);
    const QString order = QStringLiteral("ORDER BY i.created_at DESC\n"
                                         "LIMIT ? OFFSET ?");
    // Both statements are handed over, the plain one and the one led by the index. They end in the
    // same text, so one argument list serves both: the company, the pattern once for each of the
    // four LIKEs, then limit and offset. A further searched column needs one more pattern here and
    // in the count.
    return searchRecords<InwardEntry>(m_database, kInwardEntries, QStringLiteral("job_terms"), search,
                                      QStringLiteral("SELECT i.* FROM inward_entries i\n") + kJobSearch + order,
                                      QStringLiteral("SELECT i.* ") + kIndexedJobs + kJobSearch + order,
                                      {companyId.value(), pattern, pattern, pattern, pattern, kPageSize, offset});
}

QCoro::Task<qint64> InwardEntryRepository::countInwardEntries(CompanyId companyId, QString search) const
{
    if (search.isEmpty())
        return queryCount(m_database, QStringLiteral("SELECT COUNT(*) FROM inward_entries WHERE company_id = ?"),
                          {companyId.value()});
    const QString pattern = searchPattern(search);
    // Filters through the same kJobSearch as the page, so the total agrees with the rows that can
    // be paged through. The arguments are the page's without the last two.
    return searchCount(m_database, QStringLiteral("job_terms"), search,
                       QStringLiteral("SELECT COUNT(*) FROM inward_entries i\n") + kJobSearch,
                       QStringLiteral("SELECT COUNT(*) ") + kIndexedJobs + kJobSearch,
                       {companyId.value(), pattern, pattern, pattern, pattern});
}

QCoro::Task<QList<InwardEntry>> InwardEntryRepository::listInwardEntries(CompanyId companyId) const
{
    sqlite::QueryOptions options = companyEntries(companyId);
    // As the newest come first, a company past the limit loses its oldest jobs from this list.
    options.limit = kAllEntriesLimit;
    options.offset = 0;
    return queryRecords<InwardEntry>(m_database, kInwardEntries, std::move(options), sqlite::Lane::Background);
}

QCoro::Task<std::optional<InwardEntry>> InwardEntryRepository::findInwardEntryByJobId(CompanyId companyId,
                                                                                      QString jobId) const
{
    return queryFirstRecord<InwardEntry>(
        m_database, kInwardEntries,
        listOptions(QStringLiteral("job_id = ? AND company_id = ?"), {jobId, companyId.value()}));
}

QCoro::Task<std::optional<InwardEntry>> InwardEntryRepository::findInwardEntryById(CompanyId companyId,
                                                                                   Id<InwardEntry> id) const
{
    return queryFirstRecord<InwardEntry>(m_database, kInwardEntries,
                                         listOptions(kIdInCompany, {id.value(), companyId.value()}));
}

QCoro::Task<qint64> InwardEntryRepository::insertInwardEntry(InwardEntry entry) const
{
    const qint64 companyId = entry.companyId;
    return announceAdded(insertRow(m_database, kInwardEntries, entry.toRow()), ChangedTable::InwardEntries, companyId);
}

QCoro::Task<int> InwardEntryRepository::updateInwardEntryRecord(InwardEntry entry) const
{
    const qint64 companyId = entry.companyId;
    // The -1 for a missing id goes into the announcement alone; the update is given the optional
    // itself.
    const qint64 id = entry.id.value_or(-1);
    return announceWritten(updateCompanyRow(m_database, kInwardEntries, entry.toRow(), companyId, entry.id,
                                            QStringLiteral("Inward entry")),
                           ChangedTable::InwardEntries, companyId, id);
}

QCoro::Task<InwardEntry> InwardEntryRepository::insertNumberedInwardEntry(InwardEntry entry) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    // The entry is captured by copy, so the transaction's work does not lean on this coroutine's
    // own variables.
    auto inserting = db.transaction([entry](sqlite::Executor& e) {
        ChangeList changes;
        InwardEntry numbered = entry;
        numbered.jobId = takeJobNumber(e, entry.companyId, changes);
        sqlite::Row row = numbered.toRow();
        // Any id the caller left in the entry is dropped, so the database assigns a new one and an
        // existing job cannot be hit.
        row.remove(QStringLiteral("id"));
        numbered.id = e.insert(kInwardEntries, row);
        changes.addNew(ChangedTable::InwardEntries, entry.companyId, *numbered.id);
        return std::pair(numbered, changes);
    });
    const auto [numbered, changes] = co_await inserting;
    // Reached only when the transaction has succeeded; a failure leaves through the await above
    // and nothing is announced.
    auto announcing = DataChanges::instance().announce(changes);
    co_await announcing;
    co_return numbered;
}

QCoro::Task<void> InwardEntryRepository::updateInwardEntryColumns(InwardEntry entry, QStringList columns) const
{
    const QString record = QStringLiteral("Job");
    // Checked before the database is asked for, so an entry that was never stored fails early.
    const qint64 id = requireId(entry.id, record);
    const sqlite::Row full = entry.toRow();
    sqlite::Row values;
    for (const QString& column : std::as_const(columns)) {
        // A kept column, or a name the row does not know, is skipped without an error: asking for
        // "status" writes nothing for it.
        if (!kKeptColumns.contains(column) && full.contains(column))
            values.insert(column, full.value(column));
    }
    const sqlite::Database db = co_await m_database.getDatabase();
    auto updating = db.transaction([values, id, companyId = entry.companyId](sqlite::Executor& e) {
        // One read answers two questions: whether the company holds this job, and whether it
        // already has a number. It runs inside the transaction, so the answer still holds when the
        // update is made.
        const sqlite::Rows stored = e.rawQuery(
            QStringLiteral("SELECT job_id FROM inward_entries WHERE id = ? AND company_id = ?"), {id, companyId});
        if (stored.isEmpty())
            throw platform::AppError(QStringLiteral("Job not found"));
        ChangeList changes;
        sqlite::Row written = values;
        // A null number reads as an empty text here, so both count as missing. The number goes
        // into the same update as the named columns.
        if (stored.first().value(QStringLiteral("job_id")).toString().isEmpty())
            written.insert(QStringLiteral("job_id"), takeJobNumber(e, companyId, changes));
        // An UPDATE with no columns to set is not valid SQL, so it is left out when no column
        // remains; the job is announced all the same.
        if (!written.isEmpty())
            e.update(kInwardEntries, written, kIdInCompany, {id, companyId});
        changes.add(ChangedTable::InwardEntries, companyId, id);
        return changes;
    });
    auto announcing = DataChanges::instance().announce(co_await updating);
    co_await announcing;
}

} // namespace larkmend::data
