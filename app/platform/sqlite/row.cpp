/*
 * Stores a row as a list of values beside a shared, immutable list of column names with an index
 * from name to position. Lookups go through indexOf() and then read the value at that position, so
 * both lists must keep the same length and order. Adding or removing a column gives this row a new
 * column list and leaves the rows sharing the old one untouched.
 */
#include "platform/sqlite/row.h"

namespace larkmend::sqlite {

Row::Row(std::initializer_list<std::pair<QString, QVariant>> values)
{
    for (const auto& [column, value] : values)
        insert(column, value);
}

Row Row::fromMap(const QVariantMap& map)
{
    Row row;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        row.insert(it.key(), it.value());
    return row;
}

Row::Row(std::shared_ptr<const Columns> columns, QVariantList values)
    : m_columns(std::move(columns))
    , m_values(std::move(values))
{
}

// Walks backwards so that earlier positions overwrite later ones: for id, name, id the index gets
// id at 2, name at 1, then id at 0.
std::shared_ptr<const Row::Columns> Row::makeColumns(QStringList names)
{
    auto columns = std::make_shared<Columns>();
    columns->index.reserve(names.size());
    // A repeated name (a join) resolves to its first occurrence.
    for (int i = names.size() - 1; i >= 0; --i)
        columns->index.insert(names[i], i);
    columns->names = std::move(names);
    return columns;
}

int Row::indexOf(const QString& column) const
{
    if (!m_columns)
        return -1;
    return m_columns->index.value(column, -1);
}

QVariant Row::value(const QString& column, const QVariant& fallback) const
{
    const int i = indexOf(column);
    // The fallback covers an absent column only; a stored NULL comes back as an invalid variant.
    return i < 0 ? fallback : m_values[i];
}

bool Row::isNull(const QString& column) const
{
    const int i = indexOf(column);
    return i < 0 || m_values[i].isNull();
}

void Row::insert(const QString& column, const QVariant& value)
{
    const int i = indexOf(column);
    if (i >= 0) {
        m_values[i] = value;
        return;
    }
    QStringList names = m_columns ? m_columns->names : QStringList();
    names.append(column);
    m_columns = makeColumns(std::move(names));
    m_values.append(value);
}

void Row::remove(const QString& column)
{
    const int i = indexOf(column);
    if (i < 0)
        return;
    QStringList names = m_columns->names;
    names.removeAt(i);
    // Later positions move down by one, so the index is built anew; a repeated name then resolves
    // to its next occurrence.
    m_columns = makeColumns(std::move(names));
    m_values.removeAt(i);
}

const QStringList& Row::columns() const
{
    static const QStringList none;
    return m_columns ? m_columns->names : none;
}

QVariantMap Row::toMap() const
{
    QVariantMap map;
    const QStringList& names = columns();
    for (int i = names.size() - 1; i >= 0; --i) // the first of repeated names wins, as in value()
        map.insert(names[i], m_values[i]);
    return map;
}

bool Row::operator==(const Row& other) const
{
    // Column order does not count, and of repeated names only the first is compared.
    return toMap() == other.toMap();
}

} // namespace larkmend::sqlite
