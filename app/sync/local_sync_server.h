#pragma once

#include "sync/peer_transactions.h"
#include "sync/sync_http_daemon.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace larkmend::sync {

// The HTTP server through which the mobile client on the shop's network reaches the host PC's data: SQL and
// short transactions on "/db-query", the whole database on "/db", job images on "/images/<name>" and
// "/upload-image/<name>". Every request carries the access key as a bearer token.
class LocalSyncServer : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 kDefaultPort = 8080;
    static constexpr qint64 kMaxQueryBody = qint64{1024} * 1024;
    static constexpr qint64 kMaxImageBody = qint64{25} * 1024 * 1024;
    static constexpr qint64 kMaxDatabaseBody = qint64(512) * 1024 * 1024;

    struct Options {
        QHostAddress address = QHostAddress(QHostAddress::AnyIPv4);
        quint16 port = kDefaultPort;
        PeerTransactions::Timing timing;
        SyncHttpDaemon::Limits limits;
    };

    explicit LocalSyncServer(Options options, QObject* parent = nullptr);
    ~LocalSyncServer() override;

    // The process's server, on all IPv4 addresses and port 8080.
    static LocalSyncServer& instance();
    // 128 random bits as 32 lower-case hexadecimal digits, made on first use and kept in memory for the run.
    static QString syncAccessKey();

    // Starting a running server does nothing; a port that cannot be bound raises AppError.
    void startLocalSyncServer();
    // Closes the server and its connections at once; open transactions are left to their timers.
    void stopLocalSyncServer();
    bool isRunning() const { return m_daemon.isRunning(); }
    quint16 port() const { return m_daemon.port(); }

    PeerTransactions& transactions() { return m_transactions; }

signals:
    // The server started or stopped; what the pages that show its state follow.
    void runningChanged(bool running);

private:
    HttpPlan plan(const HttpRequest& request) const;
    void serve(std::shared_ptr<const HttpRequest> request, std::function<void(HttpAnswer)> reply);

    Options m_options;
    QByteArray m_authorization; // "Bearer <key>"
    PeerTransactions m_transactions;
    SyncHttpDaemon m_daemon;
};

} // namespace larkmend::sync
