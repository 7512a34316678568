#pragma once

#include "platform/sqlite/database.h"
#include "platform/sqlite/open_options.h"

#include <QString>
#include <QStringList>

namespace larkmend::test {

// How the application opens its database: the current schema version, foreign keys on, the create and upgrade
// callbacks.
sqlite::OpenOptions appSchemaOptions();

// Opens `path` with `appSchemaOptions()`.
sqlite::Database openWithAppSchema(const QString& path);

// The user_version of the file, read by a plain open.
int storedVersion(const QString& path);

// The tables of the database in creation order, without SQLite's own.
QStringList tableNames(const sqlite::Database& db);

// One table as SQLite reports it: its columns in order ("name TYPE notnull default X pk", each word only when
// it applies), then its foreign keys ("fk column -> table(column) ACTION") and its indexes ("unique(a, b)",
// "index(a)"), each sorted. A text default reads the same whichever quotes wrote it.
QStringList describeTable(const sqlite::Database& db, const QString& table);

// Every table's description, by table name, with the parts sorted: files whose columns stand in another order
// but are otherwise alike compare equal.
QMap<QString, QStringList> describeTablesUnordered(const sqlite::Database& db);

} // namespace larkmend::test
