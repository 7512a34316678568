/*
 * Holds the choices and checks for clients and finds clients by id. findClient() searches a list
 * at hand, and the two reading functions fetch a list from the repository before they search it.
 * They differ when nothing matches: readClient() answers none, readJobClient() the placeholder
 * made by jobClient().
 */
#include "parties/client_rules.h"

#include "data/client_repository.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace larkmend::jobs {

const QStringList& clientTypes()
{
    static const QStringList types = {QStringLiteral("Dealer"), QStringLiteral("Walk-in"), QStringLiteral("Premium")};
    return types;
}

const QStringList& clientSources()
{
    static const QStringList sources = {QStringLiteral("Google"), QStringLiteral("Self-findout"),
                                        QStringLiteral("Reference")};
    return sources;
}

bool isValidEmail(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(\A[A-Za-z0-9_.-]+@([A-Za-z0-9_-]+\.)+[A-Za-z0-9_-]{2,4}\z)"));
    return pattern.match(text).hasMatch();
}

std::optional<data::Client> findClient(const QList<data::Client>& clients, qint64 clientId)
{
    const auto found = std::find_if(clients.cbegin(), clients.cend(),
                                    [clientId](const data::Client& client) { return client.id == clientId; });
    if (found == clients.cend())
        return std::nullopt;
    return *found;
}

QCoro::Task<std::optional<data::Client>> readClient(data::CompanyId companyId, qint64 clientId)
{
    auto reading = data::ClientRepository().listClientsById(companyId, {clientId});
    const QList<data::Client> clients = co_await reading;
    co_return findClient(clients, clientId);
}

QCoro::Task<data::Client> readJobClient(data::CompanyId companyId, qint64 clientId)
{
    auto reading = data::ClientRepository().listClientsById(companyId, {clientId});
    const QList<data::Client> clients = co_await reading;
    co_return jobClient(clientId, clients);
}

data::Client jobClient(qint64 clientId, const QList<data::Client>& clients)
{
    if (std::optional<data::Client> found = findClient(clients, clientId))
        return *std::move(found);
    // Callers get a record they can show without testing for a missing client. Its creation time
    // is the moment of this call, not a stored one.
    data::Client unknown;
    unknown.name = QStringLiteral("Unknown Client");
    unknown.createdAt = {QDateTime::currentDateTime()};
    return unknown;
}

} // namespace larkmend::jobs
