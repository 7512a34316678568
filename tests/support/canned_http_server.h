#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

namespace larkmend::test {

// A plain HTTP server on 127.0.0.1 that answers each path with the answer set for it (404 for any other), so
// that the application's HTTP clients are tested without a network.
class CannedHttpServer : public QObject {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        // Without it the body ends when the connection closes.
        bool withContentLength = true;
        // The body is sent in this many pieces, one per turn of a short timer, so a client sees it arrive.
        int pieces = 1;
        // Never answered: the connection stays open and silent.
        bool silent = false;
    };

    CannedHttpServer();

    void answer(const QString& path, Answer answer);
    QUrl address(const QString& path = QStringLiteral("/")) const;
    bool isListening() const { return m_server.isListening(); }
    // The paths requested, in order.
    const QStringList& requests() const { return m_requests; }

private:
    void serve(QTcpSocket* socket);
    void send(QPointer<QTcpSocket> socket, Answer answer);

    QTcpServer m_server;
    QHash<QString, Answer> m_answers;
    QStringList m_requests;
};

} // namespace larkmend::test
