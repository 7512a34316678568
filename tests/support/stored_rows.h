#pragma once

#include "data/date_time_text.h"
#include "platform/sqlite/database.h"

#include <QString>
#include <QStringList>

namespace larkmend::test {

// Every row of the given tables as text ("table: column=value(type), ..."), each table by id: two contents
// compare equal only when every stored value is the same, so a test can show that a write changed nothing.
QStringList tableContents(const sqlite::Database& db, const QStringList& tables);

// Parties that documents need, with plain values; each returns the new id.
qint64 addClient(const sqlite::Database& db, qint64 companyId, const QString& name);
qint64 addVendor(const sqlite::Database& db, qint64 companyId, const QString& name);

// The date and time a row stores as this text ("2025-03-04 10:00:00").
inline data::DateTime at(const QString& text)
{
    return *data::parseDateTimeText(text);
}

} // namespace larkmend::test
