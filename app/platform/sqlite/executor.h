#pragma once

#include "platform/sqlite/row.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

struct sqlite3;

namespace larkmend::sqlite {

class Connection;

enum class ConflictAlgorithm { None, Rollback, Abort, Fail, Ignore, Replace };

struct QueryOptions {
    QStringList columns; // empty: all columns
    QString where;
    QVariantList whereArgs;
    bool distinct = false;
    QString groupBy;
    QString having;
    QString orderBy;
    std::optional<int> limit;
    std::optional<int> offset;
};

// Runs statements on one open connection, synchronously. It only exists on the layer's worker thread: inside
// a job of `Database`, a transaction body, or an open callback. Table and column names come from the code;
// every value is bound as a parameter.
class Executor {
public:
    explicit Executor(Connection& connection)
        : m_connection(connection)
    {
    }

    Rows rawQuery(const QString& sql, const QVariantList& args = {});
    Rows query(const QString& table, const QueryOptions& options = {});
    // Calls `visit` with each row of the result in turn, in order, without keeping them (copy what must outlive
    // the call). The rows after the first two thousand are visited on a thread of their own while the statement
    // steps on, so `visit` must not use this executor; the call returns once every row has been visited, and
    // what `visit` throws comes out of it.
    void forEachRow(const QString& sql, const QVariantList& args, const std::function<void(const Row&)>& visit);
    // The statement query() runs.
    static QString selectStatement(const QString& table, const QueryOptions& options);

    // Returns the new row id, or 0 when no row was inserted (an ignored conflict).
    qint64 rawInsert(const QString& sql, const QVariantList& args = {});
    qint64 insert(const QString& table, const Row& values, ConflictAlgorithm conflict = ConflictAlgorithm::None);

    // Return the number of rows changed.
    int rawUpdate(const QString& sql, const QVariantList& args = {});
    int update(const QString& table, const Row& values, const QString& where = {}, const QVariantList& whereArgs = {},
               ConflictAlgorithm conflict = ConflictAlgorithm::None);
    int rawDelete(const QString& sql, const QVariantList& args = {});
    int remove(const QString& table, const QString& where = {}, const QVariantList& whereArgs = {});

    // Without arguments the text may hold several statements, run in order.
    void execute(const QString& sql, const QVariantList& args = {});

    int userVersion();
    void setUserVersion(int version);

    // Runs `body` inside BEGIN IMMEDIATE ... COMMIT; any failure rolls back and is rethrown.
    template<typename Body>
    auto transaction(Body&& body) -> std::invoke_result_t<Body, Executor&>;

    bool inTransaction() const;

    // The raw connection, for what the layer does not wrap: an authorizer or a limit set around one statement.
    sqlite3* handle() const;

private:
    int runChanges(const QString& sql, const QVariantList& args);
    void beginTransaction(const char* sql);
    void commit();
    void rollback() noexcept;

    Connection& m_connection;
};

template<typename Body>
auto Executor::transaction(Body&& body) -> std::invoke_result_t<Body, Executor&>
{
    beginTransaction("BEGIN IMMEDIATE");
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<Body, Executor&>>) {
            std::forward<Body>(body)(*this);
            commit();
        } else {
            auto result = std::forward<Body>(body)(*this);
            commit();
            return result;
        }
    } catch (...) {
        rollback();
        throw;
    }
}

} // namespace larkmend::sqlite
