#pragma once

#include "data/date_time_text.h"
#include "platform/sqlite/row.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace larkmend::data {

// Reads the fields of one record from a row by the store's conversion rules. Every rule takes a value of the
// field's kind; a value of another kind, or a missing required value, fails with an AppError that names the
// record and the column.
class RowReader {
public:
    RowReader(const sqlite::Row& row, QString record);

    qint64 requiredInteger(const QString& column) const;
    QString requiredText(const QString& column) const;
    // An integer or a real value, as a real.
    double requiredReal(const QString& column) const;
    // The integer must be there: 1 is true, every other integer false.
    bool requiredFlag(const QString& column) const;
    // A text that reads as a date-time; missing or unreadable fails.
    DateTime dateTime(const QString& column) const;

    // Missing or null gives the fallback.
    qint64 integer(const QString& column, qint64 fallback) const;
    QString text(const QString& column, const QString& fallback = {}) const;
    double real(const QString& column, double fallback = 0.0) const;
    // The integer 1 is true; anything else, missing or null, false.
    bool flag(const QString& column) const;

    // Missing or null gives none.
    std::optional<qint64> optionalInteger(const QString& column) const;
    std::optional<QString> optionalText(const QString& column) const;

private:
    enum class Kind { Integer, Real, Text, DateTime };
    // The value of the column when present and not null, checked against the kind.
    std::optional<QVariant> present(const QString& column, Kind kind) const;
    [[noreturn]] void fail(const QString& column, Kind kind) const;

    const sqlite::Row& m_row;
    QString m_record;
};

// Values of a row being written.
inline QVariant flagValue(bool flag)
{
    return qint64(flag ? 1 : 0);
}

template<typename T>
QVariant nullable(const std::optional<T>& value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

// The row of a record starts with `id` only when the record has one.
sqlite::Row rowWithId(const std::optional<qint64>& id);

} // namespace larkmend::data
