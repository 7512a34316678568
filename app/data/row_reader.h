#pragma once

#include "data/date_time_text.h"
#include "platform/sqlite/row.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace larkmend::data {

// A column's name as RowReader takes it: a string literal, found in a result once and remembered by its address
// for the following rows of that result, or a text, looked up each time.
class ColumnName {
public:
    template<qsizetype N>
    ColumnName(const char (&literal)[N])
        : m_literal(literal)
    {
    }
    // A writable array could change its text between rows under the same address: it goes through QString.
    template<qsizetype N>
    ColumnName(char (&array)[N]) = delete;
    ColumnName(QString text)
        : m_text(std::move(text))
    {
    }
    // A name kept in a column table, pointing at a string literal of the program.
    struct Literal {
        const char* text;
    };
    explicit ColumnName(Literal literal)
        : m_literal(literal.text)
    {
    }

    // None for a text.
    const char* literal() const { return m_literal; }
    QString text() const { return m_literal ? QString::fromLatin1(m_literal) : m_text; }

private:
    const char* m_literal = nullptr;
    QString m_text;
};

// Reads the fields of one record from a row by the store's conversion rules. Every rule takes a value of the
// field's kind; a value of another kind, or a missing required value, fails with an AppError that names the
// record and the column.
class RowReader {
public:
    RowReader(const sqlite::Row& row, QString record);

    qint64 requiredInteger(const ColumnName& column) const;
    QString requiredText(const ColumnName& column) const;
    // An integer or a real value, as a real.
    double requiredReal(const ColumnName& column) const;
    // The integer must be there: 1 is true, every other integer false.
    bool requiredFlag(const ColumnName& column) const;
    // A text that reads as a date-time; missing or unreadable fails.
    DateTime dateTime(const ColumnName& column) const;

    // Missing or null gives the fallback.
    qint64 integer(const ColumnName& column, qint64 fallback) const;
    QString text(const ColumnName& column, const QString& fallback = {}) const;
    double real(const ColumnName& column, double fallback = 0.0) const;
    // The integer 1 is true; anything else, missing or null, false.
    bool flag(const ColumnName& column) const;

    // Missing or null gives none.
    std::optional<qint64> optionalInteger(const ColumnName& column) const;
    std::optional<QString> optionalText(const ColumnName& column) const;

    // The value of the column as stored, null when it is missing.
    const QVariant& valueOf(const ColumnName& column) const;

private:
    enum class Kind { Integer, Real, Text, DateTime };
    // The value of the column when present and not null, checked against the kind.
    const QVariant* present(const ColumnName& column, Kind kind) const;
    [[noreturn]] void fail(const ColumnName& column, Kind kind) const;

    // Where the columns stand in the rows of the result being read, per thread.
    struct RememberedColumns;
    static RememberedColumns& rememberedColumns();

    const sqlite::Row& m_row;
    QString m_record;
    RememberedColumns* m_remembered;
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

} // namespace larkmend::data
