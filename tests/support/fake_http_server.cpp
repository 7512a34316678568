/*
 * Listens on a loopback port and turns raw socket bytes into recorded requests. Each accepted
 * socket gathers its bytes in its own buffer until the headers and the announced body are there;
 * the request is then recorded and the answer set at that moment is written, after which the
 * connection closes.
 */
#include "fake_http_server.h"

#include <QTcpSocket>

namespace larkmend::test {

FakeHttpServer::FakeHttpServer()
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection())
            serve(socket);
    });
    // No port is named, so the system picks a free one and address() has to ask the server for it.
    m_server.listen(QHostAddress::LocalHost);
}

QUrl FakeHttpServer::address() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

void FakeHttpServer::serve(QTcpSocket* socket)
{
    socket->setParent(this);
    auto received = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
        received->append(socket->readAll());
        const qsizetype headerEnd = received->indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        Request request;
        const QList<QByteArray> lines = received->left(headerEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines.at(i).indexOf(':');
            if (colon > 0)
                request.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                       lines.at(i).mid(colon + 1).trimmed());
        }
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        // The 4 is the blank line "\r\n\r\n": with headerEnd at 60 and a Content-Length of 10,
        // parsing starts afresh on the next readyRead until 74 bytes are in.
        if (received->size() < headerEnd + 4 + length)
            return;
        request.body = received->mid(headerEnd + 4, length);
        received->clear();
        m_requests.append(request);
        // The request is already recorded here, and the socket stays open so that the client runs
        // into its own time-out.
        if (m_answer.silent)
            return;
        socket->write("HTTP/1.1 " + QByteArray::number(m_answer.status) +
                      " Answer\r\nContent-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(m_answer.body.size()) + "\r\nConnection: close\r\n\r\n" + m_answer.body);
        socket->disconnectFromHost();
    });
}

} // namespace larkmend::test
