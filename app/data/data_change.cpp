/*
 * Gathers the ids a write touched and passes them to the holders that follow the table. ChangeList
 * merges ids by table and company; announce then raises the table's generation and awaits the
 * matching followers one by one. The two wrappers at the end await a write first, so a write that
 * throws announces nothing.
 */
#include "data/data_change.h"

#include "data/held_list.h"

#include <algorithm>

namespace larkmend::data {

// Ids 4, 4 and 9 of one table and company end as one change with 4 and 9; another company gets its
// own change. The returned reference holds only until the next append to the list.
DataChange& ChangeList::changeOf(ChangedTable table, qint64 companyId, qint64 id)
{
    auto same = std::find_if(m_changes.begin(), m_changes.end(), [table, companyId](const DataChange& change) {
        return change.table == table && change.companyId == companyId;
    });
    if (same == m_changes.end()) {
        m_changes.append({.table = table, .companyId = companyId, .ids = {}, .added = {}});
        // The append may move the list's storage, so the iterator is taken anew.
        same = m_changes.end() - 1;
    }
    if (!same->ids.contains(id))
        same->ids.append(id);
    return *same;
}

void ChangeList::add(ChangedTable table, qint64 companyId, qint64 id)
{
    changeOf(table, companyId, id);
}

// Going through changeOf puts the id into ids as well, which keeps added a subset of it.
void ChangeList::addNew(ChangedTable table, qint64 companyId, qint64 id)
{
    DataChange& change = changeOf(table, companyId, id);
    if (!change.added.contains(id))
        change.added.append(id);
}

DataChanges& DataChanges::instance()
{
    static DataChanges changes;
    return changes;
}

void DataChanges::follow(QObject* holder, ChangedTable table, Follower follower)
{
    // Holders never sign off; the entries of destroyed ones are dropped at the next registration.
    m_followers.removeIf([](const Following& following) { return following.holder.isNull(); });
    m_followers.append({.holder = holder, .table = table, .follower = std::move(follower)});
}

QCoro::Task<void> DataChanges::announce(ChangeList written)
{
    for (const DataChange& change : written.changes()) {
        ++m_generations[change.table];
        // A holder made or gone while the others catch up changes the list, so the followers are taken first.
        const QList<Following> followers = m_followers;
        for (const Following& following : followers) {
            // Tested right before each call, since a holder can be destroyed while an earlier
            // follower is awaited.
            if (following.table != change.table || following.holder.isNull())
                continue;
            auto catchingUp = refreshAfterCommit(following.follower(change), QStringLiteral("a write"));
            co_await catchingUp;
        }
    }
}

QCoro::Task<qint64> announceAdded(QCoro::Task<qint64> inserting, ChangedTable table, qint64 companyId)
{
    const qint64 id = co_await inserting;
    ChangeList written;
    written.addNew(table, companyId, id);
    auto announcing = DataChanges::instance().announce(written);
    co_await announcing;
    co_return id;
}

QCoro::Task<int> announceWritten(QCoro::Task<int> writing, ChangedTable table, qint64 companyId, qint64 id)
{
    const int changed = co_await writing;
    // A write that matched no row changed nothing, so the followers are spared a reload.
    if (changed > 0) {
        auto announcing = DataChanges::instance().announce(ChangeList(table, companyId, id));
        co_await announcing;
    }
    co_return changed;
}

} // namespace larkmend::data
