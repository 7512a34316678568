/*
 * Reads HTTP requests from local sockets and writes back prepared answers. Each connection gathers
 * bytes until a whole request is there; the request is then recorded, matched with an answer and
 * passed to send, which writes the head at once and the body by timer. It all runs on the event
 * loop, so a test must keep that turning while it waits.
 */
#include "canned_http_server.h"

#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace larkmend::test {

namespace {

constexpr int kPieceIntervalMs = 30;

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

CannedHttpServer::CannedHttpServer()
{
    // Several connections may be waiting by the time the signal is handled, so the queue is
    // emptied.
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection())
            serve(socket);
    });
    // No port is given, so the system picks a free one; address() asks the server for it.
    m_server.listen(QHostAddress::LocalHost);
}

void CannedHttpServer::answer(const QString& path, Answer answer)
{
    // A second answer for a path replaces the first. The key is compared with the whole request
    // target, so a query string is part of it.
    m_answers.insert(path, std::move(answer));
}

QUrl CannedHttpServer::address(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

void CannedHttpServer::serve(QTcpSocket* socket)
{
    // Shared by all readyRead calls of this socket, since a request may arrive in several parts.
    auto received = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, received] {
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
        // The 4 is the blank line's "\r\n\r\n": with headers ending at 100 and a length of 20,
        // nothing happens before 124 bytes are in.
        if (received->size() < headerEnd + 4 + length)
            return;
        request.body = received->mid(headerEnd + 4, length);
        received->clear();
        // Recorded before the answer is chosen, so silent requests are listed too.
        m_requests.append(request);
        Answer answer =
            m_handler ? m_handler(request) : m_answers.value(QString::fromUtf8(request.path), m_defaultAnswer);
        if (answer.silent)
            return;
        send(socket, std::move(answer));
    });
}

void CannedHttpServer::send(QPointer<QTcpSocket> socket, Answer answer)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reason(answer.status) + "\r\n";
    if (answer.withContentLength)
        head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    if (!answer.location.isEmpty())
        head += "Location: " + answer.location + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    const int pieces = std::max(1, answer.pieces);
    // Rounded up so that the pieces cover the body: 10 bytes in 4 pieces go as 3, 3, 3 and 1.
    const qsizetype size = (answer.body.size() + pieces - 1) / pieces;
    for (int piece = 0; piece < pieces; ++piece) {
        const QByteArray part = answer.body.mid(piece * size, size);
        const bool last = piece == pieces - 1;
        QTimer::singleShot(piece * kPieceIntervalMs, this, [socket, part, last] {
            // The client may have hung up and the socket be gone before a later piece is due.
            if (!socket)
                return;
            socket->write(part);
            if (last)
                socket->disconnectFromHost();
        });
    }
}

} // namespace larkmend::test
