#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QUrl>

#include <functional>

class QTcpSocket;

namespace larkmend::test {

// A plain HTTP server on 127.0.0.1 standing in for an outside service, so that the application's HTTP clients are
// tested without a network: it records every request and answers each path with the answer set for it, any
// other path with the default answer (404 until one is set).
class CannedHttpServer : public QObject {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        // Without it the body ends when the connection closes.
        bool withContentLength = true;
        // The body is sent in this many pieces, one per turn of a short timer, so a client sees it arrive.
        int pieces = 1;
        // Never answered: the request is read and the connection stays open and silent (for time-outs).
        bool silent = false;
        // Sent as the Location header when not empty (redirects).
        QByteArray location;
    };
    struct Request {
        QByteArray method;
        QByteArray path;
        // Header names in lower case.
        QHash<QByteArray, QByteArray> headers;
        QByteArray body;
    };

    // Answers a request computed from it, for a fake that keeps state of its own.
    using Handler = std::function<Answer(const Request&)>;

    CannedHttpServer();

    void answer(const QString& path, Answer answer);
    // Every request is answered by the handler from now on.
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    void setDefaultAnswer(Answer answer) { m_defaultAnswer = std::move(answer); }
    QUrl address(const QString& path = QStringLiteral("/")) const;
    bool isListening() const { return m_server.isListening(); }
    // In the order they came.
    const QList<Request>& requests() const { return m_requests; }

private:
    void serve(QTcpSocket* socket);
    void send(QPointer<QTcpSocket> socket, Answer answer);

    QTcpServer m_server;
    QHash<QString, Answer> m_answers;
    Handler m_handler;
    Answer m_defaultAnswer{.status = 404, .body = "not here"};
    QList<Request> m_requests;
};

} // namespace larkmend::test
