/*
 * Keeps the clients of the current company for the screens: one searchable page, and the whole
 * list once something has asked for it. Writes go to the repository and do not touch the lists
 * themselves; the announced change comes back through followChange, which reads them again. Moving
 * to another company drops both lists and makes reads still under way stale. Since the object may
 * be destroyed during a wait, the reloads check it before touching its members.
 */
#include "data/clients_state.h"

#include "data/client_repository.h"
#include "platform/app_error.h"
#include "platform/console.h"

#include <QPointer>

namespace larkmend::data {

namespace {

// The pickers offer every live client of the company, however many: SQLite reads a negative limit as none.
constexpr int kEveryClient = -1;

// Gives listClients the shape the paged list calls, with the page size filled in.
QCoro::Task<QList<Client>> listClientsPage(const ClientRepository& repository, CompanyId companyId, int offset,
                                           QString search)
{
    return repository.listClients(companyId, kPageSize, offset, std::move(search));
}

} // namespace

ClientsState::ClientsState(QObject* parent)
    : QObject(parent)
    , m_page(PagedListState<Client>::over<ClientRepository>(&ClientRepository::countClients, &listClientsPage,
                                                            QStringLiteral("Error fetching clients: "), this))
{
    connect(m_page, &PagedListBase::changed, this, &ClientsState::changed);
    DataChanges::instance().follow(this, ChangedTable::Clients,
                                   [this](DataChange change) { return followChange(std::move(change)); });
}

// The reloads that follow report their own failures, so a store that went through answers true whatever they
// meet. A write by id answers the rows it changed and an insert the new id, which is never 0: a 0 is a write that
// reached no client of the company, and fails.
template<typename Write>
QCoro::Task<bool> ClientsState::store(CompanyId companyId, QString failureLine, Write write)
{
    try {
        const ClientRepository repository;
        auto writing = m_followedCompany.own(this, companyId.value(), write(repository));
        const auto written = co_await writing;
        if (written == 0)
            throw platform::AppError(QStringLiteral("No such client in this company"));
    } catch (...) {
        platform::consoleLine(failureLine + platform::describeError(std::current_exception()));
        co_return false;
    }
    co_return true;
}

// Reloads the page first and the whole list second, the latter only if it was ever fetched. A
// change in another company is ignored.
QCoro::Task<void> ClientsState::followChange(DataChange change)
{
    if (!m_followedCompany.follows(change.companyId))
        co_return;
    // The pointer turns null if the object is destroyed while the page loads, and is tested before
    // any member is read again.
    QPointer<ClientsState> self(this);
    const CompanyId companyId = change.companyId;
    auto fetchingPage = m_page->fetchAfterDelete(companyId);
    co_await fetchingPage;
    if (!self || !m_allClientsWanted)
        co_return;
    auto fetchingAll = fetchAllClients(companyId);
    co_await fetchingAll;
}

// Unlike store, this catches nothing: a failed import throws to the caller, who otherwise gets the
// number inserted.
QCoro::Task<int> ClientsState::addClients(CompanyId companyId, QList<Client> clients)
{
    // A local, so that it lives until the awaited insert has finished with it.
    const ClientRepository repository;
    auto storing = m_followedCompany.own(this, companyId.value(), repository.insertClients(std::move(clients)));
    co_return co_await storing;
}

// Setting the company already shown does nothing, so the lists are not read twice.
void ClientsState::setCurrentCompany(qint64 companyId)
{
    if (!m_followedCompany.moveTo(companyId))
        return;
    m_page->reset();
    m_page->fetch(companyId); // started, not awaited
    // A read still under way is of the company before.
    m_allClientsGeneration.begin();
    m_allClients.clear();
    if (m_allClientsWanted)
        fetchAllClients(companyId); // started, not awaited
}

QCoro::Task<void> ClientsState::fetchAllClients(CompanyId companyId)
{
    QPointer<ClientsState> self(this);
    // Set before the read and kept even if it fails, so the next change or move to another company
    // tries again.
    m_allClientsWanted = true;
    // Each call takes a new ticket and thereby outdates the earlier ones. Of two overlapping reads
    // only the later may store its list, even if the earlier finishes last.
    const quint64 ticket = m_allClientsGeneration.begin();
    try {
        const ClientRepository repository;
        auto listing = repository.listClients(companyId, kEveryClient, 0, QString());
        QList<Client> clients = co_await listing;
        if (!self || !m_allClientsGeneration.isCurrent(ticket))
            co_return;
        m_allClients = std::move(clients);
        emit changed();
    } catch (...) {
        // A failure of an outdated read is dropped in silence, and the list held so far stays in
        // place.
        if (self && m_allClientsGeneration.isCurrent(ticket))
            platform::consoleLine(QStringLiteral("Error fetching all clients: ") +
                                  platform::describeError(std::current_exception()));
    }
}

QCoro::Task<bool> ClientsState::addClient(Client client)
{
    // The company is copied out first, because the closure below takes the client by move.
    const CompanyId companyId = client.companyId;
    return store(
        companyId, QStringLiteral("Error adding client: "),
        [client = std::move(client)](const ClientRepository& repository) { return repository.insertClient(client); });
}

QCoro::Task<bool> ClientsState::updateClient(Client client)
{
    const CompanyId companyId = client.companyId;
    // An update that matches no client of the company changes 0 rows, which store turns into a
    // failure line and false.
    return store(companyId, QStringLiteral("Error updating client: "),
                 [client = std::move(client)](const ClientRepository& repository) {
                     return repository.updateClientRecord(client);
                 });
}

QCoro::Task<bool> ClientsState::softDeleteClient(CompanyId companyId, Id<Client> clientId)
{
    return store(companyId, QStringLiteral("Error soft deleting client: "),
                 [companyId, clientId](const ClientRepository& repository) {
                     return repository.markClientDeleted(companyId, clientId);
                 });
}

} // namespace larkmend::data
