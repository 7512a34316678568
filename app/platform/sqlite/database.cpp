/*
 * Turns calls on a handle into jobs for the worker and brings the result or the exception back to
 * the awaiting caller. The plain calls wrap an executor method in run(), which checks the
 * connection when the job starts; a batch replays its recorded operations inside one transaction.
 * Opening and closing share a registry of connections, through which openings of the same file can
 * end up on one connection. Work in steps is a chain of jobs in which a finished step posts its
 * successor.
 */
#include "platform/sqlite/database.h"

#include "platform/sqlite/connection.h"
#include "platform/sqlite/database_error.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <sqlite3.h>

namespace larkmend::sqlite {

namespace {

// The connections open under the single-instance rule, by absolute path. Touched on the worker only, so
// opening and closing one path are serialised with every other call.
QHash<QString, std::shared_ptr<Connection>>& openConnections()
{
    // The map shares ownership, so a registered connection stays open after its last handle is
    // gone, until close() removes it.
    static QHash<QString, std::shared_ptr<Connection>> connections;
    return connections;
}

QString registryKey(const QString& path)
{
    // An empty key means unregistered: openings of an in-memory, temporary or URI database are not
    // merged, as equal text need not mean the same database.
    if (path.isEmpty() || path == QLatin1String(":memory:") || path.startsWith(QLatin1String("file:")))
        return {};
    // Different spellings meet in one key: "data/../app.db" and "app.db" give the same absolute
    // path.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// One step of Database::runInSteps, and the next one queued behind what came in meanwhile.
void postStep(std::shared_ptr<Connection> connection, std::function<bool(Executor&)> step, bool first)
{
    auto job = [connection = std::move(connection), step = std::move(step)]() mutable {
        bool again = false;
        try {
            // Checked before each step, since a close may have run between two of them; the flag
            // then stays false and the chain ends.
            if (connection->isOpen()) {
                Executor executor(*connection);
                again = step(executor);
            }
        } catch (...) {
            // A failing step ends the work; the step reports what the caller must know.
        }
        // The job hands its connection and step on to the next one, so state kept inside the step
        // carries over. A step answering true, true, false runs three times.
        if (again)
            postStep(std::move(connection), std::move(step), false);
    };
    if (first)
        Worker::post(std::move(job), Lane::Background);
    else
        Worker::postBehind(std::move(job));
}

} // namespace

QCoro::Task<Database> Database::open(QString path, OpenOptions options)
{
    WorkerCall<std::shared_ptr<Connection>> opening([path, options = std::move(options)] {
        const QString key = options.singleInstance ? registryKey(path) : QString();
        if (!key.isEmpty()) {
            // The caller shares the connection as it was first opened: its own version, callbacks
            // and other options are not applied.
            if (auto existing = openConnections().value(key); existing && existing->isOpen())
                return existing;
        }
        auto opened = std::make_shared<Connection>(path);
        // Throws on failure, before the insert below, so a failed opening leaves no entry and a
        // later call tries afresh.
        opened->open(options);
        if (!key.isEmpty())
            openConnections().insert(key, opened);
        return opened;
    });
    std::shared_ptr<Connection> connection = co_await opening;
    co_return Database(std::move(connection));
}

// Called as the job starts rather than when the caller makes the call, so a database closed while
// the job was waiting gives an error instead of running on a closed handle.
Executor Database::executorFor(const std::shared_ptr<Connection>& connection)
{
    if (!connection)
        throw DatabaseError(QStringLiteral("no database"), SQLITE_MISUSE);
    if (!connection->isOpen())
        throw DatabaseError(QStringLiteral("database is closed: %1").arg(connection->path()), SQLITE_MISUSE);
    return Executor(*connection);
}

void Database::runInSteps(std::function<bool(Executor&)> step) const
{
    // A handle without a database drops the work silently, since nobody awaits an error here.
    if (m_connection)
        postStep(m_connection, std::move(step), true);
}

Database Database::forBackground() const
{
    // The connection is shared, so the two handles compare equal, and closing through one closes
    // the other.
    return Database(m_connection, Lane::Background);
}

bool Database::isOpen() const
{
    return m_connection && m_connection->isOpen();
}

QString Database::path() const
{
    return m_connection ? m_connection->path() : QString();
}

QCoro::Task<Rows> Database::rawQuery(QString sql, QVariantList args) const
{
    // The job owns the text and arguments, because it runs later on another thread. The executor
    // exists only while the job runs, so a body must not keep the reference.
    return run([sql = std::move(sql), args = std::move(args)](Executor& e) { return e.rawQuery(sql, args); });
}

QCoro::Task<Rows> Database::query(QString table, QueryOptions options) const
{
    return run(
        [table = std::move(table), options = std::move(options)](Executor& e) { return e.query(table, options); });
}

QCoro::Task<qint64> Database::rawInsert(QString sql, QVariantList args) const
{
    return run([sql = std::move(sql), args = std::move(args)](Executor& e) { return e.rawInsert(sql, args); });
}

QCoro::Task<qint64> Database::insert(QString table, Row values, ConflictAlgorithm conflict) const
{
    return run([table = std::move(table), values = std::move(values), conflict](Executor& e) {
        return e.insert(table, values, conflict);
    });
}

QCoro::Task<int> Database::rawUpdate(QString sql, QVariantList args) const
{
    return run([sql = std::move(sql), args = std::move(args)](Executor& e) { return e.rawUpdate(sql, args); });
}

QCoro::Task<int> Database::update(QString table, Row values, QString where, QVariantList whereArgs,
                                  ConflictAlgorithm conflict) const
{
    return run([table = std::move(table), values = std::move(values), where = std::move(where),
                whereArgs = std::move(whereArgs),
                conflict](Executor& e) { return e.update(table, values, where, whereArgs, conflict); });
}

QCoro::Task<int> Database::rawDelete(QString sql, QVariantList args) const
{
    return run([sql = std::move(sql), args = std::move(args)](Executor& e) { return e.rawDelete(sql, args); });
}

QCoro::Task<int> Database::remove(QString table, QString where, QVariantList whereArgs) const
{
    return run([table = std::move(table), where = std::move(where), whereArgs = std::move(whereArgs)](Executor& e) {
        return e.remove(table, where, whereArgs);
    });
}

QCoro::Task<void> Database::execute(QString sql, QVariantList args) const
{
    return run([sql = std::move(sql), args = std::move(args)](Executor& e) { e.execute(sql, args); });
}

QCoro::Task<std::vector<Batch::Result>> Database::batch(Batch batch, bool continueOnError) const
{
    // Moving the operations into the job leaves the caller's Batch untouched, as it was passed by
    // value unless moved in.
    return transaction([operations = std::move(batch.m_operations), continueOnError](Executor& e) {
        std::vector<Batch::Result> results;
        results.reserve(operations.size());
        for (const auto& operation : operations) {
            try {
                results.push_back(operation(e));
            } catch (const DatabaseError& error) {
                // Rethrowing leaves the transaction body, which undoes the operations that had
                // already succeeded.
                if (!continueOnError)
                    throw;
                // The failure takes its operation's place, so results line up with the order of
                // recording: if the second of three fails, entry 1 holds the message and the other
                // two are still committed. Exceptions other than DatabaseError end the batch even
                // when it continues on errors.
                results.push_back({std::monostate(), error.message()});
            }
        }
        return results;
    });
}

QCoro::Task<void> Database::close() const
{
    // Uses the background lane whichever lane the handle has, so that calls already waiting there
    // run before the connection goes.
    return call<void>(
        [connection = m_connection] {
            // Makes a second close, or one on an empty handle, do nothing.
            if (!connection || !connection->isOpen())
                return;
            const QString key = registryKey(connection->path());
            // A connection opened outside the single-instance rule may have the same path as a
            // registered one; comparing the pointers keeps its close from removing the other's
            // entry.
            if (openConnections().value(key) == connection)
                openConnections().remove(key);
            connection->close();
        },
        Lane::Background);
}

void Batch::rawQuery(const QString& sql, const QVariantList& args)
{
    // The capture copies the arguments, not the references, so the caller's values may change or
    // vanish before the batch runs.
    m_operations.emplace_back([=](Executor& e) { return Result{e.rawQuery(sql, args), {}}; });
}

void Batch::query(const QString& table, const QueryOptions& options)
{
    m_operations.emplace_back([=](Executor& e) { return Result{e.query(table, options), {}}; });
}

void Batch::rawInsert(const QString& sql, const QVariantList& args)
{
    m_operations.emplace_back([=](Executor& e) { return Result{e.rawInsert(sql, args), {}}; });
}

void Batch::insert(const QString& table, const Row& values, ConflictAlgorithm conflict)
{
    m_operations.emplace_back([=](Executor& e) { return Result{e.insert(table, values, conflict), {}}; });
}

void Batch::rawUpdate(const QString& sql, const QVariantList& args)
{
    // The count is widened to qint64, so changed rows and inserted row ids are read from the same
    // variant alternative.
    m_operations.emplace_back([=](Executor& e) { return Result{qint64(e.rawUpdate(sql, args)), {}}; });
}

void Batch::update(const QString& table, const Row& values, const QString& where, const QVariantList& whereArgs,
                   ConflictAlgorithm conflict)
{
    m_operations.emplace_back([=](Executor& e) {
        return Result{qint64(e.update(table, values, where, whereArgs, conflict)), {}};
    });
}

void Batch::rawDelete(const QString& sql, const QVariantList& args)
{
    m_operations.emplace_back([=](Executor& e) { return Result{qint64(e.rawDelete(sql, args)), {}}; });
}

void Batch::remove(const QString& table, const QString& where, const QVariantList& whereArgs)
{
    m_operations.emplace_back([=](Executor& e) { return Result{qint64(e.remove(table, where, whereArgs)), {}}; });
}

void Batch::execute(const QString& sql, const QVariantList& args)
{
    m_operations.emplace_back([=](Executor& e) {
        e.execute(sql, args);
        // The empty result still fills a slot, which keeps later results at their operations'
        // positions.
        return Result{};
    });
}

} // namespace larkmend::sqlite
