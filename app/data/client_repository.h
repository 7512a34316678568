#pragma once

#include "data/app_database.h"
#include "data/company_records.h"
#include "data/record_id.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace larkmend::data {

// The SQL of the `clients` table. Clients are never removed: a deleted one keeps its row with `is_deleted` 1
// and leaves every list and count here. A client is reached by its id only within its own company. An empty
// search text means no search; otherwise name, mobile, e-mail and type are matched with LIKE.
class ClientRepository {
public:
    explicit ClientRepository(AppDatabase& database = AppDatabase::instance());

    // Newest first.
    QCoro::Task<QList<Client>> listClients(CompanyId companyId, int limit, int offset, QString search) const;
    // The number of clients the same search lists, without limit and offset.
    QCoro::Task<qint64> countClients(CompanyId companyId, QString search) const;
    // Returns the rows changed: 0 for an id of no client of the company.
    QCoro::Task<int> markClientDeleted(CompanyId companyId, Id<Client> clientId) const;
    QCoro::Task<qint64> insertClient(Client client) const;
    // Rewrites every column of the row of the client's id within the client's company; returns the rows changed.
    QCoro::Task<int> updateClientRecord(Client client) const;

private:
    AppDatabase& m_database;
};

} // namespace larkmend::data
