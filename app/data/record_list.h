#pragma once

#include "platform/app_error.h"
#include "platform/console.h"
#include "platform/sqlite/row.h"

#include <QList>
#include <QString>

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

} // namespace larkmend::data
