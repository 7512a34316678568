#include "data/inward_entry_repository.h"

#include "data/app_database.h"
#include "data/query_parts.h"
#include "data/record_list.h"
#include "data/row_reader.h"

namespace larkmend::data {

namespace {

const QString kInwardEntries = QStringLiteral("inward_entries");

sqlite::QueryOptions companyEntries(qint64 companyId)
{
    sqlite::QueryOptions options;
    options.where = QStringLiteral("company_id = ?");
    options.whereArgs = {companyId};
    options.orderBy = QStringLiteral("created_at DESC");
    return options;
}

QCoro::Task<std::optional<InwardEntry>> findFirst(QString condition, QVariantList args)
{
    const sqlite::Database db = co_await AppDatabase::instance().getDatabase();
    sqlite::QueryOptions options;
    options.where = std::move(condition);
    options.whereArgs = std::move(args);
    auto querying = db.query(kInwardEntries, std::move(options));
    const sqlite::Rows rows = co_await querying;
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return InwardEntry::fromRow(rows.first());
}

} // namespace

QCoro::Task<QList<InwardEntry>> InwardEntryRepository::listInwardEntriesPage(qint64 companyId, int offset,
                                                                             QString search) const
{
    const sqlite::Database db = co_await AppDatabase::instance().getDatabase();
    if (search.isEmpty()) {
        sqlite::QueryOptions options = companyEntries(companyId);
        options.limit = 10;
        options.offset = offset;
        auto reading = queryRecordList<InwardEntry>(db, kInwardEntries, std::move(options));
        co_return co_await reading;
    }
    const QString pattern = searchPattern(search);
    QVariantList args{companyId, pattern, pattern, pattern, pattern, 10, offset};
    auto reading = rawQueryRecordList<InwardEntry>(
        db, kInwardEntries,
        QStringLiteral("SELECT i.* FROM inward_entries i\n"
                       "LEFT JOIN clients c ON i.client_id = c.id\n"
                       "WHERE i.company_id = ?\n"
                       "AND (i.job_id LIKE ? OR i.serial_no_imei LIKE ? OR c.name LIKE ? OR i.equipment LIKE ?)\n"
                       "ORDER BY i.created_at DESC\n"
                       "LIMIT ? OFFSET ?"),
        std::move(args));
    co_return co_await reading;
}

QCoro::Task<qint64> InwardEntryRepository::countInwardEntries(qint64 companyId, QString search) const
{
    const sqlite::Database db = co_await AppDatabase::instance().getDatabase();
    QString sql = QStringLiteral("SELECT COUNT(*) FROM inward_entries WHERE company_id = ?");
    QVariantList args{companyId};
    if (!search.isEmpty()) {
        const QString pattern = searchPattern(search);
        sql = QStringLiteral("SELECT COUNT(*) FROM inward_entries i\n"
                             "LEFT JOIN clients c ON i.client_id = c.id\n"
                             "WHERE i.company_id = ?\n"
                             "AND (i.job_id LIKE ? OR i.serial_no_imei LIKE ? OR c.name LIKE ? OR i.equipment LIKE ?)");
        args << pattern << pattern << pattern << pattern;
    }
    auto counting = db.rawQuery(std::move(sql), std::move(args));
    const sqlite::Rows rows = co_await counting;
    co_return firstInteger(rows);
}

QCoro::Task<QList<InwardEntry>> InwardEntryRepository::listInwardEntries(qint64 companyId) const
{
    const sqlite::Database db = co_await AppDatabase::instance().getDatabase();
    sqlite::QueryOptions options = companyEntries(companyId);
    options.limit = 100000;
    options.offset = 0;
    auto reading = queryRecordList<InwardEntry>(db, kInwardEntries, std::move(options));
    co_return co_await reading;
}

QCoro::Task<std::optional<InwardEntry>> InwardEntryRepository::findInwardEntryByJobId(qint64 companyId,
                                                                                      QString jobId) const
{
    return findFirst(QStringLiteral("job_id = ? AND company_id = ?"), {jobId, companyId});
}

QCoro::Task<std::optional<InwardEntry>> InwardEntryRepository::findInwardEntryById(qint64 companyId, qint64 id) const
{
    return findFirst(kIdInCompany, {id, companyId});
}

QCoro::Task<qint64> InwardEntryRepository::insertInwardEntry(InwardEntry entry) const
{
    const sqlite::Database db = co_await AppDatabase::instance().getDatabase();
    auto inserting = db.insert(kInwardEntries, entry.toRow());
    co_return co_await inserting;
}

QCoro::Task<int> InwardEntryRepository::updateInwardEntryRecord(InwardEntry entry) const
{
    const sqlite::Database db = co_await AppDatabase::instance().getDatabase();
    auto updating = db.update(kInwardEntries, entry.toRow(), kIdInCompany, {nullable(entry.id), entry.companyId});
    co_return co_await updating;
}

} // namespace larkmend::data
