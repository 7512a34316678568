#include "data/clients_state.h"

#include "data/client_repository.h"
#include "platform/app_error.h"
#include "platform/console.h"

#include <QPointer>

namespace larkmend::data {

namespace {

// The screens that need every client read this many at most.
constexpr int kAllClientsLimit = 10000;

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
}

// The reloads report their own failures, so a store that went through answers true whatever they meet.
template<typename Write>
QCoro::Task<bool> ClientsState::storeThenReload(CompanyId companyId, QString failureLine, bool deletes, Write write)
{
    QPointer<ClientsState> self(this);
    try {
        const ClientRepository repository;
        auto writing = write(repository);
        co_await writing;
    } catch (...) {
        platform::consoleLine(failureLine + platform::describeError(std::current_exception()));
        co_return false;
    }
    if (!self)
        co_return true;
    auto fetchingPage = deletes ? m_page->fetchAfterDelete(companyId) : m_page->fetch(companyId);
    co_await fetchingPage;
    if (!self)
        co_return true;
    auto fetchingAll = fetchAllClients(companyId);
    co_await fetchingAll;
    co_return true;
}

void ClientsState::setCurrentCompany(qint64 companyId)
{
    if (!m_followedCompany.moveTo(companyId))
        return;
    m_page->reset();
    fetchClientsPage(companyId); // started, not awaited
    fetchAllClients(companyId);  // started, not awaited
}

QCoro::Task<void> ClientsState::fetchClientsPage(CompanyId companyId)
{
    return m_page->fetch(companyId);
}

QCoro::Task<void> ClientsState::fetchAllClients(CompanyId companyId)
{
    QPointer<ClientsState> self(this);
    const quint64 ticket = m_allClientsGeneration.begin();
    try {
        const ClientRepository repository;
        auto listing = repository.listClients(companyId, kAllClientsLimit, 0, QString());
        QList<Client> clients = co_await listing;
        if (!self || !m_allClientsGeneration.isCurrent(ticket))
            co_return;
        m_allClients = std::move(clients);
        emit changed();
    } catch (...) {
        if (self && m_allClientsGeneration.isCurrent(ticket))
            platform::consoleLine(QStringLiteral("Error fetching all clients: ") +
                                  platform::describeError(std::current_exception()));
    }
}

QCoro::Task<void> ClientsState::searchClients(CompanyId companyId, QString text)
{
    return m_page->search(companyId, std::move(text));
}

QCoro::Task<void> ClientsState::nextClientsPage(CompanyId companyId)
{
    return m_page->nextPage(companyId);
}

QCoro::Task<void> ClientsState::previousClientsPage(CompanyId companyId)
{
    return m_page->previousPage(companyId);
}

QCoro::Task<void> ClientsState::goToClientsPage(CompanyId companyId, int page)
{
    return m_page->goToPage(companyId, page);
}

QCoro::Task<bool> ClientsState::addClient(Client client)
{
    const CompanyId companyId = client.companyId;
    return storeThenReload(
        companyId, QStringLiteral("Error adding client: "), false,
        [client = std::move(client)](const ClientRepository& repository) { return repository.insertClient(client); });
}

QCoro::Task<bool> ClientsState::updateClient(Client client)
{
    const CompanyId companyId = client.companyId;
    return storeThenReload(companyId, QStringLiteral("Error updating client: "), false,
                           [client = std::move(client)](const ClientRepository& repository) {
                               return repository.updateClientRecord(client);
                           });
}

QCoro::Task<bool> ClientsState::softDeleteClient(CompanyId companyId, Id<Client> clientId)
{
    return storeThenReload(companyId, QStringLiteral("Error soft deleting client: "), true,
                           [companyId, clientId](const ClientRepository& repository) {
                               return repository.markClientDeleted(companyId, clientId);
                           });
}

} // namespace larkmend::data
