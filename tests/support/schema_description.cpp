/*
 * Turns a database's structure into lists of short texts that tests can compare. The functions
 * ending in "On" run on an Executor inside a single run() call; the public ones wrap them and wait
 * for the result. Details that do not change a table's meaning, such as index names and the
 * quoting of defaults, are dropped or evened out on the way.
 */
#include "schema_description.h"

#include "await.h"

#include "data/database_migrations.h"
#include "data/database_schema.h"

#include <algorithm>

namespace larkmend::test {

using sqlite::Executor;
using sqlite::Row;

namespace {

// In LIKE a bare underscore matches any character, so it is escaped: "sqlite_sequence" is left
// out, while a table called "sqlitebook" would stay.
QStringList tableNamesOn(Executor& db)
{
    QStringList names;
    for (const Row& row : db.rawQuery(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                                     "name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid")))
        names.append(row.value(QStringLiteral("name")).toString());
    return names;
}

// Double quotes in a default become single ones, so both spellings compare equal: a required TEXT
// column "status" with the default "Pending" reads "status TEXT notnull default 'Pending'" either
// way.
QString describeColumn(const Row& info)
{
    QString text = info.value(QStringLiteral("name")).toString() + QLatin1Char(' ') +
                   info.value(QStringLiteral("type")).toString();
    if (info.value(QStringLiteral("notnull")).toInt() == 1)
        text += QStringLiteral(" notnull");
    if (!info.isNull(QStringLiteral("dflt_value")))
        text += QStringLiteral(" default ") +
                info.value(QStringLiteral("dflt_value")).toString().replace(QLatin1Char('"'), QLatin1Char('\''));
    // For a key of several columns SQLite numbers them 1, 2 and so on, so testing for 1 alone
    // would miss the later ones.
    if (info.value(QStringLiteral("pk")).toInt() > 0)
        text += QStringLiteral(" pk");
    return text;
}

QStringList describeTableOn(Executor& db, const QString& table)
{
    QStringList columns;
    for (const Row& info : db.rawQuery(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
        columns.append(describeColumn(info));

    QStringList keys;
    for (const Row& key : db.rawQuery(QStringLiteral("PRAGMA foreign_key_list(%1)").arg(table)))
        keys.append(QStringLiteral("fk %1 -> %2(%3) %4")
                        .arg(key.value(QStringLiteral("from")).toString(),
                             key.value(QStringLiteral("table")).toString(), key.value(QStringLiteral("to")).toString(),
                             key.value(QStringLiteral("on_delete")).toString()));
    keys.sort();

    QStringList indexes;
    for (const Row& index : db.rawQuery(QStringLiteral("PRAGMA index_list(%1)").arg(table))) {
        QStringList indexed;
        for (const Row& part :
             db.rawQuery(QStringLiteral("PRAGMA index_info(%1)").arg(index.value(QStringLiteral("name")).toString())))
            indexed.append(part.value(QStringLiteral("name")).toString());
        const bool unique = index.value(QStringLiteral("unique")).toInt() == 1;
        // The index's name is left out, but the order of its columns is kept because it matters: a
        // unique index on company_id and name reads "unique(company_id, name)".
        indexes.append(QStringLiteral("%1(%2)").arg(unique ? QStringLiteral("unique") : QStringLiteral("index"),
                                                    indexed.join(QStringLiteral(", "))));
    }
    indexes.sort();
    return columns + keys + indexes;
}

} // namespace

sqlite::OpenOptions appSchemaOptions()
{
    return sqlite::OpenOptions{
        .version = data::kDatabaseVersion,
        .onConfigure = [](Executor& db) { db.execute(QStringLiteral("PRAGMA foreign_keys = ON")); },
        .onCreate = data::onCreateDatabase,
        .onUpgrade = data::onUpgradeDatabase,
    };
}

sqlite::Database openWithAppSchema(const QString& path)
{
    return await(sqlite::Database::open(path, appSchemaOptions()));
}

// Opens the file without the schema's version and hooks, so the number read is the one stored
// there and not the result of a migration. It is fetched before the close, as the connection is of
// no use afterwards.
int storedVersion(const QString& path)
{
    sqlite::Database db = await(sqlite::Database::open(path, sqlite::OpenOptions{.singleInstance = false}));
    const int version = await(db.run([](Executor& e) { return e.userVersion(); }));
    await(db.close());
    return version;
}

QStringList tableNames(const sqlite::Database& db)
{
    return await(db.run([](Executor& e) { return tableNamesOn(e); }));
}

QStringList describeTable(const sqlite::Database& db, const QString& table)
{
    // The name is captured by copy, so the work handed to run() does not depend on the caller's
    // reference.
    return await(db.run([table](Executor& e) { return describeTableOn(e, table); }));
}

// Sorting each table's parts makes column order irrelevant. That lets an upgraded database match a
// new one, since ALTER TABLE adds columns at the end while a fresh CREATE TABLE may have them in
// the middle.
QMap<QString, QStringList> describeTablesUnordered(const sqlite::Database& db)
{
    return await(db.run([](Executor& e) {
        QMap<QString, QStringList> tables;
        for (const QString& table : tableNamesOn(e)) {
            QStringList parts = describeTableOn(e, table);
            parts.sort();
            tables.insert(table, parts);
        }
        return tables;
    }));
}

} // namespace larkmend::test
