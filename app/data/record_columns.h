#pragma once

#include "data/row_reader.h"
#include "platform/sqlite/row.h"

#include <QString>
#include <QVariant>

#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

// A record's columns, named once: each entry ties a field to its column and to how the column is read and
// written, and the record's fromRow and toRow both come from that one table.
namespace larkmend::data {

// How a column is read (RowReader's rules) and written.
enum class ColumnRule {
    // Must be there: a missing or null value fails the read.
    Required,
    // Missing or null reads as the column's fallback (none for an optional field).
    Plain,
    // The row's id: read as an optional integer, written only when the record has one.
    RowId,
};

template<typename Pointer>
struct MemberOf;
template<typename Owner, typename Value>
struct MemberOf<Value Owner::*> {
    using Record = Owner;
    using Field = Value;
};

template<typename>
inline constexpr bool isOptional = false;
template<typename T>
inline constexpr bool isOptional<std::optional<T>> = true;

template<auto member, ColumnRule rule>
struct Column {
    using Record = typename MemberOf<decltype(member)>::Record;
    using Field = typename MemberOf<decltype(member)>::Field;

    // A string literal of the program, so RowReader can remember the column by its address.
    const char* name;
    Field fallback{};

    void read(const RowReader& reader, Record& record) const
    {
        const ColumnName column(ColumnName::Literal{name});
        Field& field = record.*member;
        if constexpr (rule == ColumnRule::RowId || std::is_same_v<Field, std::optional<qint64>>) {
            field = reader.optionalInteger(column);
        } else if constexpr (std::is_same_v<Field, std::optional<QString>>) {
            field = reader.optionalText(column);
        } else if constexpr (std::is_same_v<Field, DateTime>) {
            field = reader.dateTime(column);
        } else if constexpr (std::is_same_v<Field, bool>) {
            field = rule == ColumnRule::Required ? reader.requiredFlag(column) : reader.flag(column);
        } else if constexpr (std::is_same_v<Field, QString>) {
            field = rule == ColumnRule::Required ? reader.requiredText(column) : reader.text(column, fallback);
        } else if constexpr (std::is_same_v<Field, double>) {
            field = rule == ColumnRule::Required ? reader.requiredReal(column) : reader.real(column, fallback);
        } else {
            static_assert(std::is_same_v<Field, qint64>, "a column holds an integer, a real, a text, a flag or a date");
            field = rule == ColumnRule::Required ? reader.requiredInteger(column) : reader.integer(column, fallback);
        }
    }

    void write(const Record& record, sqlite::Row& row) const
    {
        const Field& field = record.*member;
        const QString column = QString::fromLatin1(name);
        if constexpr (rule == ColumnRule::RowId) {
            if (field)
                row.insert(column, *field);
        } else if constexpr (isOptional<Field>) {
            row.insert(column, nullable(field));
        } else if constexpr (std::is_same_v<Field, DateTime>) {
            row.insert(column, dateTimeText(field));
        } else if constexpr (std::is_same_v<Field, bool>) {
            row.insert(column, flagValue(field));
        } else {
            row.insert(column, field);
        }
    }
};

// A column the record codes itself (a list kept as a JSON text): `decode` takes the stored value, null when the
// column is missing; `encode` gives the value to store.
template<auto member>
struct CodedColumn {
    using Record = typename MemberOf<decltype(member)>::Record;
    using Field = typename MemberOf<decltype(member)>::Field;

    using Decode = Field (*)(const QVariant&);
    using Encode = QVariant (*)(const Field&);

    const char* name;
    Decode decode;
    Encode encode;

    void read(const RowReader& reader, Record& record) const
    {
        record.*member = decode(reader.valueOf(ColumnName(ColumnName::Literal{name})));
    }

    void write(const Record& record, sqlite::Row& row) const
    {
        row.insert(QString::fromLatin1(name), encode(record.*member));
    }
};

// The entries of a table: `required<&Invoice::companyId>("company_id")`, `column<&Invoice::paidAmount>("paid_amount")`
// (with a fallback where the column has one), `rowId<&Invoice::id>()`, and `coded<&User::permissions>(...)` for a
// column the record codes itself.
template<auto member>
Column<member, ColumnRule::Required> required(const char* name)
{
    return {name};
}

template<auto member>
Column<member, ColumnRule::Plain> column(const char* name, typename MemberOf<decltype(member)>::Field fallback = {})
{
    return {name, std::move(fallback)};
}

template<auto member>
Column<member, ColumnRule::RowId> rowId()
{
    return {"id"};
}

template<auto member>
CodedColumn<member> coded(const char* name, typename CodedColumn<member>::Decode decode,
                          typename CodedColumn<member>::Encode encode)
{
    return {name, decode, encode};
}

// One record's column table. Reads take the columns in the table's order, so the first bad column is the one
// the failure names; writes lay the row out in the same order.
template<typename Record, typename... Columns>
class RecordColumns {
public:
    RecordColumns(QString record, Columns... columns)
        : m_record(std::move(record))
        , m_columns(std::move(columns)...)
    {
    }

    Record read(const sqlite::Row& row) const
    {
        const RowReader reader(row, m_record);
        Record record{};
        std::apply([&](const auto&... column) { (column.read(reader, record), ...); }, m_columns);
        return record;
    }

    sqlite::Row write(const Record& record) const
    {
        sqlite::Row row;
        std::apply([&](const auto&... column) { (column.write(record, row), ...); }, m_columns);
        return row;
    }

private:
    QString m_record;
    std::tuple<Columns...> m_columns;
};

// The table of the record the first column belongs to; `record` names it in the failures of a read.
template<typename First, typename... Rest>
RecordColumns<typename First::Record, First, Rest...> recordColumns(QString record, First first, Rest... rest)
{
    return {std::move(record), std::move(first), std::move(rest)...};
}

} // namespace larkmend::data
