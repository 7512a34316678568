/*
 * Owns one SQLite handle from opening to closing, together with a cache of prepared statements
 * keyed by their SQL text. Opening configures the database and brings its stored version in line
 * before the connection reports itself open. A statement leaves the cache while in use and returns
 * through giveBack(), so two users never share one. Closing finalizes what is cached; a statement
 * still out is finalized when it is given back.
 */
#include "platform/sqlite/connection.h"

#include "platform/sqlite/database_error.h"
#include "platform/sqlite/executor.h"

#include <sqlite3.h>

namespace larkmend::sqlite {

namespace {
// Enough for every statement a screen runs repeatedly; past it the cache starts again.
constexpr int kStatementCacheSize = 128;
} // namespace

Connection::Connection(QString path)
    : m_path(std::move(path))
{
}

Connection::~Connection()
{
    close();
}

sqlite3* Connection::handle() const
{
    if (!m_db)
        throw DatabaseError(QStringLiteral("database is closed: %1").arg(m_path), SQLITE_MISUSE);
    return m_db;
}

void Connection::throwLastError() const
{
    throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db)), sqlite3_extended_errcode(m_db));
}

void Connection::open(const OpenOptions& options)
{
    // NOMUTEX leaves out SQLite's own lock on the connection, so two threads must not use it at
    // once.
    int flags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
    if (options.readOnly)
        flags |= SQLITE_OPEN_READONLY;
    else
        flags |= SQLITE_OPEN_READWRITE | (options.createIfMissing ? SQLITE_OPEN_CREATE : 0);

    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(m_path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the message and has to be
        // closed; without one the text comes from the code.
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        throw DatabaseError(QStringLiteral("%1 (%2)").arg(message, m_path), rc);
    }
    m_db = db;
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, int(options.busyTimeout.count()));
    // No statement may load a library into the process, whoever wrote it.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    try {
        runOpenSequence(options);
    } catch (...) {
        close();
        throw;
    }
    m_open = true;
}

void Connection::runOpenSequence(const OpenOptions& options)
{
    Executor executor(*this);
    if (options.onConfigure)
        options.onConfigure(executor);
    if (options.version == 0 || executor.userVersion() == options.version)
        return;

    executor.execute(QStringLiteral("BEGIN EXCLUSIVE"));
    try {
        // Read again under the lock: another connection may have changed the version since the
        // check above.
        const int old = executor.userVersion();
        if (old == 0) {
            if (options.onCreate)
                options.onCreate(executor, options.version);
        } else if (old < options.version) {
            if (options.onUpgrade)
                options.onUpgrade(executor, old, options.version);
        } else if (old > options.version && options.onDowngrade) {
            options.onDowngrade(executor, old, options.version);
        }
        const bool newer = old > options.version;
        // With 5 stored and 3 wanted, the 5 stays unless stampNewerVersion is set or a downgrade
        // callback ran.
        if (old != options.version && (!newer || options.stampNewerVersion || options.onDowngrade))
            executor.setUserVersion(options.version);
        executor.execute(QStringLiteral("COMMIT"));
    } catch (...) {
        // Some errors make SQLite roll back by itself, and autocommit is then already on. The
        // plain sqlite3_exec cannot throw, so the first error is the one that reaches the caller.
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void Connection::close()
{
    m_open = false;
    if (!m_db)
        return;
    finalizeCache();
    // With statements still out, close_v2 defers the release until the last of them is finalized.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

sqlite3_stmt* Connection::take(const QString& sql)
{
    if (sqlite3_stmt* cached = m_cache.take(sql))
        return cached;
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    const char* rest = nullptr;
    if (sqlite3_prepare_v2(handle(), utf8.constData(), int(utf8.size()), &statement, &rest) != SQLITE_OK)
        throwLastError();
    // "SELECT 1; SELECT 2" leaves " SELECT 2" here and is refused; a comment after the semicolon
    // is refused too.
    if (!QByteArray(rest).trimmed().isEmpty()) {
        sqlite3_finalize(statement);
        throw DatabaseError(QStringLiteral("only one statement can take arguments: %1").arg(sql), SQLITE_MISUSE);
    }
    if (!statement) // blank text or a comment
        throw DatabaseError(QStringLiteral("no statement in: %1").arg(sql), SQLITE_MISUSE);
    return statement;
}

void Connection::giveBack(const QString& sql, sqlite3_stmt* statement)
{
    if (!statement)
        return;
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    // The text is already cached when two users held it at once: the second take() prepared its
    // own copy, and the later return is dropped.
    if (!m_db || m_cache.contains(sql)) {
        sqlite3_finalize(statement);
        return;
    }
    // With 128 texts cached, a new one empties the cache and becomes its single entry. Statements
    // in use are not in the cache, so they survive this.
    if (m_cache.size() >= kStatementCacheSize)
        finalizeCache();
    m_cache.insert(sql, statement);
}

void Connection::finalizeCache()
{
    for (sqlite3_stmt* statement : std::as_const(m_cache))
        sqlite3_finalize(statement);
    m_cache.clear();
}

} // namespace larkmend::sqlite
