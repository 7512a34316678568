#include "data/inward_entry_repository.h"

#include "data/repository_queries.h"

namespace larkmend::data {

namespace {

const QString kInwardEntries = QStringLiteral("inward_entries");
// A job search: job number, serial or IMEI, client's name or equipment; through the search index, its rows are
// read first.
const QString kJobSearch =
    QStringLiteral("LEFT JOIN clients c ON i.client_id = c.id\n"
                   "WHERE i.company_id = ?\n"
                   "AND (i.job_id LIKE ? OR i.serial_no_imei LIKE ? OR c.name LIKE ? OR i.equipment LIKE ?)\n");
const QString kIndexedJobs = QStringLiteral("FROM search.job_terms s\n"
                                            "CROSS JOIN inward_entries i ON i.id = s.rowid AND s.job_terms MATCH ?\n");

// The whole list of a company's jobs stops at this many.
constexpr int kAllEntriesLimit = 100000;

sqlite::QueryOptions companyEntries(CompanyId companyId)
{
    return listOptions(QStringLiteral("company_id = ?"), {companyId.value()}, QStringLiteral("created_at DESC"));
}

} // namespace

InwardEntryRepository::InwardEntryRepository(AppDatabase& database)
    : m_database(database)
{
}

QCoro::Task<QList<InwardEntry>> InwardEntryRepository::listInwardEntriesPage(CompanyId companyId, int offset,
                                                                             QString search) const
{
    if (search.isEmpty())
        return queryRecords<InwardEntry>(m_database, kInwardEntries, pageOptions(companyEntries(companyId), offset));
    const QString pattern = searchPattern(search);
    const QString order = QStringLiteral("ORDER BY i.created_at DESC\n"
                                         "LIMIT ? OFFSET ?");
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
    return searchCount(m_database, QStringLiteral("job_terms"), search,
                       QStringLiteral("SELECT COUNT(*) FROM inward_entries i\n") + kJobSearch,
                       QStringLiteral("SELECT COUNT(*) ") + kIndexedJobs + kJobSearch,
                       {companyId.value(), pattern, pattern, pattern, pattern});
}

QCoro::Task<QList<InwardEntry>> InwardEntryRepository::listInwardEntries(CompanyId companyId) const
{
    sqlite::QueryOptions options = companyEntries(companyId);
    options.limit = kAllEntriesLimit;
    options.offset = 0;
    return queryRecords<InwardEntry>(m_database, kInwardEntries, std::move(options));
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
    return insertRow(m_database, kInwardEntries, entry.toRow());
}

QCoro::Task<int> InwardEntryRepository::updateInwardEntryRecord(InwardEntry entry) const
{
    return updateCompanyRow(m_database, kInwardEntries, entry.toRow(), entry.companyId, entry.id,
                            QStringLiteral("Inward entry"));
}

} // namespace larkmend::data
