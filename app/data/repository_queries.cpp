/*
 * Carries the repositories' statements to the database and builds the small pieces they share. The
 * coroutines wait for the open database, move their arguments into one statement and wait for its
 * result, so parameters are taken by value and stay valid while the coroutine is suspended. Writes
 * by id go through kIdInCompany, whose two arguments must come as row id, then company id. The
 * functions that take an Executor do not suspend: they run inside a callback already on the
 * database's worker, so their checks and the writes that follow can share one transaction.
 */
#include "data/repository_queries.h"

#include "data/row_reader.h"

namespace larkmend::data {

namespace {

// An invalid QVariant stands for a missing row or column. It converts to 0 just as a null does, so
// a SUM over no rows (one row holding null) and an empty result read alike.
QVariant firstValue(const sqlite::Rows& rows)
{
    if (rows.isEmpty() || rows.first().values().isEmpty())
        return {};
    return rows.first().values().first();
}

} // namespace

QString searchPattern(const QString& search)
{
    QString escaped;
    // Room for the two outer percent signs; each escaped character makes the text grow past this.
    escaped.reserve(search.size() + 2);
    escaped.append(QLatin1Char('%'));
    for (const QChar c : search) {
        // The backslash has to be escaped too, or a typed one would change the meaning of the
        // character after it. For example, 50%_a becomes %50\%\_a%.
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped.append(QLatin1Char('\\'));
        escaped.append(c);
    }
    escaped.append(QLatin1Char('%'));
    return escaped;
}

qint64 firstInteger(const sqlite::Rows& rows)
{
    return firstValue(rows).toLongLong();
}

double firstReal(const sqlite::Rows& rows)
{
    return firstValue(rows).toDouble();
}

sqlite::QueryOptions listOptions(const QString& where, const QVariantList& whereArgs, const QString& orderBy)
{
    sqlite::QueryOptions options;
    options.where = where;
    options.whereArgs = whereArgs;
    options.orderBy = orderBy;
    return options;
}

// The offset counts rows, not pages: with ten rows a page, the third page starts at offset 20. The
// condition and order of the options are kept, and pages neither overlap nor skip rows only if
// that order leaves no ties.
sqlite::QueryOptions pageOptions(sqlite::QueryOptions options, int offset)
{
    options.limit = kPageSize;
    options.offset = offset;
    return options;
}

QCoro::Task<sqlite::Rows> searchQueryRows(AppDatabase& appDatabase, QString indexTable, QString search, QString likeSql,
                                          QString indexedSql, QVariantList args)
{
    const sqlite::Database db = co_await appDatabase.getDatabase();
    auto reading = db.run([indexTable = std::move(indexTable), search = std::move(search), likeSql = std::move(likeSql),
                           indexedSql = std::move(indexedSql), args = std::move(args)](sqlite::Executor& e) {
        return searchRows(e, search, indexTable, likeSql, indexedSql, args);
    });
    sqlite::Rows rows = co_await reading;
    // Comes after the read, because it is the read that finds an index missing or out of date. A
    // failing read leaves by its exception and starts no build.
    buildWantedSearchIndexes(db);
    co_return rows;
}

QCoro::Task<qint64> searchCount(AppDatabase& appDatabase, QString indexTable, QString search, QString likeSql,
                                QString indexedSql, QVariantList args)
{
    auto reading = searchQueryRows(appDatabase, std::move(indexTable), std::move(search), std::move(likeSql),
                                   std::move(indexedSql), std::move(args));
    const sqlite::Rows rows = co_await reading;
    co_return firstInteger(rows);
}

QCoro::Task<sqlite::Rows> queryRows(AppDatabase& appDatabase, QString table, sqlite::QueryOptions options)
{
    const sqlite::Database db = co_await appDatabase.getDatabase();
    auto querying = db.query(std::move(table), std::move(options));
    co_return co_await querying;
}

QCoro::Task<sqlite::Rows> rawQueryRows(AppDatabase& appDatabase, QString sql, QVariantList args)
{
    const sqlite::Database db = co_await appDatabase.getDatabase();
    auto querying = db.rawQuery(std::move(sql), std::move(args));
    co_return co_await querying;
}

QCoro::Task<qint64> queryCount(AppDatabase& appDatabase, QString sql, QVariantList args)
{
    auto querying = rawQueryRows(appDatabase, std::move(sql), std::move(args));
    const sqlite::Rows rows = co_await querying;
    co_return firstInteger(rows);
}

QCoro::Task<qint64> insertRow(AppDatabase& appDatabase, QString table, sqlite::Row values)
{
    const sqlite::Database db = co_await appDatabase.getDatabase();
    auto inserting = db.insert(std::move(table), std::move(values));
    co_return co_await inserting;
}

QCoro::Task<int> updateRows(AppDatabase& appDatabase, QString table, sqlite::Row values, QString where,
                            QVariantList whereArgs)
{
    const sqlite::Database db = co_await appDatabase.getDatabase();
    auto updating = db.update(std::move(table), std::move(values), std::move(where), std::move(whereArgs));
    co_return co_await updating;
}

QCoro::Task<int> deleteRows(AppDatabase& appDatabase, QString table, QString where, QVariantList whereArgs)
{
    const sqlite::Database db = co_await appDatabase.getDatabase();
    auto deleting = db.remove(std::move(table), std::move(where), std::move(whereArgs));
    co_return co_await deleting;
}

QCoro::Task<int> updateCompanyRow(AppDatabase& appDatabase, QString table, sqlite::Row values, CompanyId companyId,
                                  std::optional<qint64> id, QString record)
{
    // requireId runs before any statement, so a record without id fails with the database
    // untouched; the caller gets the error on awaiting the task.
    QVariantList whereArgs{requireId(id, record), companyId.value()};
    auto updating = updateRows(appDatabase, std::move(table), std::move(values), kIdInCompany, std::move(whereArgs));
    co_return co_await updating;
}

QCoro::Task<int> setCompanyRowFlag(AppDatabase& appDatabase, QString table, QString column, CompanyId companyId,
                                   qint64 id)
{
    sqlite::Row flag;
    flag.insert(column, flagValue(true));
    QVariantList whereArgs{id, companyId.value()};
    auto updating = updateRows(appDatabase, std::move(table), std::move(flag), kIdInCompany, std::move(whereArgs));
    co_return co_await updating;
}

QCoro::Task<int> requireRowChanged(QCoro::Task<int> writing, QString record)
{
    const int changed = co_await writing;
    // SQLite counts a row that the condition matches even when its values stay the same, so 0
    // means that no row matched, not that nothing was different.
    if (changed == 0)
        throw platform::AppError(record + QStringLiteral(" not found in this company"));
    co_return changed;
}

bool companyHoldsRow(sqlite::Executor& e, const QString& table, CompanyId companyId, qint64 id)
{
    sqlite::QueryOptions options = listOptions(kIdInCompany, {id, companyId.value()});
    options.columns = QStringList{QStringLiteral("id")};
    return !e.query(table, options).isEmpty();
}

void updateOwnedRow(sqlite::Executor& e, const QString& table, const sqlite::Row& values, CompanyId companyId,
                    qint64 id, const QString& record)
{
    // Throwing here stops the caller's callback before it reaches the document's item rows.
    if (e.update(table, values, kIdInCompany, {id, companyId.value()}) == 0)
        throw platform::AppError(QStringLiteral("%1 %2 does not exist in this company.").arg(record).arg(id));
}

qint64 requireId(const std::optional<qint64>& id, const QString& record)
{
    if (!id)
        throw platform::AppError(QStringLiteral("%1 without id cannot be updated.").arg(record));
    return *id;
}

QSet<qint64> productsOnLines(sqlite::Executor& e, const QString& table, const QString& linkColumn, qint64 parentId)
{
    QSet<qint64> products;
    // Table and column names become part of the SQL text, so they must be fixed names from the
    // code; only the parent id is bound. The set drops repeats: lines for products 7, 7 and 9 give
    // 7 and 9.
    e.forEachRow(QStringLiteral("SELECT product_id FROM %1 WHERE %2 = ?").arg(table, linkColumn), {parentId},
                 [&products](const sqlite::Row& row) { products.insert(row.values()[0].toLongLong()); });
    return products;
}

} // namespace larkmend::data
