/*
 * Runs SQL on one connection and turns the outcome into rows, row ids or change counts. A
 * Statement takes a prepared statement from the connection and binds the arguments, the caller
 * steps it, and its destructor gives it back on return or throw. The helpers that take a table
 * name build their SQL and pass it to rawQuery, rawInsert or runChanges. Text given to execute()
 * without arguments goes to sqlite3_exec instead; BEGIN, COMMIT and setUserVersion take that path.
 */
#include "platform/sqlite/executor.h"

#include "platform/sqlite/connection.h"
#include "platform/sqlite/database_error.h"
#include "platform/sqlite/row_hand_off.h"

#include <sqlite3.h>

namespace larkmend::sqlite {

namespace {

// A prepared statement taken from the connection's cache for one use and given back afterwards.
class Statement {
public:
    Statement(Connection& connection, const QString& sql, const QVariantList& args)
        : m_connection(connection)
        , m_sql(sql)
        , m_statement(connection.take(sql))
    {
        // The destructor does not run for an object whose constructor throws, so a failed bind has
        // to give the statement back here. When take() itself throws, there is nothing to give
        // back.
        try {
            bind(args);
        } catch (...) {
            m_connection.giveBack(m_sql, m_statement);
            throw;
        }
    }
    ~Statement() { m_connection.giveBack(m_sql, m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // True while there is a row to read.
    bool step()
    {
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        // No return follows: throwLastError() has to throw for every other result code.
        m_connection.throwLastError();
    }

    void runToEnd()
    {
        while (step()) {
        }
    }

    sqlite3_stmt* handle() const { return m_statement; }
    int columnCount() const { return sqlite3_column_count(m_statement); }
    QString columnName(int i) const { return QString::fromUtf8(sqlite3_column_name(m_statement, i)); }

    QVariant column(int i) const
    {
        switch (sqlite3_column_type(m_statement, i)) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(m_statement, i)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(m_statement, i));
        case SQLITE_TEXT: {
            // The text is fetched before its byte count, because fetching may convert the value to
            // UTF-8 and the count must measure that form. The count also keeps text with embedded
            // zeros whole.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, i));
            return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(m_statement, i)));
        }
        case SQLITE_BLOB: {
            const auto* blob = static_cast<const char*>(sqlite3_column_blob(m_statement, i));
            return QVariant(QByteArray(blob, sqlite3_column_bytes(m_statement, i)));
        }
        default:
            return QVariant();
        }
    }

private:
    void bind(const QVariantList& args)
    {
        // SQLite reads a parameter that was never bound as NULL, without an error, so a wrong
        // count is refused before the first bind. The count is the highest parameter index: ?1
        // used twice takes one argument.
        const int expected = sqlite3_bind_parameter_count(m_statement);
        if (expected != args.size())
            throw DatabaseError(
                QStringLiteral("%1 takes %2 arguments, %3 given").arg(m_sql).arg(expected).arg(args.size()),
                SQLITE_RANGE);
        for (int i = 0; i < args.size(); ++i)
            bindValue(i + 1, args[i]);
    }

    void bindValue(int index, const QVariant& value)
    {
        int rc = SQLITE_OK;
        // The type must match exactly: a QDateTime, for one, throws below, so callers convert such
        // values first.
        switch (value.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            rc = sqlite3_bind_null(m_statement, index);
            break;
        case QMetaType::Bool:
            rc = sqlite3_bind_int(m_statement, index, value.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            rc = sqlite3_bind_int64(m_statement, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_statement, index, value.toDouble());
            break;
        case QMetaType::QString: {
            const QByteArray utf8 = value.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes during the call; utf8 is gone at the
            // end of this block, before the statement is stepped.
            rc = sqlite3_bind_text64(m_statement, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob64(m_statement, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        default:
            throw DatabaseError(QStringLiteral("cannot bind a value of type %1").arg(value.typeName()),
                                SQLITE_MISMATCH);
        }
        if (rc != SQLITE_OK)
            m_connection.throwLastError();
    }

    Connection& m_connection;
    QString m_sql;
    sqlite3_stmt* m_statement;
};

QString conflictClause(ConflictAlgorithm conflict)
{
    switch (conflict) {
    case ConflictAlgorithm::None:
        return {};
    case ConflictAlgorithm::Rollback:
        return QStringLiteral(" OR ROLLBACK");
    case ConflictAlgorithm::Abort:
        return QStringLiteral(" OR ABORT");
    case ConflictAlgorithm::Fail:
        return QStringLiteral(" OR FAIL");
    case ConflictAlgorithm::Ignore:
        return QStringLiteral(" OR IGNORE");
    case ConflictAlgorithm::Replace:
        return QStringLiteral(" OR REPLACE");
    }
    return {};
}

QString whereClause(const QString& where)
{
    return where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where;
}

// The columns of a statement's result. Read after the first step: a cached statement is prepared again there
// when the schema changed since, and "SELECT *" then has the columns added in between.
std::shared_ptr<const Row::Columns> resultColumns(const Statement& statement)
{
    const int count = statement.columnCount();
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i)
        names.append(statement.columnName(i));
    return Row::makeColumns(std::move(names));
}

} // namespace

Rows Executor::rawQuery(const QString& sql, const QVariantList& args)
{
    Statement statement(m_connection, sql, args);
    bool hasRow = statement.step();
    const auto columns = resultColumns(statement);
    const int count = int(columns->names.size());
    Rows rows;
    for (; hasRow; hasRow = statement.step()) {
        QVariantList values;
        values.reserve(count);
        for (int i = 0; i < count; ++i)
            values.append(statement.column(i));
        rows.append(Row(columns, std::move(values)));
    }
    return rows;
}

void Executor::forEachRow(const QString& sql, const QVariantList& args, const std::function<void(const Row&)>& visit)
{
    // Rows visited here, one refilled row for all; a longer result hands the rest to a thread of their own.
    constexpr int kRowsVisitedHere = 2000;
    Statement statement(m_connection, sql, args);
    bool hasRow = statement.step();
    const auto columns = resultColumns(statement);
    const int count = int(columns->names.size());
    Row row(columns, QVariantList(count));
    // The step in the loop header runs after the visit, so a loop ended by its count leaves the
    // statement on a row not yet visited. With 2000 rows that step finds the end and no thread
    // starts; with 2001 the last row is still current and is the first one handed over.
    for (int visited = 0; hasRow && visited < kRowsVisitedHere; ++visited, hasRow = statement.step()) {
        for (int i = 0; i < count; ++i)
            row.m_values[i] = statement.column(i);
        visit(row);
    }
    if (!hasRow)
        return;
    // Declared after the statement and so destroyed before it: when step() throws, the visiting
    // thread is joined before the statement is given back.
    RowHandOff handOff(columns, visit);
    // hand() copies the current row before the next step replaces it. Once it returns false the
    // stepping ends, and finish() rethrows what the visit threw.
    for (; hasRow && handOff.hand(statement.handle()); hasRow = statement.step()) {
    }
    handOff.finish();
}

QString Executor::selectStatement(const QString& table, const QueryOptions& options)
{
    QString sql = QStringLiteral("SELECT ");
    if (options.distinct)
        sql += QStringLiteral("DISTINCT ");
    sql += options.columns.isEmpty() ? QStringLiteral("*") : options.columns.join(QStringLiteral(", "));
    sql += QStringLiteral(" FROM ") + table + whereClause(options.where);
    if (!options.groupBy.isEmpty())
        sql += QStringLiteral(" GROUP BY ") + options.groupBy;
    if (!options.having.isEmpty())
        sql += QStringLiteral(" HAVING ") + options.having;
    if (!options.orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + options.orderBy;
    // SQLite accepts OFFSET only after LIMIT, and a negative limit means no bound: an offset of 20
    // alone gives LIMIT -1 OFFSET 20.
    if (options.limit || options.offset)
        sql += QStringLiteral(" LIMIT %1").arg(options.limit.value_or(-1));
    if (options.offset)
        sql += QStringLiteral(" OFFSET %1").arg(*options.offset);
    return sql;
}

Rows Executor::query(const QString& table, const QueryOptions& options)
{
    // whereArgs has to fill the ? marks of the whole text in order, also those in columns,
    // groupBy, having or orderBy.
    return rawQuery(selectStatement(table, options), options.whereArgs);
}

qint64 Executor::rawInsert(const QString& sql, const QVariantList& args)
{
    Statement statement(m_connection, sql, args);
    statement.runToEnd();
    sqlite3* db = m_connection.handle();
    // An ignored insert leaves sqlite3_last_insert_rowid at the id of an earlier insert, so the
    // change count decides first.
    return sqlite3_changes(db) == 0 ? 0 : sqlite3_last_insert_rowid(db);
}

qint64 Executor::insert(const QString& table, const Row& values, ConflictAlgorithm conflict)
{
    QString sql = QStringLiteral("INSERT") + conflictClause(conflict) + QStringLiteral(" INTO ") + table;
    if (values.isEmpty())
        return rawInsert(sql + QStringLiteral(" DEFAULT VALUES"));
    QStringList marks;
    marks.fill(QStringLiteral("?"), values.size());
    // Columns a and b give (a, b) VALUES (?, ?). Names and values of a row share their order, so
    // each mark meets its own value.
    sql += QStringLiteral(" (%1) VALUES (%2)")
               .arg(values.columns().join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    return rawInsert(sql, values.values());
}

// sqlite3_changes reports the last INSERT, UPDATE or DELETE completed on the connection. A
// statement of another kind leaves that count alone, so the number returned for it would belong to
// earlier work.
int Executor::runChanges(const QString& sql, const QVariantList& args)
{
    Statement statement(m_connection, sql, args);
    statement.runToEnd();
    return sqlite3_changes(m_connection.handle());
}

int Executor::rawUpdate(const QString& sql, const QVariantList& args)
{
    return runChanges(sql, args);
}

int Executor::update(const QString& table, const Row& values, const QString& where, const QVariantList& whereArgs,
                     ConflictAlgorithm conflict)
{
    if (values.isEmpty())
        throw DatabaseError(QStringLiteral("an update of %1 needs at least one value").arg(table), SQLITE_MISUSE);
    QStringList sets;
    for (const QString& column : values.columns())
        sets.append(column + QStringLiteral(" = ?"));
    const QString sql = QStringLiteral("UPDATE") + conflictClause(conflict) + QLatin1Char(' ') + table +
                        QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) + whereClause(where);
    // Marks count from left to right, SET before WHERE: two values and one condition argument fill
    // parameters 1, 2 and 3.
    return runChanges(sql, values.values() + whereArgs);
}

int Executor::rawDelete(const QString& sql, const QVariantList& args)
{
    return runChanges(sql, args);
}

int Executor::remove(const QString& table, const QString& where, const QVariantList& whereArgs)
{
    return runChanges(QStringLiteral("DELETE FROM ") + table + whereClause(where), whereArgs);
}

void Executor::execute(const QString& sql, const QVariantList& args)
{
    // A prepared statement covers a single SQL statement. sqlite3_exec runs several but stops at
    // the first failure, and what ran before it stays done unless an enclosing transaction is
    // rolled back.
    if (!args.isEmpty()) {
        Statement(m_connection, sql, args).runToEnd();
        return;
    }
    char* error = nullptr;
    if (sqlite3_exec(m_connection.handle(), sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error);
        sqlite3_free(error);
        throw DatabaseError(message, sqlite3_extended_errcode(m_connection.handle()));
    }
}

int Executor::userVersion()
{
    const Rows rows = rawQuery(QStringLiteral("PRAGMA user_version"));
    return rows.isEmpty() ? 0 : rows.first().values().first().toInt();
}

void Executor::setUserVersion(int version)
{
    execute(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

sqlite3* Executor::handle() const
{
    return m_connection.handle();
}

bool Executor::inTransaction() const
{
    return !sqlite3_get_autocommit(m_connection.handle());
}

// transaction() calls this ahead of its try block: a BEGIN refused because a transaction is
// already open throws without a rollback by the inner call.
void Executor::beginTransaction(const char* sql)
{
    execute(QString::fromLatin1(sql));
}

void Executor::commit()
{
    // A COMMIT that fails as busy leaves the transaction open; transaction() then ends it through
    // rollback().
    execute(QStringLiteral("COMMIT"));
}

void Executor::rollback() noexcept
{
    try {
        sqlite3* db = m_connection.handle();
        // SQLite may have rolled back by itself, after an OR ROLLBACK conflict for example, and a
        // second ROLLBACK would fail. The result is ignored so that transaction() rethrows the
        // original failure.
        if (!sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    } catch (const DatabaseError&) {
        // A closed connection has nothing left to roll back.
    }
}

} // namespace larkmend::sqlite
