#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

namespace larkmend::test {

// A zip archive holding the entries (name, content), deflated, in the given order.
QByteArray zipArchive(const QList<std::pair<QString, QByteArray>>& entries);

// The inflated content of the archive's entry with that name; empty when there is none.
QByteArray zipEntry(const QByteArray& archive, const QString& name);

} // namespace larkmend::test
