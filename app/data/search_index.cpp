#include "data/search_index.h"

#include "platform/app_error.h"
#include "platform/console.h"

#include <QStringList>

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

// Rows of a list added to its index per step of the build.
constexpr int kRowsPerStep = 2000;

std::atomic<bool> g_indexWanted = false;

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

// Starts one list's index anew, empty. The triggers come first: a row written while the build goes on reaches the
// index through them, and the build's steps skip the rows the index holds already.
void startIndex(sqlite::Executor& e, const IndexedList& list, qint64 dataVersion)
{
    e.execute(QStringLiteral("DROP TABLE IF EXISTS search.%1").arg(list.table));
    e.execute(QStringLiteral("CREATE VIRTUAL TABLE search.%1 USING fts5(%2, tokenize = 'trigram')")
                  .arg(list.table, list.definition.isEmpty() ? list.columns : list.definition));
    createTriggers(e, list);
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
        return;
    }
    e.execute(QStringLiteral("INSERT INTO search.%1(rowid, %2) %3 WHERE %4 > ? AND %4 <= ? AND %4 NOT IN "
                             "(SELECT rowid FROM search.%1 WHERE rowid > ? AND rowid <= ?)")
                  .arg(list.table, list.columns, list.fill, list.key),
              {state.filledTo, upTo, state.filledTo, upTo});
    storeState(e, list, false, state.dataVersion, upTo.toLongLong());
}

// One step of a build: starts or continues the first list whose index is not complete and current. False when
// all three are, or when the `first` step of a build finds another one under way (that one goes on).
bool buildStep(sqlite::Executor& e, bool first)
{
    if (!isAttached(e))
        e.execute(QStringLiteral("ATTACH DATABASE ':memory:' AS search"));
    e.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS search.state(list TEXT PRIMARY KEY, complete INTEGER, "
                             "data_version INTEGER, filled_to INTEGER)"));
    const qint64 version = dataVersion(e);
    for (const IndexedList& list : indexedLists()) {
        const IndexState state = indexState(e, list.table);
        if (state.exists && state.dataVersion == version) {
            if (state.complete)
                continue;
            if (first)
                return false;
            fillStep(e, list, state);
            return true;
        }
        // Never built, or another connection wrote since: what it wrote reached no trigger of ours.
        startIndex(e, list, version);
        return true;
    }
    return false;
}

} // namespace

void buildSearchIndexesInIdleTime(const sqlite::Database& db)
{
    auto first = std::make_shared<bool>(true);
    db.runInSteps([first](sqlite::Executor& e) {
        try {
            const bool again = buildStep(e, *first);
            *first = false;
            return again;
        } catch (...) {
            platform::consoleLine(QStringLiteral("Error building the search index: ") +
                                  platform::describeError(std::current_exception()));
            // What was left half built is started anew by the next build.
            e.execute(QStringLiteral("DELETE FROM search.state WHERE complete = 0"));
            return false;
        }
    });
}

bool takeSearchIndexWanted()
{
    return g_indexWanted.exchange(false);
}

bool prepareSearchIndex(sqlite::Executor& e, const QString& search, const QString& indexTable)
{
    // Trigrams need three characters; LIKE's own wildcards have no meaning to the index.
    if (search.size() < 3 || search.contains(QLatin1Char('%')) || search.contains(QLatin1Char('_')))
        return false;
    const IndexState state = indexState(e, indexTable);
    if (state.exists && state.dataVersion == dataVersion(e))
        return state.complete; // else a build is under way
    g_indexWanted = true;
    return false;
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
