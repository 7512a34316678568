#pragma once

#include "data/app_database.h"
#include "data/company_records.h"
#include "data/record_id.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace larkmend::data {

// One bill, payment or sales return of a client, as the client's ledger lists it.
struct LedgerEntry {
    enum class Kind { Invoice, Payment, SalesReturn };
    Kind kind = Kind::Invoice;
    QString date;        // as stored: the bill's date, the payment's typed date, the return date
    QString reference;   // the invoice number; the payment mode; the return's id
    QString paymentType; // payments only
    double amount = 0.0; // the bill's total, the payment's amount, the refund
};

// A client as a picker lists it: what its rows show and search.
struct ClientSummary {
    qint64 id = 0;
    QString name;
    QString mobile;
    QString address;
};

// The SQL of the `clients` table. Clients are never removed: a deleted one keeps its row with `is_deleted` 1
// and leaves every list and count here. A client is reached by its id only within its own company. An empty
// search text means no search; otherwise name, mobile, e-mail and type are matched with LIKE.
class ClientRepository {
public:
    explicit ClientRepository(AppDatabase& database = AppDatabase::instance());

    // Newest first. Without a limit (a negative one) the read is a whole list, read behind the screens' pages.
    QCoro::Task<QList<Client>> listClients(CompanyId companyId, int limit, int offset, QString search) const;
    // The live clients whose name, mobile or address contains `search` (ASCII letter case ignored; an empty search
    // finds every one), newest first: `count` of them from `offset`. Only their summaries are read.
    QCoro::Task<QList<ClientSummary>> findClientSummaries(CompanyId companyId, QString search, int offset,
                                                          int count) const;
    // The live clients of the company among these ids, in no particular order: the few a form or a page names.
    QCoro::Task<QList<Client>> listClientsById(CompanyId companyId, QList<qint64> clientIds) const;
    // The number of clients the same search lists, without limit and offset.
    QCoro::Task<qint64> countClients(CompanyId companyId, QString search) const;
    // Returns the rows changed: 0 for an id of no client of the company.
    QCoro::Task<int> markClientDeleted(CompanyId companyId, Id<Client> clientId) const;
    QCoro::Task<qint64> insertClient(Client client) const;
    // Inserts every client in one transaction, all or none; returns how many rows it inserted.
    QCoro::Task<int> insertClients(QList<Client> clients) const;
    // Rewrites every column of the row of the client's id within the client's company; returns the rows changed.
    QCoro::Task<int> updateClientRecord(Client client) const;
    // The client's live, final bills (not deleted, not drafts), then its payments, then its sales returns, each
    // in the order stored, read in one job.
    QCoro::Task<QList<LedgerEntry>> listLedgerEntries(CompanyId companyId, Id<Client> clientId) const;

private:
    AppDatabase& m_database;
};

} // namespace larkmend::data
