/*
 * Turns a JSON request into one SQLite call and the result back into JSON. parsePeerQuery decodes
 * the body and picks out the method, the transaction id and the parameters; runPeerStatement then
 * lets runMethod call the given executor while a PeerSqlGuard is alive, and wraps the result with
 * successAnswer. The parameters stay raw JSON until the chosen method reads them through the small
 * typed readers, so a wrong type shows only at that point. Bad input is raised as an AppError
 * through refuse, and failureAnswer shapes an error text into the matching reply.
 */
#include "sync/peer_query.h"

#include "platform/app_error.h"
#include "platform/sqlite/executor.h"
#include "sync/peer_sql_guard.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>

#include <cmath>

namespace larkmend::sync {

namespace {

// Marked noreturn so that value-returning functions can end in a refusal without a return
// statement.
[[noreturn]] void refuse(const QString& reason)
{
    throw platform::AppError(reason);
}

// The keyword is matched in any case and quotes are dropped: application/json; Charset="UTF-8"
// gives UTF-8. The first match wins, and without one the body is taken as UTF-8.
QByteArray charsetOf(const QByteArray& contentType)
{
    for (const QByteArray& part : contentType.split(';')) {
        const QByteArray trimmed = part.trimmed();
        if (trimmed.toLower().startsWith("charset="))
            return trimmed.mid(8).trimmed().replace('"', QByteArray());
    }
    return "utf-8";
}

// A key that is missing and a key set to null are treated alike by the readers below.
bool isAbsent(const QJsonValue& value)
{
    return value.isUndefined() || value.isNull();
}

std::optional<QString> optionalText(const QJsonObject& params, const QString& key)
{
    const QJsonValue value = params.value(key);
    if (isAbsent(value))
        return std::nullopt;
    if (!value.isString())
        refuse(QStringLiteral("\"%1\" must be a text").arg(key));
    return value.toString();
}

// An empty text counts as present and is returned; only a missing or null key is refused.
QString requiredText(const QJsonObject& params, const QString& key)
{
    const std::optional<QString> text = optionalText(params, key);
    if (!text)
        refuse(QStringLiteral("\"%1\" is missing").arg(key));
    return *text;
}

QVariant bindable(const QJsonValue& value, const QString& key)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QVariant();
    case QJsonValue::Bool:
        return QVariant(value.toBool() ? 1 : 0);
    case QJsonValue::Double: {
        // toVariant() keeps a number stored as an integer in 64 bits, so a large row id is not
        // rounded through a double; 1.5 goes on as a double.
        const QVariant number = value.toVariant();
        return number.typeId() == QMetaType::LongLong ? number : QVariant(value.toDouble());
    }
    case QJsonValue::String:
        return QVariant(value.toString());
    default:
        refuse(QStringLiteral("\"%1\" holds a value that cannot be bound").arg(key));
    }
}

QVariantList valueList(const QJsonObject& params, const QString& key)
{
    const QJsonValue value = params.value(key);
    if (isAbsent(value))
        return {};
    if (!value.isArray())
        refuse(QStringLiteral("\"%1\" must be a list").arg(key));
    QVariantList values;
    // A null entry is kept as a null value, so later values hold their positions: [1, null, "a"]
    // gives three values, while null in place of the list gives none.
    for (const QJsonValue item : value.toArray())
        values.append(bindable(item, key));
    return values;
}

QStringList textList(const QJsonObject& params, const QString& key)
{
    const QJsonValue value = params.value(key);
    if (isAbsent(value))
        return {};
    if (!value.isArray())
        refuse(QStringLiteral("\"%1\" must be a list").arg(key));
    QStringList texts;
    for (const QJsonValue item : value.toArray()) {
        // Unlike in valueList, a null entry is refused here.
        if (!item.isString())
            refuse(QStringLiteral("\"%1\" must be a list of texts").arg(key));
        texts.append(item.toString());
    }
    return texts;
}

sqlite::Row columnValues(const QJsonObject& params)
{
    const QJsonValue value = params.value(QStringLiteral("values"));
    if (isAbsent(value))
        return {};
    if (!value.isObject())
        refuse(QStringLiteral("\"values\" must be an object"));
    sqlite::Row row;
    const QJsonObject values = value.toObject();
    // QJsonObject iterates in key order, not in the order sent: {"b":1,"a":2} inserts a before b.
    for (auto it = values.begin(); it != values.end(); ++it)
        row.insert(it.key(), bindable(it.value(), QStringLiteral("values")));
    return row;
}

std::optional<int> optionalInteger(const QJsonObject& params, const QString& key)
{
    const QJsonValue value = params.value(key);
    if (isAbsent(value))
        return std::nullopt;
    // Anything but a number becomes NaN, which equals nothing and so fails the comparison as well.
    // 3 passes; 2.5 differs from its floor 2 and is refused.
    const double number = value.toDouble(std::nan(""));
    if (!value.isDouble() || number != std::floor(number))
        refuse(QStringLiteral("\"%1\" must be an integer").arg(key));
    return int(number);
}

bool optionalFlag(const QJsonObject& params, const QString& key)
{
    const QJsonValue value = params.value(key);
    if (isAbsent(value))
        return false;
    if (!value.isBool())
        refuse(QStringLiteral("\"%1\" must be true or false").arg(key));
    return value.toBool();
}

// Lower-case names of SQLite's conflict clauses; any other text means "ignore", none means no clause.
sqlite::ConflictAlgorithm conflictAlgorithm(const QJsonObject& params)
{
    const std::optional<QString> name = optionalText(params, QStringLiteral("conflictAlgorithm"));
    if (!name)
        return sqlite::ConflictAlgorithm::None;
    if (*name == QLatin1String("rollback"))
        return sqlite::ConflictAlgorithm::Rollback;
    if (*name == QLatin1String("abort"))
        return sqlite::ConflictAlgorithm::Abort;
    if (*name == QLatin1String("fail"))
        return sqlite::ConflictAlgorithm::Fail;
    if (*name == QLatin1String("replace"))
        return sqlite::ConflictAlgorithm::Replace;
    return sqlite::ConflictAlgorithm::Ignore;
}

// Goes the opposite way to bindable: an invalid QVariant is null, and integers, doubles and texts
// keep their kind. Other types, a QByteArray among them, are refused, which fails the whole answer
// and not just that cell.
QJsonValue jsonValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return QJsonValue(QJsonValue::Null);
    case QMetaType::LongLong:
        return QJsonValue(value.toLongLong());
    case QMetaType::Double:
        return QJsonValue(value.toDouble());
    case QMetaType::QString:
        return QJsonValue(value.toString());
    default:
        refuse(QStringLiteral("A value of type %1 cannot be written as JSON").arg(QLatin1String(value.typeName())));
    }
}

QJsonArray jsonRows(const sqlite::Rows& rows)
{
    QJsonArray list;
    for (const sqlite::Row& row : rows) {
        QJsonObject object;
        const QStringList& columns = row.columns();
        // Columns and values belong together by index. Having no rows gives an empty list, not
        // null.
        for (int i = 0; i < columns.size(); ++i)
            object.insert(columns[i], jsonValue(row.values()[i]));
        list.append(object);
    }
    return list;
}

QJsonValue runMethod(sqlite::Executor& executor, const PeerQuery& query)
{
    const QJsonObject& params = query.params;
    const QString& method = query.method;
    // These readers run only when called, so a method demands just its own parameters; "delete",
    // for instance, never asks for "sql".
    const auto sql = [&params] { return requiredText(params, QStringLiteral("sql")); };
    const auto arguments = [&params] { return valueList(params, QStringLiteral("arguments")); };
    const auto table = [&params] { return requiredText(params, QStringLiteral("table")); };
    const auto where = [&params] { return optionalText(params, QStringLiteral("where")).value_or(QString()); };
    const auto whereArgs = [&params] { return valueList(params, QStringLiteral("whereArgs")); };

    if (method == QLatin1String("execute")) {
        executor.execute(sql(), arguments());
        return QJsonValue(QJsonValue::Null);
    }
    if (method == QLatin1String("rawInsert"))
        return QJsonValue(executor.rawInsert(sql(), arguments()));
    if (method == QLatin1String("insert")) {
        sqlite::Row values = columnValues(params);
        // An INSERT needs at least one column to name. With empty values and a nullColumnHack of
        // "note", the row becomes note = null; with values present the hack is not looked at.
        if (values.isEmpty()) {
            if (const std::optional<QString> hack = optionalText(params, QStringLiteral("nullColumnHack")))
                values.insert(*hack, QVariant());
        }
        return QJsonValue(executor.insert(table(), values, conflictAlgorithm(params)));
    }
    if (method == QLatin1String("rawQuery"))
        return jsonRows(executor.rawQuery(sql(), arguments()));
    if (method == QLatin1String("query")) {
        sqlite::QueryOptions options;
        options.distinct = optionalFlag(params, QStringLiteral("distinct"));
        options.columns = textList(params, QStringLiteral("columns"));
        options.where = where();
        options.whereArgs = whereArgs();
        options.groupBy = optionalText(params, QStringLiteral("groupBy")).value_or(QString());
        options.having = optionalText(params, QStringLiteral("having")).value_or(QString());
        options.orderBy = optionalText(params, QStringLiteral("orderBy")).value_or(QString());
        // Limit and offset stay unset when absent, so a limit of 0 remains distinct from no limit,
        // whereas the absent text clauses above become empty texts.
        options.limit = optionalInteger(params, QStringLiteral("limit"));
        options.offset = optionalInteger(params, QStringLiteral("offset"));
        return jsonRows(executor.query(table(), options));
    }
    if (method == QLatin1String("rawUpdate"))
        return QJsonValue(executor.rawUpdate(sql(), arguments()));
    // C++ leaves the order in which arguments are evaluated open, so if two parameters are wrong
    // either one may be the one reported.
    if (method == QLatin1String("update"))
        return QJsonValue(
            executor.update(table(), columnValues(params), where(), whereArgs(), conflictAlgorithm(params)));
    if (method == QLatin1String("rawDelete"))
        return QJsonValue(executor.rawDelete(sql(), arguments()));
    if (method == QLatin1String("delete"))
        return QJsonValue(executor.remove(table(), where(), whereArgs()));
    refuse(QStringLiteral("Method %1 is not supported by LocalSyncServer").arg(method));
}

} // namespace

PeerQuery parsePeerQuery(const QByteArray& body, const QByteArray& contentType)
{
    const QByteArray charset = charsetOf(contentType);
    QStringDecoder decoder(charset.constData());
    if (!decoder.isValid())
        refuse(QStringLiteral("Unsupported character set: ") + QString::fromLatin1(charset));
    // QJsonDocument reads UTF-8 only, so the body is decoded from its declared character set and
    // encoded again before parsing.
    const QString text = decoder.decode(body);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        refuse(QStringLiteral("Invalid JSON: ") + parseError.errorString());
    // A list such as [1] is valid JSON and passes the check above, but has no keys to read.
    if (!document.isObject())
        refuse(QStringLiteral("The request must be a JSON object"));
    const QJsonObject request = document.object();

    PeerQuery query;
    query.method = requiredText(request, QStringLiteral("method"));
    query.txId = optionalText(request, QStringLiteral("txId"));
    const QJsonValue params = request.value(QStringLiteral("params"));
    // Without params the query keeps an empty object, and a method that needs one then reports it
    // by name, such as "sql" is missing.
    if (!isAbsent(params)) {
        if (!params.isObject())
            refuse(QStringLiteral("\"params\" must be an object"));
        query.params = params.toObject();
    }
    return query;
}

QByteArray runPeerStatement(sqlite::Executor& executor, const PeerQuery& query)
{
    QJsonValue result;
    {
        // The block limits the guard to the statement itself: it is gone before the answer is
        // built, and also when runMethod throws. The result is declared outside so that it
        // outlives the block.
        PeerSqlGuard guard(executor.handle());
        result = runMethod(executor, query);
    }
    return successAnswer(result);
}

QByteArray successAnswer(const QJsonValue& result)
{
    // A null result, as from "execute", is still written: {"result":null,"success":true}.
    QJsonObject answer{{QStringLiteral("success"), true}, {QStringLiteral("result"), result}};
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

QByteArray failureAnswer(const QString& error)
{
    QJsonObject answer{{QStringLiteral("success"), false}, {QStringLiteral("error"), error}};
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

} // namespace larkmend::sync
