/*
 * Pairs two computers on a local network over UDP with a six-digit key. The host answers "PAIR:"
 * plus the right key with "PAIR_OK:" plus its own address, stays silent otherwise, and stops
 * listening to a source that keeps sending wrong keys. The client sends its request several times,
 * then waits for an answer that names its own sender. Becoming a paired client is a separate,
 * later step that closes the database and records the host.
 */
#include "sync/lan_pairing.h"

#include "data/app_database.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/crypto.h"
#include "platform/network_info.h"
#include "shell/preference_keys.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QStringDecoder>
#include <QUdpSocket>

#include <cstring>

namespace larkmend::sync {

namespace {

constexpr int kWrongKeysAllowed = 5;
constexpr qint64 kWrongKeyWindowSecs = 60;
const QString kRequestPrefix = QStringLiteral("PAIR:");
const QString kAnswerPrefix = QStringLiteral("PAIR_OK:");
const QString kClientError = QStringLiteral("Error in client pairing: ");

// Reads the next datagram as trimmed text; none when it cannot be read or is not valid UTF-8.
std::optional<QString> receiveText(QUdpSocket& socket, QHostAddress* source, quint16* sourcePort = nullptr)
{
    // The size is -1 when nothing is pending, hence the floor of 0.
    QByteArray bytes(int(qMax<qint64>(socket.pendingDatagramSize(), 0)), Qt::Uninitialized);
    const qint64 read = socket.readDatagram(bytes.data(), bytes.size(), source, sourcePort);
    if (read < 0)
        return std::nullopt;
    bytes.truncate(int(read));
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The conversion to QString is what runs the decoder, so hasError() can be asked only
    // afterwards.
    const QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text.trimmed();
}

} // namespace

QString makePairingKey()
{
    // Rejection sampling keeps every key equally likely: 4294800000 is the largest multiple of 900000 that
    // fits 32 bits.
    constexpr quint32 kRange = 900000;
    constexpr quint32 kLimit = 4294800000U;
    for (;;) {
        const QByteArray bytes = platform::randomBytes(sizeof(quint32));
        quint32 value = 0;
        std::memcpy(&value, bytes.constData(), sizeof value);
        // A draw of 1800005 leaves 5 and gives "100005"; the keys run from 100000 to 999999. The
        // 167296 values from the limit upwards are drawn again.
        if (value < kLimit)
            return QString::number(100000 + value % kRange);
    }
}

std::optional<QString> pairingKeyFromInput(const QString& text)
{
    const QString key = text.trimmed();
    bool isNumber = false;
    key.toInt(&isNumber);
    // " 123456 " passes as "123456"; "12345" and "12a456" give none.
    if (key.size() != 6 || !isNumber)
        return std::nullopt;
    return key;
}

LanPairingHost::LanPairingHost(quint16 port, qsizetype sourcesKept)
    : m_port(port)
    , m_sourcesKept(sourcesKept)
{
}

LanPairingHost::~LanPairingHost() = default;

LanPairingHost& LanPairingHost::instance()
{
    static LanPairingHost host;
    return host;
}

std::optional<QString> LanPairingHost::startPairingHost(const QString& key)
{
    // Stopping first frees the port for the bind below. The members are set only once the bind has
    // succeeded, so a failure, answered as its text, leaves the host stopped.
    stopPairingHost();
    m_answerAddress = platform::NetworkInfo::localIpv4Address().value_or(QString());
    auto socket = std::make_unique<QUdpSocket>();
    // Not shared: a second responder on the port (another copy of the application) must fail, not split the
    // requests with this one.
    if (!socket->bind(QHostAddress(QHostAddress::AnyIPv4), m_port, QUdpSocket::DontShareAddress)) {
        platform::consoleLine(QStringLiteral("Error starting UDP host: ") + socket->errorString());
        return socket->errorString();
    }
    connect(socket.get(), &QUdpSocket::readyRead, this, &LanPairingHost::answerPairingRequest);
    m_socket = std::move(socket);
    m_key = key;
    // Wrong keys sent for an earlier key do not count against the new one.
    m_wrongKeys.clear();
    platform::consoleLine(QStringLiteral("LAN Pairing UDP host started on port %1").arg(boundPort()));
    return std::nullopt;
}

void LanPairingHost::stopPairingHost()
{
    if (m_socket) {
        m_socket->close();
        m_socket.reset();
    }
    m_key.clear();
    platform::consoleLine(QStringLiteral("LAN Pairing UDP host stopped"));
}

quint16 LanPairingHost::boundPort() const
{
    return m_socket ? m_socket->localPort() : 0;
}

bool LanPairingHost::isLockedOut(const QHostAddress& source, const QDateTime& now)
{
    auto found = m_wrongKeys.find(source.toIPv4Address());
    if (found == m_wrongKeys.end())
        return false;
    // With wrong keys at 0, 10, 20, 30 and 40 seconds the source is locked out until second 60,
    // when the first one drops out and four remain. Requests during the lockout are not recorded,
    // so they do not prolong it.
    found->removeIf([&now](const QDateTime& at) { return at.secsTo(now) >= kWrongKeyWindowSecs; });
    // Emptied lists are removed, so those in the map hold at least one time, as constLast() in
    // noteWrongKey requires.
    if (found->isEmpty()) {
        m_wrongKeys.erase(found);
        return false;
    }
    return found->size() >= kWrongKeysAllowed;
}

void LanPairingHost::noteWrongKey(const QHostAddress& source, const QDateTime& now)
{
    const quint32 address = source.toIPv4Address();
    // Only a new source needs room. The limit has to be at least 1, so that a full map has an
    // entry to erase.
    if (!m_wrongKeys.contains(address) && m_wrongKeys.size() >= m_sourcesKept) {
        // The source whose last wrong key is the oldest makes room.
        auto oldest = m_wrongKeys.begin();
        for (auto each = m_wrongKeys.begin(); each != m_wrongKeys.end(); ++each) {
            if (each->constLast() < oldest->constLast())
                oldest = each;
        }
        m_wrongKeys.erase(oldest);
    }
    m_wrongKeys[address].append(now);
}

void LanPairingHost::answerPairingRequest()
{
    // Drains the socket, because readyRead is not emitted again while datagrams are left unread.
    while (m_socket && m_socket->hasPendingDatagrams()) {
        QHostAddress source;
        quint16 sourcePort = 0;
        const std::optional<QString> text = receiveText(*m_socket, &source, &sourcePort);
        if (!text || !text->startsWith(kRequestPrefix))
            continue;
        const QDateTime now = platform::Clock::now();
        // Tested before the key, so during a lockout even the right key gets no answer.
        if (isLockedOut(source, now))
            continue;
        // Compared in constant time, so the duration does not tell how many leading digits were
        // right.
        if (!platform::constantTimeEquals(text->mid(kRequestPrefix.size()).toUtf8(), m_key.toUtf8())) {
            noteWrongKey(source, now);
            continue;
        }
        m_socket->writeDatagram((kAnswerPrefix + m_answerAddress).toUtf8(), source, sourcePort);
    }
}

namespace {

// The host address of an answer that names its own sender; none for anything else.
std::optional<QString> acceptedAnswer(QUdpSocket& socket)
{
    QHostAddress source;
    const std::optional<QString> text = receiveText(socket, &source);
    if (!text || !text->startsWith(kAnswerPrefix))
        return std::nullopt;
    const QString address = text->mid(kAnswerPrefix.size());
    const QHostAddress named(address);
    if (named.protocol() != QAbstractSocket::IPv4Protocol || named.toIPv4Address() != source.toIPv4Address())
        return std::nullopt;
    return address;
}

std::optional<QString> firstAcceptedAnswer(QUdpSocket& socket)
{
    while (socket.hasPendingDatagrams()) {
        if (std::optional<QString> address = acceptedAnswer(socket))
            return address;
    }
    return std::nullopt;
}

} // namespace

QCoro::Task<std::optional<QString>> pairWithLanHost(QString key, PairingTarget target)
{
    QUdpSocket socket;
    if (!socket.bind(QHostAddress(QHostAddress::AnyIPv4), 0)) {
        platform::consoleLine(kClientError + socket.errorString());
        co_return std::nullopt;
    }
    const QByteArray request = (kRequestPrefix + key).toUtf8();
    // UDP may lose a datagram, so the request goes out three times. Answers arriving meanwhile
    // wait in the socket.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (socket.writeDatagram(request, target.address, target.port) < 0) {
            platform::consoleLine(kClientError + socket.errorString());
            co_return std::nullopt;
        }
        co_await QCoro::sleepFor(target.sendInterval);
    }
    QDeadlineTimer deadline(target.answerWait);
    for (;;) {
        // Looked at before waiting: an answer from the sending phase has already had its
        // readyRead, and waiting first would miss it.
        if (std::optional<QString> address = firstAcceptedAnswer(socket))
            co_return address;
        if (deadline.hasExpired())
            co_return std::nullopt;
        // The time can run out after the check above; the wait then lasts 1 ms, and the loop looks
        // once more before giving up.
        co_await qCoro(&socket, &QUdpSocket::readyRead,
                       std::chrono::milliseconds(qMax<qint64>(deadline.remainingTime(), 1)));
    }
}

QCoro::Task<void> becomePairedClient(QString hostAddress)
{
    // Comes first, so that neither preference is written if closing the database raises.
    co_await data::AppDatabase::instance().closeAndEncryptDatabase();
    platform::Preferences* preferences = co_await platform::Preferences::instance();
    co_await shell::writePreference(*preferences, shell::prefs::isPairedClient, true);
    co_await shell::writePreference(*preferences, shell::prefs::pairedHostIp, hostAddress);
}

} // namespace larkmend::sync
