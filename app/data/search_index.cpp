#include "data/search_index.h"

#include <QStringList>

#include <algorithm>

namespace larkmend::data {

namespace {

// What one list's index holds: the row id of the list's table and its searched texts, the client's name read
// through the join.
struct IndexedList {
    QString table;           // in "search"
    QString columns;         // of the FTS table
    QString source;          // the table of the list
    QString fill;            // SELECT of rowid and the texts, over the whole source table
    QString values;          // the texts of NEW, for the triggers
    QString definition = {}; // the FTS table's columns as created, when some are carried and not searched
};

const QList<IndexedList>& indexedLists()
{
    static const QList<IndexedList> lists{
        // A bill's company and whether the bill list shows it ride along, so a count reads the index alone.
        {QStringLiteral("bill_terms"), QStringLiteral("invoice_number, client_name, job_id, company_id, listed"),
         QStringLiteral("invoices"),
         QStringLiteral("SELECT i.id, i.invoice_number, c.name, i.job_id, i.company_id, "
                        "(i.is_deleted = 0 AND i.is_draft = 0) FROM main.invoices i "
                        "LEFT JOIN main.clients c ON c.id = i.client_id"),
         QStringLiteral("NEW.invoice_number, (SELECT name FROM clients WHERE id = NEW.client_id), NEW.job_id, "
                        "NEW.company_id, (NEW.is_deleted = 0 AND NEW.is_draft = 0)"),
         QStringLiteral("invoice_number, client_name, job_id, company_id UNINDEXED, listed UNINDEXED")},
        {QStringLiteral("payment_terms"), QStringLiteral("client_name, payment_mode, type"), QStringLiteral("payments"),
         QStringLiteral("SELECT p.id, c.name, p.payment_mode, p.type FROM main.payments p "
                        "LEFT JOIN main.clients c ON c.id = p.client_id"),
         QStringLiteral("(SELECT name FROM clients WHERE id = NEW.client_id), NEW.payment_mode, NEW.type")},
        {QStringLiteral("job_terms"), QStringLiteral("job_id, serial_no_imei, client_name, equipment"),
         QStringLiteral("inward_entries"),
         QStringLiteral("SELECT j.id, j.job_id, j.serial_no_imei, c.name, j.equipment FROM main.inward_entries j "
                        "LEFT JOIN main.clients c ON c.id = j.client_id"),
         QStringLiteral("NEW.job_id, NEW.serial_no_imei, (SELECT name FROM clients WHERE id = NEW.client_id), "
                        "NEW.equipment")},
    };
    return lists;
}

qint64 dataVersion(sqlite::Executor& e)
{
    return e.rawQuery(QStringLiteral("PRAGMA main.data_version")).first().values().first().toLongLong();
}

bool isAttached(sqlite::Executor& e)
{
    return !e.rawQuery(QStringLiteral("SELECT 1 FROM pragma_database_list WHERE name = 'search'")).isEmpty();
}

// The triggers that keep one list's index current with this connection's writes, a client's new name included.
void createTriggers(sqlite::Executor& e, const IndexedList& list)
{
    // A trigger names the tables it writes without their database; the index's table names are its own.
    const QString insert =
        QStringLiteral("INSERT INTO %1(rowid, %2) VALUES (NEW.id, %3);").arg(list.table, list.columns, list.values);
    const QString remove = QStringLiteral("DELETE FROM %1 WHERE rowid = OLD.id;").arg(list.table);
    const QString rename = QStringLiteral("UPDATE %1 SET client_name = %3 WHERE rowid IN "
                                          "(SELECT id FROM %2 WHERE client_id = OLD.id);")
                               .arg(list.table, list.source);
    const QStringList triggers{
        QStringLiteral("search_%1_insert AFTER INSERT ON main.%2 BEGIN %3 END").arg(list.table, list.source, insert),
        QStringLiteral("search_%1_update AFTER UPDATE ON main.%2 BEGIN %3 %4 END")
            .arg(list.table, list.source, remove, insert),
        QStringLiteral("search_%1_delete AFTER DELETE ON main.%2 BEGIN %3 END").arg(list.table, list.source, remove),
        QStringLiteral("search_%1_client_update AFTER UPDATE OF name ON main.clients BEGIN %2 END")
            .arg(list.table, rename.arg(QStringLiteral("NEW.name"))),
        QStringLiteral("search_%1_client_delete AFTER DELETE ON main.clients BEGIN %2 END")
            .arg(list.table, rename.arg(QStringLiteral("NULL"))),
    };
    for (const QString& trigger : triggers)
        e.execute(QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS ") + trigger);
}

// Builds one list's index from the rows as they are now.
void build(sqlite::Executor& e, const IndexedList& list)
{
    if (!isAttached(e))
        e.execute(QStringLiteral("ATTACH DATABASE ':memory:' AS search"));
    e.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS search.state(list TEXT PRIMARY KEY, data_version INTEGER)"));
    e.transaction([&list](sqlite::Executor& t) {
        t.execute(QStringLiteral("DROP TABLE IF EXISTS search.%1").arg(list.table));
        t.execute(QStringLiteral("CREATE VIRTUAL TABLE search.%1 USING fts5(%2, tokenize = 'trigram')")
                      .arg(list.table, list.definition.isEmpty() ? list.columns : list.definition));
        t.execute(QStringLiteral("INSERT INTO search.%1(rowid, %2) %3").arg(list.table, list.columns, list.fill));
        t.execute(QStringLiteral("INSERT OR REPLACE INTO search.state(list, data_version) VALUES (?, ?)"),
                  {list.table, dataVersion(t)});
    });
    createTriggers(e, list);
}

} // namespace

bool prepareSearchIndex(sqlite::Executor& e, const QString& search, const QString& indexTable)
{
    // Trigrams need three characters; LIKE's own wildcards have no meaning to the index.
    if (search.size() < 3 || search.contains(QLatin1Char('%')) || search.contains(QLatin1Char('_')))
        return false;
    const auto list = std::find_if(indexedLists().cbegin(), indexedLists().cend(),
                                   [&indexTable](const IndexedList& indexed) { return indexed.table == indexTable; });
    if (list == indexedLists().cend())
        return false;
    const sqlite::Rows state =
        isAttached(e) &&
                !e.rawQuery(QStringLiteral("SELECT 1 FROM search.sqlite_master WHERE name = 'state'")).isEmpty()
            ? e.rawQuery(QStringLiteral("SELECT data_version FROM search.state WHERE list = ?"), {indexTable})
            : sqlite::Rows();
    if (state.isEmpty() || state.first().values().first().toLongLong() != dataVersion(e))
        build(e, *list);
    return true;
}

QString searchIndexMatch(const QString& search)
{
    QString phrase = search;
    phrase.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + phrase + QLatin1Char('"');
}

sqlite::Rows searchRows(sqlite::Executor& e, const QString& search, const QString& indexTable, const QString& likeSql,
                        const QString& indexedSql, const QVariantList& args)
{
    if (!prepareSearchIndex(e, search, indexTable))
        return e.rawQuery(likeSql, args);
    return e.rawQuery(indexedSql, QVariantList{searchIndexMatch(search)} + args);
}

sqlite::Rows searchPageRows(sqlite::Executor& e, const QString& search, const QString& indexTable,
                            const QString& likeSql, const QString& indexedSql, const QVariantList& args)
{
    // Above this many rows found, one row in a few of the list matches and the walk in order ends early.
    constexpr qint64 kManyFound = 1000;
    if (!prepareSearchIndex(e, search, indexTable))
        return e.rawQuery(likeSql, args);
    const QString match = searchIndexMatch(search);
    const sqlite::Rows found =
        e.rawQuery(QStringLiteral("SELECT COUNT(*) FROM search.%1 WHERE %1 MATCH ?").arg(indexTable), {match});
    if (found.first().values().first().toLongLong() > kManyFound)
        return e.rawQuery(likeSql, args);
    return e.rawQuery(indexedSql, QVariantList{match} + args);
}

} // namespace larkmend::data
