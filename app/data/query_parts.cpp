/*
 * Builds LIKE patterns and reads single numbers out of query results.
 */
#include "data/query_parts.h"

namespace larkmend::data {

namespace {

QVariant firstValue(const sqlite::Rows& rows)
{
    // Both levels are tested because first() must not be called on an empty list; the invalid
    // QVariant returned instead converts to 0.
    if (rows.isEmpty() || rows.first().values().isEmpty())
        return {};
    return rows.first().values().first();
}

} // namespace

QString searchPattern(const QString& search)
{
    return QLatin1Char('%') + search + QLatin1Char('%');
}

qint64 firstInteger(const sqlite::Rows& rows)
{
    return firstValue(rows).toLongLong();
}

double firstReal(const sqlite::Rows& rows)
{
    return firstValue(rows).toDouble();
}

} // namespace larkmend::data
