#pragma once

#include "platform/app_error.h"
#include "platform/console.h"
#include "platform/sqlite/database.h"
#include "platform/sqlite/row.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantList>

#include <exception>

namespace larkmend::data {

// Turns the rows of a list into records. A row that does not convert is left out with one console line
// naming its table and id, so one damaged row never hides a whole list. Single-row reads convert directly
// and fail as the record says.
template<typename Record>
QList<Record> readRecords(const sqlite::Rows& rows, const QString& table)
{
    QList<Record> records;
    records.reserve(rows.size());
    for (const sqlite::Row& row : rows) {
        try {
            records.append(Record::fromRow(row));
        } catch (const std::exception& error) {
            platform::consoleLine(
                QStringLiteral("Skipped a row of %1 (id %2): %3")
                    .arg(table, row.value(QStringLiteral("id")).toString(), platform::describeError(error)));
        }
    }
    return records;
}

// Runs a list query and turns its rows into records on the database's worker, so that a long list (a
// shop's years of bills) never holds up the UI thread. `table` names the rows in the console line of a row
// that does not convert.
template<typename Record>
QCoro::Task<QList<Record>> queryRecordList(sqlite::Database db, QString table, sqlite::QueryOptions options)
{
    auto reading = db.run([table, options = std::move(options)](sqlite::Executor& e) {
        return readRecords<Record>(e.query(table, options), table);
    });
    co_return co_await reading;
}

template<typename Record>
QCoro::Task<QList<Record>> rawQueryRecordList(sqlite::Database db, QString table, QString sql, QVariantList args)
{
    auto reading = db.run([table, sql = std::move(sql), args = std::move(args)](sqlite::Executor& e) {
        return readRecords<Record>(e.rawQuery(sql, args), table);
    });
    co_return co_await reading;
}

} // namespace larkmend::data
