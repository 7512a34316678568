#include "canned_http_server.h"

#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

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
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection())
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
    });
    m_server.listen(QHostAddress::LocalHost);
}

void CannedHttpServer::answer(const QString& path, Answer answer)
{
    m_answers.insert(path, std::move(answer));
}

QUrl CannedHttpServer::address(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

void CannedHttpServer::serve(QTcpSocket* socket)
{
    const QByteArray request = socket->peek(socket->bytesAvailable());
    if (!request.contains("\r\n\r\n"))
        return;
    socket->readAll();
    const QString path = QString::fromUtf8(request.split(' ').value(1));
    m_requests.append(path);
    Answer answer = m_answers.value(path, Answer{.status = 404, .body = "not here"});
    if (answer.silent)
        return;
    send(socket, std::move(answer));
}

void CannedHttpServer::send(QPointer<QTcpSocket> socket, Answer answer)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reason(answer.status) + "\r\n";
    if (answer.withContentLength)
        head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    const int pieces = std::max(1, answer.pieces);
    const qsizetype size = (answer.body.size() + pieces - 1) / pieces;
    for (int piece = 0; piece < pieces; ++piece) {
        const QByteArray part = answer.body.mid(piece * size, size);
        const bool last = piece == pieces - 1;
        QTimer::singleShot(piece * kPieceIntervalMs, this, [socket, part, last] {
            if (!socket)
                return;
            socket->write(part);
            if (last)
                socket->disconnectFromHost();
        });
    }
}

} // namespace larkmend::test
