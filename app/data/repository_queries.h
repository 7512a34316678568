#pragma once

#include "data/app_database.h"
#include "data/record_id.h"
#include "data/search_index.h"
#include "platform/app_error.h"
#include "platform/console.h"
#include "platform/sqlite/database.h"
#include "platform/sqlite/row.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>

#include <exception>
#include <optional>

// What the repositories share: how they reach the database, their lists, counts and pages, and the pieces of
// their statements. Each coroutine first obtains the open application database; a failing statement reaches
// the caller.
namespace larkmend::data {

// Rows of a list page, everywhere.
inline constexpr int kPageSize = 10;

// The condition of a row reached by its id within its own company (arguments: the id, then the company's id), so
// one company never reads or changes another's rows.
inline const QString kIdInCompany = QStringLiteral("id = ? AND company_id = ?");

// The LIKE argument of a search text: the text between two "%", as typed (not trimmed), with "%", "_" and "\"
// escaped by a "\", so that they match themselves. Every LIKE that takes it says so: "x LIKE ? ESCAPE '\'".
QString searchPattern(const QString& search);

// The first value of the first row, as a count or a sum reads it: 0 when there is no row or the value is null.
qint64 firstInteger(const sqlite::Rows& rows);
double firstReal(const sqlite::Rows& rows);

// The list options "where" with its arguments, in the given order (no order clause when empty).
sqlite::QueryOptions listOptions(const QString& where, const QVariantList& whereArgs, const QString& orderBy = {});
// The same options limited to one page from `offset`.
sqlite::QueryOptions pageOptions(sqlite::QueryOptions options, int offset);

// Turns the rows of a list into records. A row that does not convert is left out with one console line
// naming its table and id, so one damaged row never hides a whole list. Single-row reads convert directly
// and fail as the record says.
template<typename Record>
void appendRecord(QList<Record>& records, const sqlite::Row& row, const QString& table)
{
    try {
        records.append(Record::fromRow(row));
    } catch (const std::exception& error) {
        platform::consoleLine(
            QStringLiteral("Skipped a row of %1 (id %2): %3")
                .arg(table, row.value(QStringLiteral("id")).toString(), platform::describeError(error)));
    }
}

template<typename Record>
QList<Record> readRecords(const sqlite::Rows& rows, const QString& table)
{
    QList<Record> records;
    records.reserve(rows.size());
    for (const sqlite::Row& row : rows)
        appendRecord(records, row, table);
    return records;
}

// The same, straight from the statement's rows as they are stepped through (no list of rows in between).
template<typename Record>
QList<Record> readRecords(sqlite::Executor& e, const QString& sql, const QVariantList& args, const QString& table)
{
    QList<Record> records;
    e.forEachRow(sql, args, [&records, &table](const sqlite::Row& row) { appendRecord(records, row, table); });
    return records;
}

// Runs a list query and turns its rows into records on the database's worker, so that a long list (a shop's
// years of bills) never holds up the UI thread. `table` names the rows in the console line of a row that does
// not convert. A whole list that no screen shows first is read in the worker's background lane, behind the pages
// and writes the screens ask for.
template<typename Record>
QCoro::Task<QList<Record>> queryRecords(AppDatabase& appDatabase, QString table, sqlite::QueryOptions options,
                                        sqlite::Lane lane = sqlite::Lane::Screen)
{
    const sqlite::Database opened = co_await appDatabase.getDatabase();
    const sqlite::Database db = lane == sqlite::Lane::Background ? opened.forBackground() : opened;
    auto reading = db.run([table = std::move(table), options = std::move(options)](sqlite::Executor& e) {
        return readRecords<Record>(e, sqlite::Executor::selectStatement(table, options), options.whereArgs, table);
    });
    co_return co_await reading;
}

template<typename Record>
QCoro::Task<QList<Record>> rawQueryRecords(AppDatabase& appDatabase, QString table, QString sql, QVariantList args)
{
    const sqlite::Database db = co_await appDatabase.getDatabase();
    auto reading = db.run([table = std::move(table), sql = std::move(sql), args = std::move(args)](
                              sqlite::Executor& e) { return readRecords<Record>(e, sql, args, table); });
    co_return co_await reading;
}

// The first row as a record, none when there is none.
template<typename Record>
QCoro::Task<std::optional<Record>> queryFirstRecord(AppDatabase& appDatabase, QString table,
                                                    sqlite::QueryOptions options)
{
    const sqlite::Database db = co_await appDatabase.getDatabase();
    auto querying = db.query(std::move(table), std::move(options));
    const sqlite::Rows rows = co_await querying;
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return Record::fromRow(rows.first());
}

// A searched list read through the search index when it serves `search`, else through the LIKE statement (see
// search_index.h): `indexedSql` takes the MATCH argument first, then `args`. A search that found its index missing
// or out of date starts the index's build.
QCoro::Task<sqlite::Rows> searchQueryRows(AppDatabase& appDatabase, QString indexTable, QString search, QString likeSql,
                                          QString indexedSql, QVariantList args);
// The first value of the first row of such a read as an integer (a count).
QCoro::Task<qint64> searchCount(AppDatabase& appDatabase, QString indexTable, QString search, QString likeSql,
                                QString indexedSql, QVariantList args);
template<typename Record>
QCoro::Task<QList<Record>> searchRecords(AppDatabase& appDatabase, QString table, QString indexTable, QString search,
                                         QString likeSql, QString indexedSql, QVariantList args)
{
    const sqlite::Database db = co_await appDatabase.getDatabase();
    auto reading = db.run([table = std::move(table), indexTable = std::move(indexTable), search = std::move(search),
                           likeSql = std::move(likeSql), indexedSql = std::move(indexedSql),
                           args = std::move(args)](sqlite::Executor& e) {
        return readRecords<Record>(searchPageRows(e, search, indexTable, likeSql, indexedSql, args), table);
    });
    QList<Record> records = co_await reading;
    buildWantedSearchIndexes(db);
    co_return records;
}

QCoro::Task<sqlite::Rows> queryRows(AppDatabase& appDatabase, QString table, sqlite::QueryOptions options);
QCoro::Task<sqlite::Rows> rawQueryRows(AppDatabase& appDatabase, QString sql, QVariantList args);
// The first value of the first row as an integer, 0 when there is none.
QCoro::Task<qint64> queryCount(AppDatabase& appDatabase, QString sql, QVariantList args);
// Returns the new row's id.
QCoro::Task<qint64> insertRow(AppDatabase& appDatabase, QString table, sqlite::Row values);
// Returns the rows changed.
QCoro::Task<int> updateRows(AppDatabase& appDatabase, QString table, sqlite::Row values, QString where,
                            QVariantList whereArgs);
QCoro::Task<int> deleteRows(AppDatabase& appDatabase, QString table, QString where, QVariantList whereArgs);
// Rewrites the row `id` of the company with `values`; an id of another company changes nothing. A record
// without id is a fault of the caller and fails with an AppError naming `record`. Returns the rows changed.
QCoro::Task<int> updateCompanyRow(AppDatabase& appDatabase, QString table, sqlite::Row values, CompanyId companyId,
                                  std::optional<qint64> id, QString record);
// Sets the flag `column` to 1 on the row `id` of the company; returns the rows changed.
QCoro::Task<int> setCompanyRowFlag(AppDatabase& appDatabase, QString table, QString column, CompanyId companyId,
                                   qint64 id);
// Awaits a write by id and fails with an AppError ("<record> not found in this company") when it changed no row,
// so that a write aimed at another company's row, or at none, is never taken for done.
QCoro::Task<int> requireRowChanged(QCoro::Task<int> writing, QString record);

// Worker side, inside the transactions of the repositories.

// Whether `table` holds the row `id` of the company.
bool companyHoldsRow(sqlite::Executor& e, const QString& table, CompanyId companyId, qint64 id);
// Rewrites the row `id` of the company with `values`; fails with an AppError when the company has no such row,
// so that the rows hanging off a document of another company are never replaced.
void updateOwnedRow(sqlite::Executor& e, const QString& table, const sqlite::Row& values, CompanyId companyId,
                    qint64 id, const QString& record);
// The id of a record written by id; fails with an AppError when it has none.
qint64 requireId(const std::optional<qint64>& id, const QString& record);

// The products named by the item rows of a document (`linkColumn` holds its id in `table`).
QSet<qint64> productsOnLines(sqlite::Executor& e, const QString& table, const QString& linkColumn, qint64 parentId);
// The products of items as a document holds them.
template<typename Item>
QSet<qint64> productsOf(const QList<Item>& items)
{
    QSet<qint64> products;
    for (const Item& item : items)
        products.insert(item.productId);
    return products;
}

// Inserts the item rows of a document, in list order, each linked to `parentId` through `linkColumn`.
template<typename Item>
void insertLinkedRows(sqlite::Executor& e, const QString& table, const QString& linkColumn, qint64 parentId,
                      const QList<Item>& items)
{
    for (const Item& item : items) {
        sqlite::Row row = item.toRow();
        row.insert(linkColumn, parentId);
        e.insert(table, row);
    }
}

} // namespace larkmend::data
