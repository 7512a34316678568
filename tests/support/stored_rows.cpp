/*
 * Turns stored rows into text that tests can compare, and inserts plain client and vendor rows for
 * other test data to refer to. Each database call is awaited, so its result is ready when the
 * function returns.
 */
#include "stored_rows.h"

#include "await.h"

namespace larkmend::test {

namespace {

// A fixed time, so the rows added here read the same in every run.
const QString kCreatedAt = QStringLiteral("2026-01-01T09:00:00.000");

// The type name keeps equal-looking values apart: a number 1 and a text "1" differ in the
// brackets, and an empty text gives "(QString)" where a missing value gives "NULL". Both parts go
// into one arg() call, so a "%2" inside a stored text is not replaced.
QString describeValue(const QVariant& value)
{
    return value.isValid() ? QStringLiteral("%1(%2)").arg(value.toString(), QLatin1String(value.typeName()))
                           : QStringLiteral("NULL");
}

} // namespace

QStringList tableContents(const sqlite::Database& db, const QStringList& tables)
{
    QStringList contents;
    for (const QString& table : tables) {
        // SQL cannot bind a table name, so it is put into the text; every table passed needs an id
        // column.
        const sqlite::Rows rows = await(db.rawQuery(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table)));
        for (const sqlite::Row& row : rows) {
            QStringList values;
            for (const QString& column : row.columns())
                values << column + QLatin1Char('=') + describeValue(row.value(column));
            contents << table + QStringLiteral(": ") + values.join(QStringLiteral(", "));
        }
    }
    return contents;
}

qint64 addClient(const sqlite::Database& db, qint64 companyId, const QString& name)
{
    const sqlite::Row client{{"company_id", companyId},
                             {"type", QStringLiteral("Individual")},
                             {"name", name},
                             {"address", QString()},
                             {"state", QString()},
                             {"email", QString()},
                             {"mobile", QString()},
                             {"gstin", QString()},
                             {"dob", QString()},
                             {"opening_balance", 0.0},
                             {"source", QString()},
                             {"created_at", kCreatedAt}};
    return await(db.insert(QStringLiteral("clients"), client));
}

qint64 addVendor(const sqlite::Database& db, qint64 companyId, const QString& name)
{
    const sqlite::Row vendor{{"company_id", companyId}, {"name", name}, {"created_at", kCreatedAt}};
    return await(db.insert(QStringLiteral("vendors"), vendor));
}

} // namespace larkmend::test
