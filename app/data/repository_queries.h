#pragma once

#include "data/app_database.h"
#include "data/record_list.h"
#include "platform/sqlite/database.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

namespace larkmend::data {

// The statements that the repositories of documents and masters share. Each coroutine first obtains the open
// application database; a failing statement reaches the caller.

// Rows of a list page.
inline constexpr int kPageSize = 10;

// The list options "where" with its arguments, in the given order (no order clause when empty).
sqlite::QueryOptions listOptions(const QString& where, const QVariantList& whereArgs, const QString& orderBy = {});
// The same options limited to one page from `offset`.
sqlite::QueryOptions pageOptions(sqlite::QueryOptions options, int offset);

template<typename Record>
QCoro::Task<QList<Record>> queryRecords(AppDatabase& appDatabase, QString table, sqlite::QueryOptions options)
{
    const sqlite::Database db = co_await appDatabase.getDatabase();
    auto reading = queryRecordList<Record>(db, std::move(table), std::move(options));
    co_return co_await reading;
}

// `table` names the rows in the console line of a row that does not convert.
template<typename Record>
QCoro::Task<QList<Record>> rawQueryRecords(AppDatabase& appDatabase, QString table, QString sql, QVariantList args)
{
    const sqlite::Database db = co_await appDatabase.getDatabase();
    auto reading = rawQueryRecordList<Record>(db, std::move(table), std::move(sql), std::move(args));
    co_return co_await reading;
}

QCoro::Task<sqlite::Rows> rawQueryRows(AppDatabase& appDatabase, QString sql, QVariantList args);
// The first value of the first row as an integer, 0 when there is none.
QCoro::Task<qint64> queryCount(AppDatabase& appDatabase, QString sql, QVariantList args);
// Returns the new row's id.
QCoro::Task<qint64> insertRow(AppDatabase& appDatabase, QString table, sqlite::Row values);
// Rewrites the row `id` of the company with `values`; an id of another company changes nothing. A record
// without id is a fault of the caller and fails with an AppError naming `record`.
QCoro::Task<void> updateCompanyRow(AppDatabase& appDatabase, QString table, sqlite::Row values,
                                   std::optional<qint64> id, qint64 companyId, QString record);
// Sets the flag `column` to 1 on the row `id` of the company.
QCoro::Task<void> setCompanyRowFlag(AppDatabase& appDatabase, QString table, QString column, qint64 id,
                                    qint64 companyId);

// Worker side, inside the transactions of the repositories.

// Whether `table` holds the row `id` of the company.
bool companyHoldsRow(sqlite::Executor& e, const QString& table, qint64 id, qint64 companyId);
// Rewrites the row `id` of the company with `values`; fails with an AppError when the company has no such row,
// so that the rows hanging off a document of another company are never replaced.
void updateOwnedRow(sqlite::Executor& e, const QString& table, const sqlite::Row& values, qint64 id, qint64 companyId,
                    const QString& record);
// The id of a record written by id; fails with an AppError when it has none.
qint64 requireId(const std::optional<qint64>& id, const QString& record);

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
