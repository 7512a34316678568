/*
 * Carries a one-line request between two processes over a local socket. The listening side runs
 * its callback when the line matches, replies and hangs up; the asking side connects, writes the
 * line and takes any incoming data as the answer. Both must use the same key.
 */
#include "platform/instance_channel.h"

#include <QCoroLocalSocket>
#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include <chrono>

#ifdef Q_OS_WIN
#include "platform/windows/foreground.h"
#endif

namespace larkmend::platform {

namespace {
// Applies to connecting and to the reply separately, so asking can take about 4 seconds in all.
constexpr auto kAnswerTimeout = std::chrono::milliseconds(2000);
const QByteArray kComeForward = QByteArrayLiteral("come-forward\n");
} // namespace

InstanceChannel::InstanceChannel(QObject* parent)
    : QObject(parent)
{
}

QString InstanceChannel::keyFor(const QString& databasePath)
{
    // Redundant path parts and letter case are levelled before hashing, so /data/./Shop.db and
    // /data/shop.db give one name of 9 + 24 = 33 characters.
    const QByteArray path = QDir::cleanPath(QDir::fromNativeSeparators(databasePath)).toCaseFolded().toUtf8();
    return QStringLiteral("larkmend-") +
           QString::fromLatin1(QCryptographicHash::hash(path, QCryptographicHash::Sha256).toHex().left(24));
}

bool InstanceChannel::listen(const QString& key, std::function<void()> comeForward)
{
    m_comeForward = std::move(comeForward);
    delete m_server;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // The process that held the name was killed: its socket file is left behind, and only this copy holds the
    // database's lock, so the name is ours.
    QLocalServer::removeServer(key);
    if (!m_server->listen(key))
        return false;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // A request may arrive in pieces; until its newline is there nothing is read, and
                // the next readyRead tries again.
                if (!socket->canReadLine())
                    return;
                if (socket->readLine() == kComeForward && m_comeForward)
                    m_comeForward();
                socket->write("ok\n");
                socket->disconnectFromServer();
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    return true;
}

QCoro::Task<bool> InstanceChannel::askToComeForward(QString key)
{
#ifdef Q_OS_WIN
    windows::allowOtherToComeForward();
#endif
    QLocalSocket socket;
    auto connecting = qCoro(socket).connectToServer(key, QIODevice::ReadWrite, kAnswerTimeout);
    const bool connected = co_await connecting;
    if (!connected)
        co_return false;
    socket.write(kComeForward);
    auto answering = qCoro(socket).waitForReadyRead(kAnswerTimeout);
    const bool answered = co_await answering;
    co_return answered;
}

} // namespace larkmend::platform
