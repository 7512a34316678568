/*
 * Keeps a lookup of client names for one company at a time, filled by background reads and
 * refreshed by change notices. An id is marked as asked before its read starts, so pages that
 * overlap do not request it twice, and marked as reading until the answer comes. Name lookups use
 * these marks to tell a name still on its way from an id that has no live client.
 */
#include "parties/page_client_names.h"

#include "data/client_repository.h"
#include "platform/app_error.h"
#include "platform/console.h"

#include <QPointer>

namespace larkmend::jobs {

PageClientNames::PageClientNames(QObject* parent)
    : QObject(parent)
{
    data::DataChanges::instance().follow(this, data::ChangedTable::Clients,
                                         [this](data::DataChange change) { return followChange(std::move(change)); });
}

void PageClientNames::showPage(data::CompanyId companyId, const QList<qint64>& clientIds)
{
    // All three sets belong to one company, so they are emptied together; a leftover asked mark
    // would keep an id from being read for the new company.
    if (companyId.value() != m_companyId) {
        m_companyId = companyId.value();
        m_names.clear();
        m_asked.clear();
        m_reading.clear();
    }
    QList<qint64> missing;
    // Marking inside the loop also removes duplicates: rows with clients 5, 5 and 8 request 5 and
    // 8.
    for (const qint64 id : clientIds)
        if (!m_asked.contains(id)) {
            m_asked.insert(id);
            missing.append(id);
        }
    if (!missing.isEmpty())
        read(companyId, std::move(missing)); // started, not awaited
}

QString PageClientNames::name(qint64 clientId, const QString& unknown) const
{
    // A held name wins over the reading mark, so a client being read again does not go blank.
    if (const auto found = m_names.constFind(clientId); found != m_names.cend())
        return *found;
    return m_reading.contains(clientId) ? QString() : unknown;
}

QCoro::Task<void> PageClientNames::read(data::CompanyId companyId, QList<qint64> clientIds)
{
    // The object may be destroyed while the read is suspended, so every use of a member after the
    // await first checks this pointer.
    QPointer<PageClientNames> self(this);
    for (const qint64 id : std::as_const(clientIds))
        m_reading.insert(id);
    // A read still under way when the page's company changed is dropped.
    try {
        auto reading = data::ClientRepository().listClientsById(companyId, clientIds);
        const QList<data::Client> clients = co_await reading;
        if (!self || companyId.value() != m_companyId)
            co_return;
        // Old names go for all requested ids before the answer is stored, because a deleted client
        // is missing from the answer and would otherwise keep its name.
        for (const qint64 id : std::as_const(clientIds)) {
            m_reading.remove(id);
            m_names.remove(id);
        }
        for (const data::Client& client : clients)
            m_names.insert(client.id.value_or(0), client.name);
        emit changed();
    } catch (...) {
        // An exception can also arrive after destruction or a company change, when these marks are
        // gone or belong to another company.
        if (!self || companyId.value() != m_companyId)
            co_return;
        // Asked again by the next page that shows them.
        for (const qint64 id : std::as_const(clientIds)) {
            m_asked.remove(id);
            m_reading.remove(id);
        }
        platform::consoleLine(QStringLiteral("Error fetching clients: ") +
                              platform::describeError(std::current_exception()));
    }
}

// An edited client is read again (its old name shows meanwhile), a deleted one drops out.
QCoro::Task<void> PageClientNames::followChange(data::DataChange change)
{
    if (change.companyId != m_companyId)
        co_return;
    // Ids that no page has asked for are skipped; showPage reads them when they first appear.
    QList<qint64> held;
    for (const qint64 id : std::as_const(change.ids))
        if (m_asked.contains(id))
            held.append(id);
    if (held.isEmpty())
        co_return;
    auto reading = read(data::CompanyId(m_companyId), std::move(held));
    co_await reading;
}

} // namespace larkmend::jobs
