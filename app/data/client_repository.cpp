#include "data/client_repository.h"

#include "data/repository_queries.h"
#include "data/row_reader.h"

namespace larkmend::data {

namespace {

const QString kClients = QStringLiteral("clients");

} // namespace

ClientRepository::ClientRepository(AppDatabase& database)
    : m_database(database)
{
}

QCoro::Task<QList<Client>> ClientRepository::listClients(CompanyId companyId, int limit, int offset,
                                                         QString search) const
{
    sqlite::QueryOptions options;
    options.orderBy = QStringLiteral("id DESC");
    options.limit = limit;
    options.offset = offset;
    if (search.isEmpty()) {
        options.where = QStringLiteral("company_id = ? AND is_deleted = ?");
        options.whereArgs = {companyId.value(), 0};
    } else {
        const QString pattern = searchPattern(search);
        options.where = QStringLiteral("company_id = ? AND is_deleted = ? AND "
                                       "(name LIKE ? OR mobile LIKE ? OR email LIKE ? OR type LIKE ?)");
        options.whereArgs = {companyId.value(), 0, pattern, pattern, pattern, pattern};
    }
    return queryRecords<Client>(m_database, kClients, std::move(options));
}

QCoro::Task<qint64> ClientRepository::countClients(CompanyId companyId, QString search) const
{
    if (search.isEmpty())
        return queryCount(m_database,
                          QStringLiteral("SELECT COUNT(*) FROM clients WHERE company_id = ? AND is_deleted = 0"),
                          {companyId.value()});
    const QString pattern = searchPattern(search);
    return queryCount(m_database,
                      QStringLiteral("SELECT COUNT(*) FROM clients\n"
                                     "WHERE company_id = ? AND is_deleted = 0\n"
                                     "AND (name LIKE ? OR mobile LIKE ? OR email LIKE ? OR type LIKE ?)"),
                      {companyId.value(), pattern, pattern, pattern, pattern});
}

QCoro::Task<int> ClientRepository::markClientDeleted(CompanyId companyId, Id<Client> clientId) const
{
    return setCompanyRowFlag(m_database, kClients, QStringLiteral("is_deleted"), companyId, clientId.value());
}

QCoro::Task<qint64> ClientRepository::insertClient(Client client) const
{
    return insertRow(m_database, kClients, client.toRow());
}

QCoro::Task<int> ClientRepository::updateClientRecord(Client client) const
{
    return updateCompanyRow(m_database, kClients, client.toRow(), client.companyId, client.id,
                            QStringLiteral("Client"));
}

} // namespace larkmend::data
