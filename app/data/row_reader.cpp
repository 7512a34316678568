#include "data/row_reader.h"

#include "platform/app_error.h"

namespace larkmend::data {

namespace {

bool isInteger(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

bool isReal(const QVariant& value)
{
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

} // namespace

RowReader::RowReader(const sqlite::Row& row, QString record)
    : m_row(row)
    , m_record(std::move(record))
{
}

void RowReader::fail(const QString& column, Kind kind) const
{
    static const char* const kinds[] = {"an integer", "a number", "a text", "a date-time text"};
    throw platform::AppError(
        QStringLiteral("Cannot read %1: %2 must be %3").arg(m_record, column, QLatin1String(kinds[int(kind)])));
}

std::optional<QVariant> RowReader::present(const QString& column, Kind kind) const
{
    const QVariant value = m_row.value(column);
    if (value.isNull())
        return std::nullopt;
    const bool ok = kind == Kind::Integer ? isInteger(value)
                    : kind == Kind::Real  ? isInteger(value) || isReal(value)
                                          : value.typeId() == QMetaType::QString;
    if (!ok)
        fail(column, kind);
    return value;
}

qint64 RowReader::requiredInteger(const QString& column) const
{
    if (const auto value = present(column, Kind::Integer))
        return value->toLongLong();
    fail(column, Kind::Integer);
}

QString RowReader::requiredText(const QString& column) const
{
    if (const auto value = present(column, Kind::Text))
        return value->toString();
    fail(column, Kind::Text);
}

double RowReader::requiredReal(const QString& column) const
{
    if (const auto value = present(column, Kind::Real))
        return value->toDouble();
    fail(column, Kind::Real);
}

bool RowReader::requiredFlag(const QString& column) const
{
    return requiredInteger(column) == 1;
}

DateTime RowReader::dateTime(const QString& column) const
{
    if (const auto value = present(column, Kind::DateTime)) {
        if (const auto parsed = parseDateTimeText(value->toString()))
            return *parsed;
    }
    fail(column, Kind::DateTime);
}

qint64 RowReader::integer(const QString& column, qint64 fallback) const
{
    const auto value = present(column, Kind::Integer);
    return value ? value->toLongLong() : fallback;
}

QString RowReader::text(const QString& column, const QString& fallback) const
{
    const auto value = present(column, Kind::Text);
    return value ? value->toString() : fallback;
}

double RowReader::real(const QString& column, double fallback) const
{
    const auto value = present(column, Kind::Real);
    return value ? value->toDouble() : fallback;
}

bool RowReader::flag(const QString& column) const
{
    const QVariant value = m_row.value(column);
    return isInteger(value) && value.toLongLong() == 1;
}

std::optional<qint64> RowReader::optionalInteger(const QString& column) const
{
    const auto value = present(column, Kind::Integer);
    return value ? std::optional<qint64>(value->toLongLong()) : std::nullopt;
}

std::optional<QString> RowReader::optionalText(const QString& column) const
{
    const auto value = present(column, Kind::Text);
    return value ? std::optional<QString>(value->toString()) : std::nullopt;
}

sqlite::Row rowWithId(const std::optional<qint64>& id)
{
    sqlite::Row row;
    if (id)
        row.insert(QStringLiteral("id"), *id);
    return row;
}

} // namespace larkmend::data
