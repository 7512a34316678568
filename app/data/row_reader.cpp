/*
 * Turns the loosely typed values of a database row into the typed fields of a record. The getters,
 * flag aside, go through present(), which finds the value with valueOf(), reports null as a null
 * pointer and throws on a wrong kind. What a null then means is left to the getter: a failure, a
 * fallback or none. Columns named by a literal are found through a per-thread memory of positions,
 * the others by a name search each time.
 */
#include "data/row_reader.h"

#include "platform/app_error.h"

#include <QVarLengthArray>

#include <memory>
#include <utility>

namespace larkmend::data {

namespace {

// Goes by the stored type and converts nothing: the text "12" is no integer, and neither is a bool
// or 12.0.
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

// Where the columns a record reads stand in the rows of the result being read, remembered per thread: the rows of
// one result share their column list, and a record reads its fields in the same order row after row, so the
// next remembered name is nearly always the one asked for. Holding the column list keeps its address from being
// taken by another result's while it is remembered.
struct RowReader::RememberedColumns {
    std::shared_ptr<const sqlite::Row::Columns> columns;
    // The address of a literal and its column position. A negative position, for a column the
    // result lacks, is remembered too, so it is not searched for again in each row.
    QVarLengthArray<std::pair<const char*, int>, 32> positions;
    qsizetype next = 0;

    int positionOf(const sqlite::Row& row, const char* literal)
    {
        // Compares the identity of the shared list, not its names. Readers of two results used in
        // turn on one thread stay correct but empty this memory at each switch.
        if (columns != row.sharedColumns()) {
            columns = row.sharedColumns();
            positions.clear();
            next = 0;
        }
        const qsizetype count = positions.size();
        for (qsizetype k = 0; k < count; ++k) {
            // Starts at the expected entry and wraps around. With 5 names remembered, next is 5
            // after the last field of a row, and 5 % 5 = 0 hits the first field of the next row at
            // once. With none remembered the loop does not run, so there is no division by zero.
            const qsizetype i = (next + k) % count;
            // Compares addresses, not characters: equal literals at two addresses simply get an
            // entry each.
            if (positions[i].first == literal) {
                next = i + 1;
                return positions[i].second;
            }
        }
        const int position = row.indexOf(QString::fromLatin1(literal));
        positions.append({literal, position});
        next = positions.size();
        return position;
    }
};

// Reached once per reader rather than once per field: a thread-local variable costs a call in a shared library.
RowReader::RememberedColumns& RowReader::rememberedColumns()
{
    thread_local RememberedColumns remembered;
    return remembered;
}

// The row is held by reference and must outlive the reader. The memory belongs to the constructing
// thread, so the reader must be used on that thread.
RowReader::RowReader(const sqlite::Row& row, QString record)
    : m_row(row)
    , m_record(std::move(record))
    , m_remembered(&rememberedColumns())
{
}

void RowReader::fail(const ColumnName& column, Kind kind) const
{
    // Indexed by Kind, so the order must follow the enum: Kind::Text is 2 and gives "a text".
    static const char* const kinds[] = {"an integer", "a number", "a text", "a date-time text"};
    throw platform::AppError(
        QStringLiteral("Cannot read %1: %2 must be %3").arg(m_record, column.text(), QLatin1String(kinds[int(kind)])));
}

const QVariant& RowReader::valueOf(const ColumnName& column) const
{
    // Static, because a reference to it is returned. Being an invalid QVariant it counts as null,
    // so a missing column and a stored null look alike to the getters.
    static const QVariant missing;
    const int position =
        column.literal() ? m_remembered->positionOf(m_row, column.literal()) : m_row.indexOf(column.text());
    return position < 0 ? missing : m_row.values()[position];
}

const QVariant* RowReader::present(const ColumnName& column, Kind kind) const
{
    const QVariant& value = valueOf(column);
    if (value.isNull())
        return nullptr;
    // A Real field also takes an integer, 12 reading as 12.0, but an Integer field refuses any
    // real. DateTime falls into the last branch: only its being a text is checked here, the
    // parsing is left to dateTime().
    const bool ok = kind == Kind::Integer ? isInteger(value)
                    : kind == Kind::Real  ? isInteger(value) || isReal(value)
                                          : value.typeId() == QMetaType::QString;
    if (!ok)
        fail(column, kind);
    return &value;
}

qint64 RowReader::requiredInteger(const ColumnName& column) const
{
    if (const QVariant* value = present(column, Kind::Integer))
        return value->toLongLong();
    // Reached on null only, as a wrong kind has already thrown in present(). No return follows
    // because fail() is declared noreturn.
    fail(column, Kind::Integer);
}

QString RowReader::requiredText(const ColumnName& column) const
{
    if (const QVariant* value = present(column, Kind::Text))
        return value->toString();
    fail(column, Kind::Text);
}

double RowReader::requiredReal(const ColumnName& column) const
{
    if (const QVariant* value = present(column, Kind::Real))
        return value->toDouble();
    fail(column, Kind::Real);
}

bool RowReader::requiredFlag(const ColumnName& column) const
{
    return requiredInteger(column) == 1;
}

DateTime RowReader::dateTime(const ColumnName& column) const
{
    if (const QVariant* value = present(column, Kind::DateTime)) {
        // A text that does not parse falls through to the same failure as a missing value.
        if (const auto parsed = parseDateTimeText(value->toString()))
            return *parsed;
    }
    fail(column, Kind::DateTime);
}

// The fallback stands in for null alone; a value of another kind still throws.
qint64 RowReader::integer(const ColumnName& column, qint64 fallback) const
{
    const QVariant* value = present(column, Kind::Integer);
    return value ? value->toLongLong() : fallback;
}

QString RowReader::text(const ColumnName& column, const QString& fallback) const
{
    const QVariant* value = present(column, Kind::Text);
    return value ? value->toString() : fallback;
}

double RowReader::real(const ColumnName& column, double fallback) const
{
    const QVariant* value = present(column, Kind::Real);
    return value ? value->toDouble() : fallback;
}

bool RowReader::flag(const ColumnName& column) const
{
    const QVariant& value = valueOf(column);
    return isInteger(value) && value.toLongLong() == 1;
}

// A stored 0 comes back as 0, distinct from none.
std::optional<qint64> RowReader::optionalInteger(const ColumnName& column) const
{
    const QVariant* value = present(column, Kind::Integer);
    return value ? std::optional<qint64>(value->toLongLong()) : std::nullopt;
}

std::optional<QString> RowReader::optionalText(const ColumnName& column) const
{
    const QVariant* value = present(column, Kind::Text);
    return value ? std::optional<QString>(value->toString()) : std::nullopt;
}

} // namespace larkmend::data
