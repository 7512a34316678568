#include "data/repository_queries.h"

#include "data/query_parts.h"
#include "data/row_reader.h"
#include "platform/app_error.h"

namespace larkmend::data {

sqlite::QueryOptions listOptions(const QString& where, const QVariantList& whereArgs, const QString& orderBy)
{
    sqlite::QueryOptions options;
    options.where = where;
    options.whereArgs = whereArgs;
    options.orderBy = orderBy;
    return options;
}

sqlite::QueryOptions pageOptions(sqlite::QueryOptions options, int offset)
{
    options.limit = kPageSize;
    options.offset = offset;
    return options;
}

QCoro::Task<sqlite::Rows> rawQueryRows(AppDatabase& appDatabase, QString sql, QVariantList args)
{
    const sqlite::Database db = co_await appDatabase.getDatabase();
    auto querying = db.rawQuery(std::move(sql), std::move(args));
    co_return co_await querying;
}

QCoro::Task<qint64> queryCount(AppDatabase& appDatabase, QString sql, QVariantList args)
{
    const sqlite::Database db = co_await appDatabase.getDatabase();
    auto counting = db.rawQuery(std::move(sql), std::move(args));
    const sqlite::Rows rows = co_await counting;
    co_return firstInteger(rows);
}

QCoro::Task<qint64> insertRow(AppDatabase& appDatabase, QString table, sqlite::Row values)
{
    const sqlite::Database db = co_await appDatabase.getDatabase();
    auto inserting = db.insert(std::move(table), std::move(values));
    co_return co_await inserting;
}

QCoro::Task<void> updateCompanyRow(AppDatabase& appDatabase, QString table, sqlite::Row values,
                                   std::optional<qint64> id, qint64 companyId, QString record)
{
    const sqlite::Database db = co_await appDatabase.getDatabase();
    QVariantList whereArgs{requireId(id, record), companyId};
    auto updating = db.update(std::move(table), std::move(values), kIdInCompany, std::move(whereArgs));
    co_await updating;
}

QCoro::Task<void> setCompanyRowFlag(AppDatabase& appDatabase, QString table, QString column, qint64 id,
                                    qint64 companyId)
{
    const sqlite::Database db = co_await appDatabase.getDatabase();
    sqlite::Row flag;
    flag.insert(column, flagValue(true));
    QVariantList whereArgs{id, companyId};
    auto updating = db.update(std::move(table), std::move(flag), kIdInCompany, std::move(whereArgs));
    co_await updating;
}

bool companyHoldsRow(sqlite::Executor& e, const QString& table, qint64 id, qint64 companyId)
{
    sqlite::QueryOptions options = listOptions(kIdInCompany, {id, companyId});
    options.columns = QStringList{QStringLiteral("id")};
    return !e.query(table, options).isEmpty();
}

void updateOwnedRow(sqlite::Executor& e, const QString& table, const sqlite::Row& values, qint64 id, qint64 companyId,
                    const QString& record)
{
    if (e.update(table, values, kIdInCompany, {id, companyId}) == 0)
        throw platform::AppError(QStringLiteral("%1 %2 does not exist in this company.").arg(record).arg(id));
}

qint64 requireId(const std::optional<qint64>& id, const QString& record)
{
    if (!id)
        throw platform::AppError(QStringLiteral("%1 without id cannot be updated.").arg(record));
    return *id;
}

} // namespace larkmend::data
