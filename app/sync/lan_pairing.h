#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class QUdpSocket;

namespace larkmend::sync {

// The UDP port on which a host answers pairing requests.
inline constexpr quint16 kPairingPort = 8888;

// A new pairing key: an integer drawn uniformly from 100000 to 999999, as six digits.
QString makePairingKey();

// The key as the user typed it, without white space around it; none unless it is six characters that read as
// an integer.
std::optional<QString> pairingKeyFromInput(const QString& text);

// The host's side of pairing: one UDP socket that answers "PAIR:<key>" with "PAIR_OK:<this PC's address>".
// A source that sends five wrong keys within a minute is ignored until those tries are a minute old, so the
// key cannot be guessed by trying them all. The tries of at most `sourcesKept` sources are remembered, so that a
// flood of forged sources cannot grow the table without end; the source whose last try is the oldest goes first.
class LanPairingHost : public QObject {
public:
    explicit LanPairingHost(quint16 port = kPairingPort, qsizetype sourcesKept = 1024);
    ~LanPairingHost() override;

    // The process's responder on the pairing port.
    static LanPairingHost& instance();

    // Replaces any running responder by one for `key`. A failure is printed and its reason returned, never
    // thrown.
    std::optional<QString> startPairingHost(const QString& key);
    void stopPairingHost();

    bool isRunning() const { return m_socket != nullptr; }
    // The port the running responder listens on (the one asked for, or the one the system chose for port 0).
    quint16 boundPort() const;

private:
    void answerPairingRequest();
    bool isLockedOut(const QHostAddress& source, const QDateTime& now);
    void noteWrongKey(const QHostAddress& source, const QDateTime& now);

    quint16 m_port;
    qsizetype m_sourcesKept;
    std::unique_ptr<QUdpSocket> m_socket;
    QString m_key;
    QString m_answerAddress;
    QHash<quint32, QList<QDateTime>> m_wrongKeys; // source IPv4 address -> times of its recent wrong keys
};

// Where and how a client looks for a host. The defaults are the real ones; tests aim at a loopback port and
// wait less.
struct PairingTarget {
    QHostAddress address = QHostAddress(QHostAddress::Broadcast);
    quint16 port = kPairingPort;
    std::chrono::milliseconds sendInterval{100};
    std::chrono::milliseconds answerWait{3000};
};

// Asks the hosts of the network for `key` and returns the address of the first that answers, or none. An
// answer counts only when it comes from the address it names, so no other machine can send a client elsewhere.
QCoro::Task<std::optional<QString>> pairWithLanHost(QString key, PairingTarget target = {});

// Makes this PC a paired client of the host at `hostAddress`. The local database is closed, and encrypted at
// rest, while this PC is still unpaired; only then do the preferences point the next open at the host's share.
QCoro::Task<void> becomePairedClient(QString hostAddress);

} // namespace larkmend::sync
