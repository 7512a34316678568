/*
 * Runs the statements that list, search, count and change clients, and gathers the entries of a
 * client's ledger. Reads turn rows into records or summaries, with the values bound as arguments
 * rather than written into the SQL. Writes hand the changed company and client on to be announced,
 * so that whoever follows the clients table can read again. The object keeps nothing but a
 * reference to the database, which must outlive it and the tasks it starts.
 */
#include "data/client_repository.h"

#include "data/data_change.h"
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

// Builds the options and returns the task of queryRecords directly. The search conditions must
// stay the same as those in countClients, or a pager would count other clients than it shows.
QCoro::Task<QList<Client>> ClientRepository::listClients(CompanyId companyId, int limit, int offset,
                                                         QString search) const
{
    sqlite::QueryOptions options;
    // Ids serve as the order of entry, and the order is needed for paging: without it, limit and
    // offset could repeat or skip clients between pages.
    options.orderBy = QStringLiteral("id DESC");
    options.limit = limit;
    options.offset = offset;
    if (search.isEmpty()) {
        options.where = QStringLiteral("company_id = ? AND is_deleted = ?");
        options.whereArgs = {companyId.value(), 0};
    } else {
        const QString pattern = searchPattern(search);
        // ESCAPE makes the backslash the sign that takes a percent or underscore literally. The
        // one pattern is bound four times, once for each column, after the company and the flag.
        options.where = QStringLiteral("company_id = ? AND is_deleted = ? AND "
                                       "(name LIKE ? ESCAPE '\\' OR mobile LIKE ? ESCAPE '\\' OR email LIKE ? ESCAPE "
                                       "'\\' OR type LIKE ? ESCAPE '\\')");
        options.whereArgs = {companyId.value(), 0, pattern, pattern, pattern, pattern};
    }
    // Every client (no limit) is a whole list: it waits behind the pages.
    return queryRecords<Client>(m_database, kClients, std::move(options),
                                limit < 0 ? sqlite::Lane::Background : sqlite::Lane::Screen);
}

// Searches other columns than listClients: the address takes part here, e-mail and type do not.
// The number countClients gives is therefore not the length of this list.
QCoro::Task<QList<ClientSummary>> ClientRepository::findClientSummaries(CompanyId companyId, QString search, int offset,
                                                                        int count) const
{
    // Newest first through the company's index: the first rows of a search that many clients match come after a
    // short walk, and a rare one walks the company's clients once, reading four columns of each.
    const QString pattern = searchPattern(search);
    auto reading = rawQueryRows(m_database,
                                QStringLiteral("SELECT id, name, mobile, address FROM clients\n"
                                               "WHERE company_id = ? AND is_deleted = 0\n"
                                               "AND (name LIKE ? ESCAPE '\\' OR mobile LIKE ? ESCAPE '\\' "
                                               "OR address LIKE ? ESCAPE '\\')\n"
                                               "ORDER BY id DESC LIMIT ? OFFSET ?"),
                                {companyId.value(), pattern, pattern, pattern, count, offset});
    const sqlite::Rows rows = co_await reading;
    QList<ClientSummary> clients;
    clients.reserve(rows.size());
    for (const sqlite::Row& row : rows)
        clients.append({.id = row.value(QStringLiteral("id")).toLongLong(),
                        .name = row.value(QStringLiteral("name")).toString(),
                        .mobile = row.value(QStringLiteral("mobile")).toString(),
                        .address = row.value(QStringLiteral("address")).toString()});
    co_return clients;
}

// Deleted clients, clients of other companies and unknown ids are simply absent, so the answer may
// be shorter than the list asked for. An id given twice yields its client once.
QCoro::Task<QList<Client>> ClientRepository::listClientsById(CompanyId companyId, QList<qint64> clientIds) const
{
    // An empty list has to leave here, since the marks built below would be an empty text with no
    // last comma to chop.
    if (clientIds.isEmpty())
        co_return {};
    QVariantList args{companyId.value()};
    args.reserve(clientIds.size() + 1);
    for (const qint64 id : std::as_const(clientIds))
        args << id;
    // One mark for each id, without the trailing comma: three ids repeat to "?,?,?," and are cut
    // to "?,?,?". Each id takes one bound parameter and the company one more, so the list has to
    // stay within SQLite's limit on parameters.
    const QString marks = QStringLiteral("?,").repeated(clientIds.size()).chopped(1);
    auto reading = queryRecords<Client>(
        m_database, kClients,
        listOptions(QStringLiteral("company_id = ? AND is_deleted = 0 AND id IN (%1)").arg(marks), args));
    co_return co_await reading;
}

// Counts with the conditions of listClients, over all pages. The split by empty search mirrors
// that method and spares the plain count four LIKE tests on each row.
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
                                     "AND (name LIKE ? ESCAPE '\\' OR mobile LIKE ? ESCAPE '\\' OR email LIKE ? ESCAPE "
                                     "'\\' OR type LIKE ? ESCAPE '\\')"),
                      {companyId.value(), pattern, pattern, pattern, pattern});
}

// Sets the flag and leaves the other columns alone, so bills and payments that name the client
// still find its row.
QCoro::Task<int> ClientRepository::markClientDeleted(CompanyId companyId, Id<Client> clientId) const
{
    return announceWritten(
        setCompanyRowFlag(m_database, kClients, QStringLiteral("is_deleted"), companyId, clientId.value()),
        ChangedTable::Clients, companyId.value(), clientId.value());
}

QCoro::Task<qint64> ClientRepository::insertClient(Client client) const
{
    const qint64 companyId = client.companyId;
    return announceAdded(insertRow(m_database, kClients, client.toRow()), ChangedTable::Clients, companyId);
}

// The new ids are collected while inserting and announced together after the transaction, so a
// long import causes one announcement instead of one for each client.
QCoro::Task<int> ClientRepository::insertClients(QList<Client> clients) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    auto inserting = db.transaction([clients = std::move(clients)](sqlite::Executor& e) {
        ChangeList added;
        // The company is taken from each client, not from the list as a whole, so every change is
        // reported under the company of its own row.
        for (const Client& client : clients)
            added.addNew(ChangedTable::Clients, client.companyId, e.insert(kClients, client.toRow()));
        return std::pair(static_cast<int>(clients.size()), added);
    });
    // Awaiting the transaction first means that a failed import throws here and announces nothing.
    const auto [stored, added] = co_await inserting;
    auto announcing = DataChanges::instance().announce(added);
    co_await announcing;
    co_return stored;
}

QCoro::Task<int> ClientRepository::updateClientRecord(Client client) const
{
    const qint64 companyId = client.companyId;
    // The announcement needs a plain number, so a client without an id gets -1 there. The update
    // itself is given the optional id as it is.
    const qint64 clientId = client.id.value_or(-1);
    return announceWritten(
        updateCompanyRow(m_database, kClients, client.toRow(), companyId, client.id, QStringLiteral("Client")),
        ChangedTable::Clients, companyId, clientId);
}

// Reads three tables into one list without merging them by date; a caller that wants a running
// balance has to sort the entries first.
QCoro::Task<QList<LedgerEntry>> ClientRepository::listLedgerEntries(CompanyId companyId, Id<Client> clientId) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    const QVariantList args = {companyId.value(), clientId.value()};
    auto reading = db.run([args](sqlite::Executor& e) {
        QList<LedgerEntry> entries;
        // Reads columns by name, so each statement must rename its own to date, ref and amount.
        // Only the payments select payment_type; for bills and returns the lookup finds no such
        // column and the text stays empty.
        const auto append = [&entries](const sqlite::Rows& rows, LedgerEntry::Kind kind) {
            for (const sqlite::Row& row : rows)
                entries.append({.kind = kind,
                                .date = row.value(QStringLiteral("date")).toString(),
                                .reference = row.value(QStringLiteral("ref")).toString(),
                                .paymentType = row.value(QStringLiteral("payment_type")).toString(),
                                .amount = row.value(QStringLiteral("amount")).toDouble()});
        };
        append(e.rawQuery(QStringLiteral("SELECT date, invoice_number AS ref, total_amount AS amount FROM invoices\n"
                                         "WHERE company_id = ? AND client_id = ? AND is_deleted = 0 AND is_draft = 0\n"
                                         "ORDER BY id"),
                          args),
               LedgerEntry::Kind::Invoice);
        append(
            e.rawQuery(QStringLiteral("SELECT date, payment_mode AS ref, type AS payment_type, amount FROM payments\n"
                                      "WHERE company_id = ? AND client_id = ? ORDER BY id"),
                       args),
            LedgerEntry::Kind::Payment);
        // The reference is the return's numeric id turned into text, so return 12 shows as "12".
        append(e.rawQuery(QStringLiteral("SELECT return_date AS date, id AS ref, total_refund AS amount\n"
                                         "FROM sales_returns WHERE company_id = ? AND client_id = ? ORDER BY id"),
                          args),
               LedgerEntry::Kind::SalesReturn);
        return entries;
    });
    co_return co_await reading;
}

} // namespace larkmend::data
