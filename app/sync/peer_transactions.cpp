/*
 * Keeps SQLite transactions open between separate peer requests, each on its own connection and
 * looked up by an id. begin opens the connection on a pool thread and, once that is done,
 * registers it in m_open with two timers; run borrows it for one statement. commit, rollback,
 * rollbackAll and expiry first take the entry out of m_open, so only one of them gets to end a
 * given transaction. The pool jobs never touch m_open: they share just the connection, whose mutex
 * puts them one after another.
 */
#include "sync/peer_transactions.h"

#include "platform/app_error.h"
#include "platform/background_task.h"
#include "platform/sqlite/connection.h"
#include "platform/sqlite/executor.h"

#include <QPointer>
#include <QTimer>

#include <sqlite3.h>

#include <mutex>

namespace larkmend::sync {

namespace {

// Peer transactions never run long; more at once wait for a thread.
constexpr int kPoolThreads = 8;
// A transaction's connection waits this long for another writer's lock before giving up.
constexpr int kBusyTimeoutMs = 5000;

qint64 systemMicroseconds()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// Raised both for an id missing from m_open and for a connection that was closed while its
// statement waited on the pool, so the peer sees one error for both.
[[noreturn]] void notFound(const QString& id)
{
    throw platform::AppError(QStringLiteral("Transaction %1 not found or expired").arg(id));
}

// A transaction's rules: foreign keys enforced at its commit, nothing attached, a wait for other writers.
void configureTransactionConnection(sqlite::Executor& executor)
{
    sqlite3* db = executor.handle();
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    executor.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
}

} // namespace

// A transaction's connection; used by one pool thread at a time.
struct PeerTransactions::Connection {
    // begin fills database without locking, since no other thread has the pointer yet; later uses
    // hold the mutex.
    std::mutex mutex;
    std::unique_ptr<sqlite::Connection> database;

    // Rolls back and closes, ignoring failures. Under the mutex.
    void rollbackAndClose() noexcept
    {
        if (!database)
            return;
        // end also comes here after a successful COMMIT, where SQLite rejects the ROLLBACK because
        // no transaction is active. That error is dropped and the connection is closed all the
        // same.
        try {
            sqlite::Executor(*database).execute(QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
        database.reset();
    }
};

PeerTransactions::PeerTransactions(Timing timing, QObject* parent)
    : QObject(parent)
    , m_timing(std::move(timing))
{
    if (!m_timing.now)
        m_timing.now = &systemMicroseconds;
    m_pool.setMaxThreadCount(kPoolThreads);
}

PeerTransactions::~PeerTransactions()
{
    // Jobs already given to the pool finish first, so no statement is running on a connection when
    // the loop closes it.
    m_pool.waitForDone();
    for (auto& [id, entry] : m_open) {
        std::lock_guard lock(entry.connection->mutex);
        entry.connection->rollbackAndClose();
    }
}

// With m_lastId at 1000, a clock reading of 1000 gives 1001, and a clock then set back to 990
// gives 1002.
QString PeerTransactions::nextId()
{
    // The time in microseconds; never an id given before, even when two begins fall in one microsecond.
    qint64 id = std::max(m_timing.now(), m_lastId + 1);
    while (m_open.contains(QString::number(id)))
        ++id;
    m_lastId = id;
    return QString::number(id);
}

QCoro::Task<QString> PeerTransactions::begin(QString databasePath)
{
    // The object can be destroyed while the coroutine waits for the opening. The pointer is then
    // null, which is checked before any member is used again.
    QPointer<PeerTransactions> self(this);
    auto opening = platform::runInBackground<std::shared_ptr<Connection>>(
        [databasePath] {
            auto connection = std::make_shared<Connection>();
            connection->database = std::make_unique<sqlite::Connection>(databasePath);
            sqlite::OpenOptions options;
            options.createIfMissing = false;
            options.singleInstance = false;
            options.onConfigure = &configureTransactionConnection;
            connection->database->open(options);
            try {
                sqlite::Executor executor(*connection->database);
                executor.execute(QStringLiteral("BEGIN IMMEDIATE TRANSACTION"));
                // Checked at the commit, so a peer may write rows in any order inside its transaction.
                executor.execute(QStringLiteral("PRAGMA defer_foreign_keys = ON"));
            } catch (...) {
                connection->rollbackAndClose();
                throw;
            }
            return connection;
        },
        &m_pool);
    std::shared_ptr<Connection> connection = co_await opening;
    // Nothing is left to register the transaction or time it out, so its write lock is released
    // right here.
    if (!self) {
        std::lock_guard lock(connection->mutex);
        connection->rollbackAndClose();
        throw platform::AppError(QStringLiteral("The server stopped"));
    }

    const QString id = nextId();
    Entry entry;
    entry.connection = std::move(connection);
    entry.idle = std::make_unique<QTimer>();
    entry.idle->setSingleShot(true);
    entry.idle->setInterval(m_timing.idle);
    connect(entry.idle.get(), &QTimer::timeout, this, [this, id] { expire(id); });
    entry.lifetime = std::make_unique<QTimer>();
    entry.lifetime->setSingleShot(true);
    connect(entry.lifetime.get(), &QTimer::timeout, this, [this, id] { expire(id); });
    // Started once, while run restarts only the idle timer. With the defaults of 15 s and 60 s, a
    // peer sending a statement every 10 s keeps the idle timer from firing but still loses the
    // transaction at 60 s.
    entry.lifetime->start(m_timing.lifetime);
    entry.idle->start();
    m_open.emplace(id, std::move(entry));
    co_return id;
}

void PeerTransactions::restartIdle(Entry& entry)
{
    entry.idle->start();
}

// Erasing the entry also destroys both timers, so whoever receives the connection is the one to
// end it. An unknown id gives a null pointer.
std::shared_ptr<PeerTransactions::Connection> PeerTransactions::take(const QString& id)
{
    const auto found = m_open.find(id);
    if (found == m_open.end())
        return {};
    std::shared_ptr<Connection> connection = std::move(found->second.connection);
    // rollbackAll passes a reference to the map's own key, so id must not be read after this
    // erase.
    m_open.erase(found);
    return connection;
}

QCoro::Task<void> PeerTransactions::end(std::shared_ptr<Connection> connection, bool commit)
{
    if (!connection)
        co_return;
    auto ending = platform::runInBackground<bool>(
        [connection, commit] {
            // A statement still running for this transaction holds the mutex, so the commit or
            // rollback waits for it.
            std::lock_guard lock(connection->mutex);
            if (!connection->database)
                return true;
            if (commit) {
                try {
                    sqlite::Executor(*connection->database).execute(QStringLiteral("COMMIT"));
                } catch (...) {
                    // A failed COMMIT can leave the transaction open, for example when a deferred
                    // foreign key still points at a missing row. Rolling back frees the write lock
                    // before the error goes on to the caller.
                    connection->rollbackAndClose();
                    throw;
                }
            }
            connection->rollbackAndClose();
            return true;
        },
        &m_pool);
    co_await ending;
}

QCoro::Task<void> PeerTransactions::commit(QString id)
{
    // take has emptied the entry before end starts waiting, so a second commit of the same id gets
    // a null connection and does nothing.
    return end(take(id), true);
}

QCoro::Task<void> PeerTransactions::rollback(QString id)
{
    return end(take(id), false);
}

void PeerTransactions::expire(const QString& id)
{
    // Nobody awaits it: the rollback runs on the pool and its failures are dropped.
    std::shared_ptr<Connection> connection = take(id);
    if (!connection)
        return;
    m_pool.start([connection] {
        std::lock_guard lock(connection->mutex);
        connection->rollbackAndClose();
    });
}

QCoro::Task<QByteArray> PeerTransactions::run(QString id, PeerQuery query)
{
    const auto found = m_open.find(id);
    if (found == m_open.end())
        notFound(id);
    restartIdle(found->second);
    auto running = platform::runInBackground<QByteArray>(
        [connection = found->second.connection, id, query] {
            std::lock_guard lock(connection->mutex);
            // The job shares ownership of the connection, so an expiry that erases the entry
            // meanwhile leaves the object valid. If its rollback got the mutex first, database is
            // null here.
            if (!connection->database)
                notFound(id);
            sqlite::Executor executor(*connection->database);
            return runPeerStatement(executor, query);
        },
        &m_pool);
    const QByteArray answer = co_await running;
    co_return answer;
}

QCoro::Task<void> PeerTransactions::rollbackAll()
{
    std::vector<std::shared_ptr<Connection>> open;
    // Emptied before the first wait, so no further statement can find these transactions while
    // they are rolled back one by one.
    while (!m_open.empty())
        open.push_back(take(m_open.begin()->first));
    for (std::shared_ptr<Connection>& connection : open) {
        auto ending = end(std::move(connection), false);
        co_await ending;
    }
}

} // namespace larkmend::sync
