#pragma once

#include "platform/sqlite/executor.h"
#include "platform/sqlite/open_options.h"
#include "platform/sqlite/row.h"
#include "platform/sqlite/worker.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace larkmend::sqlite {

class Connection;

// Operations collected on the UI thread and run later as one transaction by Database::batch().
class Batch {
public:
    void rawQuery(const QString& sql, const QVariantList& args = {});
    void query(const QString& table, const QueryOptions& options = {});
    void rawInsert(const QString& sql, const QVariantList& args = {});
    void insert(const QString& table, const Row& values, ConflictAlgorithm conflict = ConflictAlgorithm::None);
    void rawUpdate(const QString& sql, const QVariantList& args = {});
    void update(const QString& table, const Row& values, const QString& where = {}, const QVariantList& whereArgs = {},
                ConflictAlgorithm conflict = ConflictAlgorithm::None);
    void rawDelete(const QString& sql, const QVariantList& args = {});
    void remove(const QString& table, const QString& where = {}, const QVariantList& whereArgs = {});
    void execute(const QString& sql, const QVariantList& args = {});

    qsizetype size() const { return qsizetype(m_operations.size()); }

    // What one operation gave: rows of a query, the row id of an insert, the rows changed by an update or a
    // delete, nothing for execute; or, when the batch continues on errors, the message of its failure.
    struct Result {
        std::variant<std::monostate, qint64, Rows> value;
        std::optional<QString> error;
    };

private:
    friend class Database;
    std::vector<std::function<Result(Executor&)>> m_operations;
};

// A handle on an open database. Copies share the connection; every call runs on the layer's worker in the
// order received and is awaited from the caller's thread. Once closed, every call fails with a DatabaseError.
// The calls of a handle for the background wait in the worker's background lane, behind every call a screen makes.
class Database {
public:
    Database() = default;

    static QCoro::Task<Database> open(QString path, OpenOptions options = {});

    QCoro::Task<Rows> rawQuery(QString sql, QVariantList args = {}) const;
    QCoro::Task<Rows> query(QString table, QueryOptions options = {}) const;
    QCoro::Task<qint64> rawInsert(QString sql, QVariantList args = {}) const;
    QCoro::Task<qint64> insert(QString table, Row values, ConflictAlgorithm conflict = ConflictAlgorithm::None) const;
    QCoro::Task<int> rawUpdate(QString sql, QVariantList args = {}) const;
    QCoro::Task<int> update(QString table, Row values, QString where = {}, QVariantList whereArgs = {},
                            ConflictAlgorithm conflict = ConflictAlgorithm::None) const;
    QCoro::Task<int> rawDelete(QString sql, QVariantList args = {}) const;
    QCoro::Task<int> remove(QString table, QString where = {}, QVariantList whereArgs = {}) const;
    QCoro::Task<void> execute(QString sql, QVariantList args = {}) const;

    // Runs `body(Executor&)` on the worker as one job inside one transaction: committed when it returns,
    // rolled back when it throws, and the exception reaches the awaiting caller.
    template<typename Body>
    auto transaction(Body body) const -> QCoro::Task<std::invoke_result_t<Body, Executor&>>;

    // Runs `body(Executor&)` on the worker as one job, outside any transaction the layer starts.
    template<typename Body>
    auto run(Body body) const -> QCoro::Task<std::invoke_result_t<Body, Executor&>>;

    QCoro::Task<std::vector<Batch::Result>> batch(Batch batch, bool continueOnError = false) const;

    // Work nobody waits for, in small steps: runs `step(Executor&)` on the worker as one job of the background lane
    // and returns at once. While `step` answers true it runs again, queued behind the calls made meanwhile, so they
    // are never held up by more than one step. Ends when the database is closed; what `step` throws ends it too.
    void runInSteps(std::function<bool(Executor&)> step) const;

    // Runs after every call made before it, in either lane.
    QCoro::Task<void> close() const;

    // A handle on the same connection whose calls wait in the background lane: for whole lists that no screen
    // shows first.
    Database forBackground() const;

    bool isValid() const { return bool(m_connection); }
    bool isOpen() const;
    QString path() const;
    bool operator==(const Database& other) const { return m_connection == other.m_connection; }

private:
    explicit Database(std::shared_ptr<Connection> connection, Lane lane = Lane::Screen)
        : m_connection(std::move(connection))
        , m_lane(lane)
    {
    }

    // The connection to run on, or a DatabaseError when it is closed. Worker thread only.
    static Executor executorFor(const std::shared_ptr<Connection>& connection);

    template<typename Result>
    static QCoro::Task<Result> call(std::function<Result()> job, Lane lane);

    std::shared_ptr<Connection> m_connection;
    Lane m_lane = Lane::Screen;
};

template<typename Result>
QCoro::Task<Result> Database::call(std::function<Result()> job, Lane lane)
{
    // Awaited as a named object: g++ 12 can destroy a temporary of a co_await expression twice.
    WorkerCall<Result> onWorker(std::move(job), lane);
    if constexpr (std::is_void_v<Result>)
        co_await onWorker;
    else
        co_return co_await onWorker;
}

template<typename Body>
auto Database::run(Body body) const -> QCoro::Task<std::invoke_result_t<Body, Executor&>>
{
    using Result = std::invoke_result_t<Body, Executor&>;
    return call<Result>(
        [connection = m_connection, body = std::move(body)]() mutable -> Result {
            Executor executor = executorFor(connection);
            return body(executor);
        },
        m_lane);
}

template<typename Body>
auto Database::transaction(Body body) const -> QCoro::Task<std::invoke_result_t<Body, Executor&>>
{
    using Result = std::invoke_result_t<Body, Executor&>;
    return call<Result>(
        [connection = m_connection, body = std::move(body)]() mutable -> Result {
            Executor executor = executorFor(connection);
            return executor.transaction(body);
        },
        m_lane);
}

} // namespace larkmend::sqlite
