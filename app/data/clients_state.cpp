#include "data/clients_state.h"

#include "data/client_repository.h"
#include "data/page_read.h"
#include "platform/app_error.h"
#include "platform/console.h"

#include <QPointer>

namespace larkmend::data {

namespace {

// The screens that need every client read this many at most.
constexpr int kAllClientsLimit = 10000;

QCoro::Task<QList<Client>> listClientsPage(const ClientRepository& repository, qint64 companyId, int offset,
                                           QString search)
{
    return repository.listClients(companyId, PagedList<Client>::pageSize, offset, std::move(search));
}

} // namespace

ClientsState::ClientsState(QObject* parent)
    : QObject(parent)
{
}

// The reloads report their own failures, so a store that went through answers true whatever they meet.
template<typename Write>
QCoro::Task<bool> ClientsState::storeThenReload(qint64 companyId, QString failureLine, Write write)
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
    auto fetchingPage = fetchClientsPage(companyId);
    co_await fetchingPage;
    if (!self)
        co_return true;
    auto fetchingAll = fetchAllClients(companyId);
    co_await fetchingAll;
    co_return true;
}

QCoro::Task<void> ClientsState::fetchClientsPage(qint64 companyId)
{
    QPointer<ClientsState> self(this);
    const quint64 ticket = m_pageGeneration.begin();
    m_loading.begin();
    emit changed();

    auto reading = readPage<Client, ClientRepository>(companyId, m_page.offset(), m_page.searchQuery,
                                                      &ClientRepository::countClients, &listClientsPage);
    const PageRead<Client> read = co_await reading;
    if (!self)
        co_return;
    if (m_pageGeneration.isCurrent(ticket)) {
        read.applyTo(m_page);
        if (read.failure)
            platform::consoleLine(QStringLiteral("Error fetching clients: ") + *read.failure);
    }
    m_loading.end();
    emit changed();
}

QCoro::Task<void> ClientsState::fetchAllClients(qint64 companyId)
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

QCoro::Task<void> ClientsState::searchClients(qint64 companyId, QString text)
{
    m_page.searchQuery = std::move(text);
    m_page.currentPage = 0;
    auto fetching = fetchClientsPage(companyId);
    co_await fetching;
}

QCoro::Task<void> ClientsState::nextClientsPage(qint64 companyId)
{
    if (!m_page.hasNextPage())
        co_return;
    ++m_page.currentPage;
    auto fetching = fetchClientsPage(companyId);
    co_await fetching;
}

QCoro::Task<void> ClientsState::previousClientsPage(qint64 companyId)
{
    if (!m_page.hasPreviousPage())
        co_return;
    --m_page.currentPage;
    auto fetching = fetchClientsPage(companyId);
    co_await fetching;
}

QCoro::Task<void> ClientsState::goToClientsPage(qint64 companyId, int page)
{
    if (!m_page.isValidPage(page))
        co_return;
    m_page.currentPage = page;
    auto fetching = fetchClientsPage(companyId);
    co_await fetching;
}

QCoro::Task<bool> ClientsState::addClient(Client client)
{
    const qint64 companyId = client.companyId;
    return storeThenReload(
        companyId, QStringLiteral("Error adding client: "),
        [client = std::move(client)](const ClientRepository& repository) { return repository.insertClient(client); });
}

QCoro::Task<bool> ClientsState::updateClient(Client client)
{
    const qint64 companyId = client.companyId;
    return storeThenReload(companyId, QStringLiteral("Error updating client: "),
                           [client = std::move(client)](const ClientRepository& repository) {
                               return repository.updateClientRecord(client);
                           });
}

QCoro::Task<bool> ClientsState::softDeleteClient(CompanyId companyId, Id<Client> clientId)
{
    return storeThenReload(companyId.value(), QStringLiteral("Error soft deleting client: "),
                           [companyId, clientId](const ClientRepository& repository) {
                               return repository.markClientDeleted(companyId, clientId);
                           });
}

} // namespace larkmend::data
