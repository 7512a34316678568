#include "data/search_index.h"

#include "platform/app_error.h"
#include "platform/console.h"

#include <QStringList>

#include <algorithm>
#include <atomic>
#include <memory>

namespace larkmend::data {

namespace {

// What one list's index holds: the row id of the list's table and its searched texts, the client's name read
// through the join.
struct IndexedList {
    QString table;           // in "search"
    QString columns;         // of the FTS table
    QString source;          // the table of the list
    QString key;             // its id as `fill` names it
    QString fill;            // SELECT of rowid and the texts, over the whole source table
    QString values;          // the texts of NEW, for the triggers
    QString definition = {}; // the FTS table's columns as created, when some are carried and not searched
};

const QList<IndexedList>& indexedLists()
{
    static const QList<IndexedList> lists{
        // A bill's company and whether the bill list shows it ride along, so a count reads the index alone.
        {QStringLiteral("bill_terms"), QStringLiteral("invoice_number, client_name, job_id, company_id, listed"),
         QStringLiteral("invoices"), QStringLiteral("i.id"),
         QStringLiteral("SELECT i.id, i.invoice_number, c.name, i.job_id, i.company_id, "
                        "(i.is_deleted = 0 AND i.is_draft = 0) FROM main.invoices i "
                        "LEFT JOIN main.clients c ON c.id = i.client_id"),
         QStringLiteral("NEW.invoice_number, (SELECT name FROM clients WHERE id = NEW.client_id), NEW.job_id, "
                        "NEW.company_id, (NEW.is_deleted = 0 AND NEW.is_draft = 0)"),
         QStringLiteral("invoice_number, client_name, job_id, company_id UNINDEXED, listed UNINDEXED")},
        {QStringLiteral("payment_terms"), QStringLiteral("client_name, payment_mode, type"), QStringLiteral("payments"),
         QStringLiteral("p.id"),
         QStringLiteral("SELECT p.id, c.name, p.payment_mode, p.type FROM main.payments p "
                        "LEFT JOIN main.clients c ON c.id = p.client_id"),
         QStringLiteral("(SELECT name FROM clients WHERE id = NEW.client_id), NEW.payment_mode, NEW.type")},
        {QStringLiteral("job_terms"), QStringLiteral("job_id, serial_no_imei, client_name, equipment"),
         QStringLiteral("inward_entries"), QStringLiteral("j.id"),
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

// The triggers that keep one list's index current with this connection's writes, a client's new name included:
// each one's name and what follows it in CREATE TRIGGER.
QList<std::pair<QString, QString>> triggers(const IndexedList& list)
{
    // A trigger names the tables it writes without their database; the index's table names are its own.
    const QString insert =
        QStringLiteral("INSERT INTO %1(rowid, %2) VALUES (NEW.id, %3);").arg(list.table, list.columns, list.values);
    const QString remove = QStringLiteral("DELETE FROM %1 WHERE rowid = OLD.id;").arg(list.table);
    const QString rename = QStringLiteral("UPDATE %1 SET client_name = %3 WHERE rowid IN "
                                          "(SELECT id FROM %2 WHERE client_id = OLD.id);")
                               .arg(list.table, list.source);
    const QString newName = QStringLiteral("NEW.name");
    const QString noName = QStringLiteral("NULL");
    const QString name = QStringLiteral("search_%1_%2").arg(list.table);
    return {
        {name.arg(QStringLiteral("insert")),
         QStringLiteral("AFTER INSERT ON main.%1 BEGIN %2 END").arg(list.source, insert)},
        {name.arg(QStringLiteral("update")),
         QStringLiteral("AFTER UPDATE ON main.%1 BEGIN %2 %3 END").arg(list.source, remove, insert)},
        {name.arg(QStringLiteral("delete")),
         QStringLiteral("AFTER DELETE ON main.%1 BEGIN %2 END").arg(list.source, remove)},
        {name.arg(QStringLiteral("client_update")),
         QStringLiteral("AFTER UPDATE OF name ON main.clients BEGIN %1 END").arg(rename.arg(newName))},
        {name.arg(QStringLiteral("client_delete")),
         QStringLiteral("AFTER DELETE ON main.clients BEGIN %1 END").arg(rename.arg(noName))},
    };
}

// Rows of a list added to its index per step of the build.
constexpr int kRowsPerStep = 2000;

// The lists, as bits by their place in indexedLists(), whose search found their index missing or out of date.
std::atomic<unsigned> g_wantedLists = 0;

// The place in indexedLists() of the list whose table in "search" is `indexTable`.
qsizetype listPlace(const QString& indexTable)
{
    const QList<IndexedList>& lists = indexedLists();
    const auto found = std::find_if(lists.cbegin(), lists.cend(),
                                    [&indexTable](const IndexedList& list) { return list.table == indexTable; });
    if (found == lists.cend())
        throw platform::AppError(QStringLiteral("No search index for ") + indexTable);
    return found - lists.cbegin();
}

const IndexedList& indexedList(const QString& indexTable)
{
    return indexedLists()[listPlace(indexTable)];
}

// Where one list's index stands: none while it was never started (or the in-memory database went with its
// connection), else building up to `filledTo` or complete, either as of `dataVersion`.
struct IndexState {
    bool exists = false;
    bool complete = false;
    qint64 dataVersion = 0;
    qint64 filledTo = 0;
};

IndexState indexState(sqlite::Executor& e, const QString& indexTable)
{
    if (!isAttached(e) ||
        e.rawQuery(QStringLiteral("SELECT 1 FROM search.sqlite_master WHERE name = 'state'")).isEmpty())
        return {};
    const sqlite::Rows rows = e.rawQuery(
        QStringLiteral("SELECT complete, data_version, filled_to FROM search.state WHERE list = ?"), {indexTable});
    if (rows.isEmpty())
        return {};
    const QVariantList& values = rows.first().values();
    return {true, values[0].toLongLong() == 1, values[1].toLongLong(), values[2].toLongLong()};
}

void storeState(sqlite::Executor& e, const IndexedList& list, bool complete, qint64 dataVersion, qint64 filledTo)
{
    e.execute(QStringLiteral("INSERT OR REPLACE INTO search.state(list, complete, data_version, filled_to) "
                             "VALUES (?, ?, ?, ?)"),
              {list.table, qint64(complete ? 1 : 0), dataVersion, filledTo});
}

// Gives the memory of the in-memory database's free pages back: without it a dropped index would keep its pages.
void releaseFreePages(sqlite::Executor& e)
{
    e.execute(QStringLiteral("PRAGMA search.incremental_vacuum"));
}

// Drops one list's index and the triggers that fill it, which would write into a table no longer there.
void dropIndex(sqlite::Executor& e, const IndexedList& list)
{
    for (const auto& trigger : triggers(list))
        e.execute(QStringLiteral("DROP TRIGGER IF EXISTS temp.") + trigger.first);
    e.execute(QStringLiteral("DROP TABLE IF EXISTS search.%1").arg(list.table));
    e.execute(QStringLiteral("DELETE FROM search.state WHERE list = ?"), {list.table});
    releaseFreePages(e);
}

// Drops the indexes that another connection's write left out of date: what it wrote reached no trigger of ours, so
// they serve no search until built again, which a search of their list asks for. Meanwhile they would hold their
// memory and cost every write of this connection its triggers.
void dropStaleIndexes(sqlite::Executor& e, qint64 dataVersion)
{
    const sqlite::Rows stale =
        e.rawQuery(QStringLiteral("SELECT list FROM search.state WHERE data_version <> ?"), {dataVersion});
    for (const sqlite::Row& row : stale)
        dropIndex(e, indexedList(row.values().first().toString()));
}

// Starts one list's index anew, empty. The triggers come first: a row written while the build goes on reaches the
// index through them, and the build's steps skip the rows the index holds already.
void startIndex(sqlite::Executor& e, const IndexedList& list, qint64 dataVersion)
{
    e.execute(QStringLiteral("DROP TABLE IF EXISTS search.%1").arg(list.table));
    // Without positions (detail = none) an index holds half the memory and finds its rows faster.
    e.execute(QStringLiteral("CREATE VIRTUAL TABLE search.%1 USING fts5(%2, tokenize = 'trigram', detail = none)")
                  .arg(list.table, list.definition.isEmpty() ? list.columns : list.definition));
    for (const auto& trigger : triggers(list))
        e.execute(QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS %1 %2").arg(trigger.first, trigger.second));
    storeState(e, list, false, dataVersion, 0);
}

// Adds the list's next rows, by id, to its index; marks it complete once every row is in.
void fillStep(sqlite::Executor& e, const IndexedList& list, const IndexState& state)
{
    const QVariant upTo = e.rawQuery(QStringLiteral("SELECT MAX(id) FROM (SELECT id FROM main.%1 WHERE id > ? "
                                                    "ORDER BY id LIMIT %2)")
                                         .arg(list.source)
                                         .arg(kRowsPerStep),
                                     {state.filledTo})
                              .first()
                              .values()
                              .first();
    if (upTo.isNull()) {
        storeState(e, list, true, state.dataVersion, state.filledTo);
        releaseFreePages(e); // those the merges of the index's segments left
        return;
    }
    e.execute(QStringLiteral("INSERT INTO search.%1(rowid, %2) %3 WHERE %4 > ? AND %4 <= ? AND %4 NOT IN "
                             "(SELECT rowid FROM search.%1 WHERE rowid > ? AND rowid <= ?)")
                  .arg(list.table, list.columns, list.fill, list.key),
              {state.filledTo, upTo, state.filledTo, upTo});
    storeState(e, list, false, state.dataVersion, upTo.toLongLong());
}

// One step of the build of one list's index: starts it, or continues it until it is complete and current. False
// once it is, or when the `first` step of a build finds another one under way (that one goes on).
bool buildStep(sqlite::Executor& e, const IndexedList& list, bool first)
{
    if (!isAttached(e)) {
        e.execute(QStringLiteral("ATTACH DATABASE ':memory:' AS search"));
        // Set before its first table, so that its free pages can be given back (releaseFreePages).
        e.execute(QStringLiteral("PRAGMA search.auto_vacuum = INCREMENTAL"));
    }
    e.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS search.state(list TEXT PRIMARY KEY, complete INTEGER, "
                             "data_version INTEGER, filled_to INTEGER)"));
    const qint64 version = dataVersion(e);
    dropStaleIndexes(e, version);
    const IndexState state = indexState(e, list.table);
    if (!state.exists) {
        startIndex(e, list, version);
        return true;
    }
    if (state.complete || first)
        return false;
    fillStep(e, list, state);
    return true;
}

} // namespace

void buildSearchIndexInIdleTime(const sqlite::Database& db, const QString& indexTable)
{
    const IndexedList& list = indexedList(indexTable);
    auto first = std::make_shared<bool>(true);
    db.runInSteps([&list, first](sqlite::Executor& e) {
        try {
            const bool again = buildStep(e, list, *first);
            *first = false;
            return again;
        } catch (...) {
            platform::consoleLine(QStringLiteral("Error building the search index: ") +
                                  platform::describeError(std::current_exception()));
            // What was left half built is started anew by the next search of the list.
            dropIndex(e, list);
            return false;
        }
    });
}

void buildWantedSearchIndexes(const sqlite::Database& db)
{
    const unsigned wanted = g_wantedLists.exchange(0);
    const QList<IndexedList>& lists = indexedLists();
    for (qsizetype i = 0; i < lists.size(); ++i) {
        if (wanted & (1U << i))
            buildSearchIndexInIdleTime(db, lists[i].table);
    }
}

bool prepareSearchIndex(sqlite::Executor& e, const QString& search, const QString& indexTable)
{
    // Trigrams need three characters; LIKE's own wildcards have no meaning to the index.
    if (search.toUcs4().size() < 3 || search.contains(QLatin1Char('%')) || search.contains(QLatin1Char('_')))
        return false;
    const IndexState state = indexState(e, indexTable);
    if (state.exists && state.dataVersion == dataVersion(e))
        return state.complete; // else a build is under way
    g_wantedLists |= 1U << listPlace(indexTable);
    return false;
}

QString searchIndexMatch(const QString& search)
{
    // The index keeps no positions, so it cannot match the text as one phrase: it finds the rows that hold every
    // trigram of it, a few more than hold the text itself, and the LIKE conditions keep those that do.
    const QList<uint> characters = search.toUcs4();
    QStringList terms;
    for (qsizetype i = 0; i + 3 <= characters.size(); ++i) {
        QString trigram = QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()) + i, 3);
        trigram.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        const QString term = QLatin1Char('"') + trigram + QLatin1Char('"');
        if (!terms.contains(term))
            terms << term;
    }
    return terms.join(QStringLiteral(" AND "));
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
    // Counting stops past the threshold: a common name finds thousands.
    const sqlite::Rows found =
        e.rawQuery(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM search.%1 WHERE %1 MATCH ? LIMIT %2)")
                       .arg(indexTable)
                       .arg(kManyFound + 1),
                   {match});
    if (found.first().values().first().toLongLong() > kManyFound)
        return e.rawQuery(likeSql, args);
    return e.rawQuery(indexedSql, QVariantList{match} + args);
}

} // namespace larkmend::data
