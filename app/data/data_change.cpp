#include "data/data_change.h"

#include <algorithm>

namespace larkmend::data {

void ChangeList::add(ChangedTable table, qint64 companyId, qint64 id)
{
    const auto same = std::find_if(m_changes.begin(), m_changes.end(), [table, companyId](const DataChange& change) {
        return change.table == table && change.companyId == companyId;
    });
    if (same == m_changes.end()) {
        m_changes.append({.table = table, .companyId = companyId, .ids = {id}});
        return;
    }
    if (!same->ids.contains(id))
        same->ids.append(id);
}

DataChanges& DataChanges::instance()
{
    static DataChanges changes;
    return changes;
}

void DataChanges::announce(const ChangeList& written)
{
    for (const DataChange& change : written.changes())
        emit committed(change);
}

} // namespace larkmend::data
