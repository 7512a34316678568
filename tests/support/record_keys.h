#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace larkmend::test {

// One text of each record of a list, in list order: what the list tests compare. `key` is a member pointer
// (&data::Client::name) or a callable taking a record.
template<typename Record, typename Key>
QStringList keysOf(const QList<Record>& records, Key key)
{
    QStringList keys;
    for (const Record& record : records)
        keys << QString(std::invoke(key, record));
    return keys;
}

} // namespace larkmend::test
