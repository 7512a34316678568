/*
 * Exercises the SQLite layer against real files in a fresh folder for each test. Calls on a
 * Database are queued for a worker and give back tasks, which the tests await either at once or
 * only after many have been started, so that order and lanes can be observed. The tests cover the
 * open sequence and stored versions, value types, structured queries, transactions, batches,
 * locking, shared handles and error texts. Direct SQLite calls are used only to play a second
 * connection that holds the write lock.
 */
#include "await.h"
#include "test_environment.h"
#include "test_registry.h"

#include "platform/app_error.h"
#include "platform/sqlite/database.h"
#include "platform/sqlite/database_error.h"

#include <QtTest>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <thread>
#include <vector>

using namespace larkmend;
using namespace larkmend::sqlite;
using larkmend::test::await;

namespace {

// Records which callbacks an open ran.
struct CallbackLog {
    QStringList calls;

    // The callbacks capture this log by address, so the log has to outlive the open they are
    // passed to.
    OpenOptions options(int version)
    {
        OpenOptions o;
        o.version = version;
        // SQLite keeps the foreign_keys setting per connection and not in the file, so it belongs
        // in the callback that runs on each open.
        o.onConfigure = [this](Executor& e) {
            calls << QStringLiteral("configure");
            e.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
        };
        o.onCreate = [this](Executor& e, int v) {
            calls << QStringLiteral("create %1").arg(v);
            e.execute(QStringLiteral("CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT UNIQUE, price REAL)"));
        };
        o.onUpgrade = [this](Executor& e, int from, int to) {
            calls << QStringLiteral("upgrade %1 %2").arg(from).arg(to);
            e.execute(QStringLiteral("CREATE TABLE upgraded (id INTEGER PRIMARY KEY)"));
        };
        return o;
    }
};

// Reads the version through a connection of its own. The options name no target version, so
// looking at the file does not run callbacks or change the number.
int storedVersion(const QString& path)
{
    Database db = await(Database::open(path, OpenOptions{.singleInstance = false}));
    const int version = await(db.rawQuery(QStringLiteral("PRAGMA user_version"))).first().value("user_version").toInt();
    await(db.close());
    return version;
}

QStringList tables(const Database& db)
{
    QStringList names;
    // The names come back sorted, so comparisons do not depend on the order in which the tables
    // were created.
    for (const sqlite::Row& row :
         await(db.rawQuery(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))))
        names << row.value("name").toString();
    return names;
}

// One call of many in flight: counts its answer at `index` (a wrong value counts as many) and notes when it came.
QCoro::Task<void> answerInto(Database db, int index, std::vector<int>& answers, std::vector<int>& answered)
{
    // Called apart from the co_await: g++ 12 cannot keep a braced list's array in a co_await expression.
    auto querying = db.rawQuery(QStringLiteral("SELECT ? AS n"), QVariantList{index});
    // The handle was taken by value and therefore lives in the coroutine while it is suspended
    // here. The two vectors are only referenced, so the caller has to keep them until the task has
    // been awaited.
    const Rows rows = co_await querying;
    answers[index] += rows.first().value("n").toInt() == index ? 1 : 1000;
    answered.push_back(index);
}

// Leaves a file with a single table named old and the given version. The table lets a test see
// later whether the earlier content is still there.
void makeFileAtVersion(const QString& path, int version)
{
    Database db = await(Database::open(path));
    await(db.execute(QStringLiteral("CREATE TABLE old (id INTEGER PRIMARY KEY)")));
    await(db.execute(QStringLiteral("PRAGMA user_version = %1").arg(version)));
    await(db.close());
}

} // namespace

class SqliteLayerTest : public QObject {
    Q_OBJECT

private slots:
    void init() { m_env = std::make_unique<test::TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    void newFileRunsCreate()
    {
        CallbackLog log;
        const QString path = m_env->filePath("new.db");
        Database db = await(Database::open(path, log.options(26)));
        // The order matters as well as the set: the connection is configured before the tables are
        // created.
        QCOMPARE(log.calls, (QStringList{"configure", "create 26"}));
        QCOMPARE(tables(db), QStringList{"items"});
        await(db.close());
        QCOMPARE(storedVersion(path), 26);

        CallbackLog again;
        db = await(Database::open(path, again.options(26)));
        // The stored version now equals the requested 26, so neither create nor upgrade runs.
        QCOMPARE(again.calls, QStringList{"configure"});
        await(db.close());
    }

    void storedVersionDecidesCallbacks_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("stampNewer");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<int>("versionAfter");
        // Stored 3 is below the requested 26, so the upgrade gets both numbers and the file ends
        // at 26.
        QTest::newRow("older") << 3 << false << QStringList{"configure", "upgrade 3 26"} << 26;
        // A file newer than the requested version runs no upgrade. The flag alone decides whether
        // its 30 stays or is overwritten with 26.
        QTest::newRow("newer kept") << 30 << false << QStringList{"configure"} << 30;
        QTest::newRow("newer stamped") << 30 << true << QStringList{"configure"} << 26;
    }

    void storedVersionDecidesCallbacks()
    {
        QFETCH(int, stored);
        QFETCH(bool, stampNewer);
        QFETCH(QStringList, calls);
        QFETCH(int, versionAfter);
        const QString path = m_env->filePath("versioned.db");
        makeFileAtVersion(path, stored);

        CallbackLog log;
        OpenOptions options = log.options(26);
        options.stampNewerVersion = stampNewer;
        Database db = await(Database::open(path, options));
        QCOMPARE(log.calls, calls);
        await(db.close());
        QCOMPARE(storedVersion(path), versionAfter);
    }

    void failingCallbackLeavesFileAsItWas()
    {
        const QString path = m_env->filePath("failing.db");
        makeFileAtVersion(path, 5);

        OpenOptions options;
        options.version = 26;
        // The first statement succeeds and the second fails, so there is real work to undo. If the
        // callback did not run inside a transaction, the table half would remain in the file.
        options.onUpgrade = [](Executor& e, int, int) {
            e.execute(QStringLiteral("CREATE TABLE half (id INTEGER)"));
            e.execute(QStringLiteral("ALTER TABLE missing ADD COLUMN x TEXT"));
        };
        try {
            await(Database::open(path, options));
            QFAIL("the open should fail");
        } catch (const DatabaseError& error) {
            QVERIFY2(error.message().contains("no such table: missing"), qPrintable(error.message()));
        }
        // Both the version and the tables are checked, since a file with the new number but
        // without the new tables would never be upgraded again.
        QCOMPARE(storedVersion(path), 5);
        Database db = await(Database::open(path));
        QCOMPARE(tables(db), QStringList{"old"});
        await(db.close());

        // Nothing stays open after the failure: a second try runs the whole sequence again.
        CallbackLog log;
        db = await(Database::open(path, log.options(26)));
        QCOMPARE(log.calls, (QStringList{"configure", "upgrade 5 26"}));
        await(db.close());
    }

    void callsRunInOrderAndKeepTypes()
    {
        CallbackLog log;
        Database db = await(Database::open(m_env->filePath("order.db"), log.options(1)));
        await(db.execute(QStringLiteral("CREATE TABLE value_types (i INTEGER, r REAL, t TEXT, b BLOB, n TEXT)")));

        // Started without waiting: the worker still runs them in the order received.
        std::vector<QCoro::Task<qint64>> inserts;
        for (int i = 0; i < 50; ++i)
            inserts.push_back(
                db.insert(QStringLiteral("items"), sqlite::Row{{"name", QStringLiteral("item %1").arg(i)}}));
        // Awaited before the inserts are, and it still sees all 50 rows, because it was queued
        // behind them.
        const Rows rows = await(db.query(QStringLiteral("items"), {.orderBy = QStringLiteral("id")}));
        QCOMPARE(rows.size(), 50);
        for (int i = 0; i < 50; ++i)
            QCOMPARE(rows[i].value("name").toString(), QStringLiteral("item %1").arg(i));
        // Awaiting each insert brings out a failure that would otherwise go unnoticed; a task is
        // moved because it cannot be copied.
        for (auto& insert : inserts)
            await(std::move(insert));

        // Values chosen to show loss: 2^40 does not fit in 32 bits, the blob begins with a zero
        // byte and so needs its length given, and the empty QVariant stands for NULL.
        await(db.rawInsert(QStringLiteral("INSERT INTO value_types VALUES (?, ?, ?, ?, ?)"),
                           {qint64(1) << 40, 450.0, QStringLiteral("₹ text"), QByteArray("\x00\x01", 2), QVariant()}));
        const sqlite::Row row = await(db.rawQuery(QStringLiteral("SELECT * FROM value_types"))).first();
        QCOMPARE(row.value("i").typeId(), int(QMetaType::LongLong));
        QCOMPARE(row.value("i").toLongLong(), qint64(1) << 40);
        QCOMPARE(row.value("r").typeId(), int(QMetaType::Double));
        QCOMPARE(row.value("t").toString(), QStringLiteral("₹ text"));
        QCOMPARE(row.value("b").typeId(), int(QMetaType::QByteArray));
        QCOMPARE(row.value("b").toByteArray(), QByteArray("\x00\x01", 2));
        // A NULL column is present in the row with an invalid value, which is different from a
        // column the query did not return.
        QVERIFY(row.contains("n"));
        QVERIFY(!row.value("n").isValid());
        await(db.close());
    }

    void cachedSelectFollowsAddedColumns()
    {
        // A cached statement is prepared again after a schema change; "SELECT *" then has the new column.
        Database db = await(Database::open(m_env->filePath("columns.db")));
        // Two statements in one string: execute has to run past the first semicolon, or the table
        // would be empty below.
        await(db.execute(QStringLiteral("CREATE TABLE t (a INTEGER); INSERT INTO t VALUES (1)")));
        // The same SQL text is used again after the ALTER, so the second call can meet the cached
        // statement.
        QCOMPARE(await(db.rawQuery("SELECT * FROM t")).first().columns(), QStringList{"a"});
        await(db.execute(QStringLiteral("ALTER TABLE t ADD COLUMN b TEXT DEFAULT 'x'")));
        const sqlite::Row row = await(db.rawQuery("SELECT * FROM t")).first();
        QCOMPARE(row.columns(), (QStringList{"a", "b"}));
        QCOMPARE(row.value("b").toString(), QStringLiteral("x"));
        await(db.close());
    }

    void structuredCalls()
    {
        CallbackLog log;
        Database db = await(Database::open(m_env->filePath("structured.db"), log.options(1)));
        for (int i = 1; i <= 5; ++i)
            QCOMPARE(
                await(db.insert("items", sqlite::Row{{"name", QStringLiteral("n%1").arg(i)}, {"price", i * 10.0}})),
                qint64(i));

        // A value that looks like SQL stays a value.
        QCOMPARE(await(db.query("items", {.where = "name = ?", .whereArgs = {"n1' OR '1'='1"}})).size(), 0);

        // The prices are 10 to 50. Above 15, in falling order, come n5, n4, n3 and n2; the offset
        // skips n5 and the limit leaves n4 and n3.
        const Rows page = await(db.query("items", {.columns = {"name"},
                                                   .where = "price > ?",
                                                   .whereArgs = {15.0},
                                                   .orderBy = "price DESC",
                                                   .limit = 2,
                                                   .offset = 1}));
        QCOMPARE(page.size(), 2);
        QCOMPARE(page[0].value("name").toString(), QStringLiteral("n4"));
        QCOMPARE(page[0].columns(), QStringList{"name"});

        // Prices 30, 40 and 50 match, so three rows change, and they now share the price 1.5 that
        // the grouping below relies on.
        QCOMPARE(await(db.update("items", sqlite::Row{{"price", 1.5}}, "price >= ?", {30.0})), 3);
        QCOMPARE(await(db.remove("items", "name = ?", {"n1"})), 1);
        // With Ignore a duplicate name is no error; the id 0 tells that no row was inserted.
        QCOMPARE(await(db.insert("items", sqlite::Row{{"name", "n2"}}, ConflictAlgorithm::Ignore)), qint64(0));
        // With Replace the old n2 gives way to the new row, which gets an id and the price 99.
        QVERIFY(await(db.insert("items", sqlite::Row{{"name", "n2"}, {"price", 99.0}}, ConflictAlgorithm::Replace)) >
                0);
        // What remains is n2 at 99 and n3, n4 and n5 at 1.5, so just one group has more than one
        // row, and it counts 3.
        const Rows counted = await(
            db.query("items", {.columns = {"price", "COUNT(*) AS n"}, .groupBy = "price", .having = "COUNT(*) > 1"}));
        QCOMPARE(counted.size(), 1);
        QCOMPARE(counted[0].value("n").toInt(), 3);

        try {
            await(db.insert("items", sqlite::Row{{"name", "n3"}}));
            QFAIL("a duplicate name should fail");
        } catch (const DatabaseError& error) {
            QVERIFY2(error.message().contains("UNIQUE constraint failed: items.name"), qPrintable(error.message()));
        }
        await(db.close());
    }

    void transactionCommitsOrRollsBack()
    {
        CallbackLog log;
        Database db = await(Database::open(m_env->filePath("tx.db"), log.options(1)));
        // The lambda runs on the worker, and its return value becomes the result of the call: here
        // the id of the second row.
        const qint64 id = await(db.transaction([](Executor& e) {
            e.insert("items", sqlite::Row{{"name", "a"}});
            return e.insert("items", sqlite::Row{{"name", "b"}});
        }));
        QCOMPARE(id, qint64(2));

        try {
            await(db.transaction([](Executor& e) {
                e.insert("items", sqlite::Row{{"name", "c"}});
                // An exception that has nothing to do with SQLite must also roll back the insert
                // before it and reach the caller with its own type and text.
                throw platform::AppError(QStringLiteral("stop"));
            }));
            QFAIL("the transaction should fail");
        } catch (const platform::AppError& error) {
            QCOMPARE(error.message(), QStringLiteral("stop"));
        }
        try {
            await(db.transaction([](Executor& e) {
                e.insert("items", sqlite::Row{{"name", "d"}});
                // The name a was committed earlier, so this insert breaks the UNIQUE rule and has
                // to take d down with it.
                e.insert("items", sqlite::Row{{"name", "a"}});
            }));
            QFAIL("the transaction should fail");
        } catch (const DatabaseError&) {
        }
        // Only a and b are left. The next insert gets id 3, because the rolled back rows c and d
        // leave no gap in the numbering.
        const Rows rows = await(db.query("items", {.orderBy = "id"}));
        QCOMPARE(rows.size(), 2);
        // The connection is usable again after a rollback.
        QCOMPARE(await(db.insert("items", sqlite::Row{{"name", "e"}})), qint64(3));
        await(db.close());
    }

    // Another process holding the file's write lock: a write waits for it, and once the wait is over it fails
    // with words the user can act on rather than SQLite's own.
    void writeBlockedByAnotherConnectionSaysSoInWords()
    {
        CallbackLog log;
        const QString path = m_env->filePath("busy.db");
        OpenOptions options = log.options(1);
        Database db = await(Database::open(path, options));
        // Without an option the wait for a lock is 5000 ms; this is checked before the test
        // shortens it.
        QCOMPARE(await(db.rawQuery("PRAGMA busy_timeout")).first().values().first().toInt(), 5000);
        await(db.close());

        // A plain SQLite connection, outside the layer and its sharing of instances, takes the
        // part of the other process.
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open_v2(path.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        // BEGIN IMMEDIATE takes the write lock at once, without anything having to be written.
        QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        // With the default the failing write would hold up the test for five seconds.
        options.busyTimeout = std::chrono::milliseconds(50);
        // The open itself succeeds despite the lock: the file already has version 1, so nothing
        // has to be created or upgraded.
        db = await(Database::open(path, options));
        try {
            await(db.transaction([](Executor& e) { return e.insert("items", sqlite::Row{{"name", "a"}}); }));
            QFAIL("the write should fail while the other connection holds the file");
        } catch (const DatabaseError& error) {
            QVERIFY(error.isBusy());
            QCOMPARE(platform::describeError(error), QStringLiteral("Another PC is saving; try again in a moment."));
        }
        QCOMPARE(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
        // Id 1 shows that the blocked transaction left no row behind, and that the connection
        // recovered once the lock was gone.
        QCOMPARE(await(db.insert("items", sqlite::Row{{"name", "a"}})), qint64(1));
        await(db.close());
    }

    void batchRunsAsOneTransaction()
    {
        CallbackLog log;
        Database db = await(Database::open(m_env->filePath("batch.db"), log.options(1)));
        Batch ok;
        ok.insert("items", sqlite::Row{{"name", "a"}});
        ok.rawUpdate("UPDATE items SET price = ? WHERE name = ?", {2.0, "a"});
        ok.rawQuery("SELECT name, price FROM items");
        // There is one result for each operation, in the order added. The kind of value follows
        // the operation: an id for the insert, the number of changed rows for the update, rows for
        // the query.
        const auto results = await(db.batch(ok));
        QCOMPARE(results.size(), size_t(3));
        QCOMPARE(std::get<qint64>(results[0].value), qint64(1));
        QCOMPARE(std::get<qint64>(results[1].value), qint64(1));
        QCOMPARE(std::get<Rows>(results[2].value).first().value("price").toDouble(), 2.0);

        // The first insert is valid, the second repeats the name a. Since the batch is a single
        // transaction, b must vanish too and the table stays at one row.
        Batch failing;
        failing.insert("items", sqlite::Row{{"name", "b"}});
        failing.insert("items", sqlite::Row{{"name", "a"}});
        QVERIFY_THROWS_EXCEPTION(DatabaseError, await(db.batch(failing)));
        QCOMPARE(await(db.query("items")).size(), 1);

        Batch tolerant;
        tolerant.insert("items", sqlite::Row{{"name", "a"}});
        tolerant.insert("items", sqlite::Row{{"name", "c"}});
        // The true lets the batch go on after an error. The duplicate a then reports its failure
        // in its own result, while c is stored and the table grows from one row to two.
        const auto mixed = await(db.batch(tolerant, true));
        QVERIFY(mixed[0].error.has_value());
        QVERIFY(!mixed[1].error.has_value());
        QCOMPARE(await(db.query("items")).size(), 2);
        await(db.close());
    }

    void singleInstanceAndClosedHandles()
    {
        const QString path = m_env->filePath("single.db");
        CallbackLog first;
        CallbackLog second;
        Database a = await(Database::open(path, first.options(1)));
        // The path is spelled differently but leads to the same file. The open gives back the
        // database already in use, so the callbacks of the second log do not run.
        Database b = await(Database::open(m_env->path() + "/./single.db", second.options(1)));
        QVERIFY(a == b);
        QVERIFY(second.calls.isEmpty());

        // Both handles stand for one database, so closing it through a closes it for b as well.
        await(a.close());
        QVERIFY(!b.isOpen());
        try {
            await(b.query("items"));
            QFAIL("a closed database should refuse calls");
        } catch (const DatabaseError& error) {
            QVERIFY2(error.message().startsWith("database is closed"), qPrintable(error.message()));
        }
        await(b.close()); // closing twice is harmless

        // After the close the same path gives a new database, which does not compare equal to the
        // old handle.
        Database c = await(Database::open(path, first.options(1)));
        QVERIFY(!(c == a));
        QCOMPARE(await(c.query("items")).size(), 0);
        await(c.close());
    }

    void errorsCarrySqliteMessages()
    {
        Database db = await(Database::open(m_env->filePath("errors.db")));
        try {
            await(db.rawQuery("SELECT * FROM nope"));
            QFAIL("expected an error");
        } catch (const DatabaseError& error) {
            // The exception carries SQLite's bare text; the wrapping with the exception's name is
            // added only by describeError.
            QCOMPARE(error.message(), QStringLiteral("no such table: nope"));
            QCOMPARE(platform::describeError(error), QStringLiteral("DatabaseException(no such table: nope)"));
        }
        QCOMPARE(platform::describeError(platform::AppError("Database is currently being restored. Please wait.")),
                 QStringLiteral("Exception: Database is currently being restored. Please wait."));
        // Two values for one placeholder are refused rather than the extra one being dropped.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, await(db.rawQuery("SELECT ?", {1, 2})));
        // The open creates a missing file but not missing folders.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, await(Database::open(m_env->filePath("no/such/folder/x.db"))));
        await(db.close());
    }

    // A long result is visited partly on the worker and partly on a thread of its own: every row arrives once, in
    // order, with the values a plain query gives; what a visit throws comes out of the call at once, and the
    // connection goes on working.
    void forEachRowVisitsALongResultInOrder()
    {
        Database db = await(Database::open(m_env->filePath("each.db")));
        await(db.execute(QStringLiteral("CREATE TABLE t (i INTEGER, r REAL, s TEXT, b BLOB, n TEXT)")));
        // Fills 7000 rows in one statement. Each third row has an empty blob, and the last column
        // alternates between an empty text and NULL, so that empty and absent values sit side by
        // side and any mix-up shows.
        await(db.execute(QStringLiteral(
            "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 7000) "
            "INSERT INTO t SELECT i, i / 4.0, '₹ row ' || i, CASE WHEN i % 3 = 0 THEN x'' ELSE x'00ff' END, "
            "CASE WHEN i % 2 = 0 THEN NULL ELSE '' END FROM k")));
        const QString select = QStringLiteral("SELECT * FROM t ORDER BY i");
        // The plain query is the reference against which each visited row is compared.
        const Rows expected = await(db.rawQuery(select));

        const Rows visited = await(db.run([&select](Executor& e) {
            Rows rows;
            e.forEachRow(select, {}, [&rows](const sqlite::Row& row) { rows.append(row); });
            return rows;
        }));
        QCOMPARE(visited.size(), 7000);
        for (qsizetype k = 0; k < visited.size(); ++k) {
            QCOMPARE(visited[k].columns(), expected[k].columns());
            for (int i = 0; i < 5; ++i) {
                // Types are compared before values, because QVariant can treat values of different
                // types as equal after converting them.
                QCOMPARE(visited[k].values()[i].typeId(), expected[k].values()[i].typeId());
                QCOMPARE(visited[k].values()[i], expected[k].values()[i]);
            }
        }

        // The failures are placed near the start, well inside and just before the end, to reach
        // the different stages of the visit.
        for (const int failingRow : {10, 2500, 6999}) {
            int seen = 0;
            try {
                await(db.run([&](Executor& e) {
                    e.forEachRow(select, {}, [&](const sqlite::Row& row) {
                        if (row.value("i").toInt() == failingRow)
                            throw std::runtime_error("unreadable row");
                        ++seen;
                    });
                }));
                QFAIL("the visit's failure should come out");
            } catch (const std::runtime_error& error) {
                QCOMPARE(QString::fromLatin1(error.what()), QStringLiteral("unreadable row"));
            }
            // The rows are numbered from 1, so a failure at row 10 leaves 9 counted. A higher
            // count would mean that the visit went on after the exception.
            QCOMPARE(seen, failingRow - 1);
        }
        QCOMPARE(await(db.rawQuery(QStringLiteral("SELECT count(*) AS c FROM t"))).first().value("c").toInt(), 7000);
        await(db.close());
    }

    void longReadsLeaveTheEventLoopFree()
    {
        Database db = await(Database::open(m_env->filePath("long.db")));
        // The UI thread's timer counts its turns while the worker is inside a long read; the read repeats until
        // the loop has turned a few times, so a layer that ran its work on the UI thread (or blocked it) would
        // see no turn at all and give up.
        std::atomic<bool> reading = false;
        // The timer's turns are counted on the UI thread and read on the worker, and the reading
        // flag goes the other way, so both are atomic.
        std::atomic<int> turnsDuringRead = 0;
        QTimer timer;
        timer.setInterval(1);
        connect(&timer, &QTimer::timeout, [&] {
            if (reading)
                ++turnsDuringRead;
        });
        // The timer can fire only while the event loop runs, which here is during the await below.
        timer.start();

        struct Outcome {
            QThread* thread = nullptr;
            int reads = 0;
        };
        const Outcome outcome = await(db.run([&](Executor& e) {
            Outcome seen{QThread::currentThread()};
            // If the loop never turns, the job ends after ten seconds and the check below fails,
            // instead of the test hanging.
            QDeadlineTimer giveUp(10000);
            while (turnsDuringRead < 3 && !giveUp.hasExpired()) {
                reading = true;
                // Summing 200000 generated numbers keeps SQLite busy without needing a table.
                e.rawQuery("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
                           "SELECT sum(i) FROM n");
                reading = false;
                ++seen.reads;
            }
            return seen;
        }));
        QVERIFY(outcome.thread != QThread::currentThread());
        QVERIFY2(turnsDuringRead >= 3, qPrintable(QString::number(turnsDuringRead)));
        await(db.close());
    }

    // A screen's call waits for the job running now, never for background work queued before it; a close comes
    // after every call made before it, in either lane.
    void screenCallsGoAheadOfTheBackground()
    {
        Database db = await(Database::open(m_env->filePath("lanes.db")));
        std::atomic<bool> released = false;
        QStringList ran; // touched on the worker only, read once every call is answered
        // Occupies the worker until it is released, so the calls below are queued together before
        // any of them can run. The deadline frees the worker should the test stop early.
        auto holding = db.run([&released](Executor&) {
            QDeadlineTimer giveUp(10000);
            while (!released && !giveUp.hasExpired())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        auto wholeList = db.forBackground().run([&ran](Executor& e) {
            ran << QStringLiteral("background");
            return e.rawQuery(QStringLiteral("SELECT 1")).size();
        });
        // Returning false ends the steps, so "step" appears once in the list.
        db.runInSteps([&ran](Executor&) {
            ran << QStringLiteral("step");
            return false;
        });
        // Made after the two background jobs, yet expected to run before them.
        auto page = db.run([&ran](Executor&) { ran << QStringLiteral("screen"); });
        // Queued while the other calls are still waiting; if the close jumped ahead of them, the
        // background query would fail.
        auto closing = db.close();
        // Must come after the last call is queued; released earlier, the worker could take up the
        // background job before the screen's call had been made.
        released = true;
        await(std::move(holding));
        await(std::move(page));
        QCOMPARE(await(std::move(wholeList)), 1);
        await(std::move(closing));
        // The calls were made as background, step, screen. Only the screen's call moved forward;
        // the two background jobs kept their own order.
        QCOMPARE(ran, (QStringList{"screen", "background", "step"}));
        QVERIFY(!db.isOpen());
    }

    // Many calls in flight in both lanes, their answers handed back in batches: each is answered once, with its own
    // result, and each lane's calls in the order they were made.
    void everyCallIsAnsweredOnceUnderLoad()
    {
        Database db = await(Database::open(m_env->filePath("load.db")));
        constexpr int kCalls = 3000;
        // Indices 0, 3, 6 and so on go to the background, 1000 of the 3000 calls, mixed evenly
        // with the others.
        const auto inBackground = [](int index) { return index % 3 == 0; };
        // Sized in full beforehand, since the coroutines write to it by index through a reference.
        std::vector<int> answers(kCalls, 0);
        std::vector<int> answered;
        std::vector<QCoro::Task<void>> calls;
        for (int i = 0; i < kCalls; ++i)
            calls.push_back(answerInto(inBackground(i) ? db.forBackground() : db, i, answers, answered));
        for (auto& call : calls)
            await(std::move(call));
        // Only a single correct answer leaves exactly 1: a lost one leaves 0, a repeated one 2 and
        // a wrong one 1000.
        QCOMPARE(qsizetype(std::count(answers.cbegin(), answers.cend(), 1)), qsizetype(kCalls));
        QCOMPARE(answered.size(), size_t(kCalls));
        for (const bool background : {false, true}) {
            // The lanes may overtake each other, so the order of arrival is checked for each
            // separately. Copying keeps that order, and a sorted list then means the answers came
            // in the order of the calls.
            std::vector<int> lane;
            std::copy_if(answered.cbegin(), answered.cend(), std::back_inserter(lane),
                         [&](int index) { return inBackground(index) == background; });
            QVERIFY(std::is_sorted(lane.cbegin(), lane.cend()));
        }
        await(db.close());
    }

private:
    std::unique_ptr<test::TestEnvironment> m_env;
};

LARKMEND_TEST_GUILESS_MAIN(SqliteLayerTest)
#include "tst_sqlite.moc"
