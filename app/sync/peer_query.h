#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace larkmend::sqlite {
class Executor;
}

namespace larkmend::sync {

// One database operation a peer asks for on "/db-query".
struct PeerQuery {
    QString method;
    std::optional<QString> txId;
    QJsonObject params;

    bool isBegin() const { return method == QLatin1String("txBegin"); }
    bool isCommit() const { return method == QLatin1String("txCommit"); }
    bool isRollback() const { return method == QLatin1String("txRollback"); }
};

// Reads the request body in the character set its content type names (UTF-8 by default); a body that is not
// such a request raises AppError with the reason.
PeerQuery parsePeerQuery(const QByteArray& body, const QByteArray& contentType);

// Runs a statement method (anything but the transaction methods) under the peer's rules and returns its answer
// body. Runs on the thread that owns the connection; failures come out as exceptions.
QByteArray runPeerStatement(sqlite::Executor& executor, const PeerQuery& query);

// The answer bodies of "/db-query".
QByteArray successAnswer(const QJsonValue& result);
QByteArray failureAnswer(const QString& error);

} // namespace larkmend::sync
