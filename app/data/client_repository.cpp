#include "data/client_repository.h"

#include "data/query_parts.h"
#include "data/record_list.h"
#include "data/row_reader.h"

namespace larkmend::data {

namespace {

const QString kClients = QStringLiteral("clients");

} // namespace

ClientRepository::ClientRepository(AppDatabase& database)
    : m_database(database)
{
}

QCoro::Task<QList<Client>> ClientRepository::listClients(qint64 companyId, int limit, int offset, QString search) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    sqlite::QueryOptions options;
    options.orderBy = QStringLiteral("id DESC");
    options.limit = limit;
    options.offset = offset;
    if (search.isEmpty()) {
        options.where = QStringLiteral("company_id = ? AND is_deleted = ?");
        options.whereArgs = {companyId, 0};
    } else {
        const QString pattern = searchPattern(search);
        options.where = QStringLiteral("company_id = ? AND is_deleted = ? AND "
                                       "(name LIKE ? OR mobile LIKE ? OR email LIKE ? OR type LIKE ?)");
        options.whereArgs = {companyId, 0, pattern, pattern, pattern, pattern};
    }
    auto reading = queryRecordList<Client>(db, kClients, std::move(options));
    co_return co_await reading;
}

QCoro::Task<qint64> ClientRepository::countClients(qint64 companyId, QString search) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    QString sql = QStringLiteral("SELECT COUNT(*) FROM clients WHERE company_id = ? AND is_deleted = 0");
    QVariantList args{companyId};
    if (!search.isEmpty()) {
        const QString pattern = searchPattern(search);
        sql = QStringLiteral("SELECT COUNT(*) FROM clients\n"
                             "WHERE company_id = ? AND is_deleted = 0\n"
                             "AND (name LIKE ? OR mobile LIKE ? OR email LIKE ? OR type LIKE ?)");
        args << pattern << pattern << pattern << pattern;
    }
    auto counting = db.rawQuery(std::move(sql), std::move(args));
    const sqlite::Rows rows = co_await counting;
    co_return firstInteger(rows);
}

QCoro::Task<int> ClientRepository::markClientDeleted(qint64 companyId, qint64 clientId) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    sqlite::Row deleted{{QStringLiteral("is_deleted"), flagValue(true)}};
    auto updating = db.update(kClients, std::move(deleted), kIdInCompany, {clientId, companyId});
    co_return co_await updating;
}

QCoro::Task<qint64> ClientRepository::insertClient(Client client) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    auto inserting = db.insert(kClients, client.toRow());
    co_return co_await inserting;
}

QCoro::Task<int> ClientRepository::updateClientRecord(Client client) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    auto updating = db.update(kClients, client.toRow(), kIdInCompany, {nullable(client.id), client.companyId});
    co_return co_await updating;
}

} // namespace larkmend::data
