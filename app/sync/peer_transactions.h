#pragma once

#include "sync/peer_query.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

class QTimer;

namespace larkmend::sync {

// The peers' open transactions, each on a connection of its own to the database file. A transaction ends at
// its commit or rollback, after a while without a statement, or at the latest after its whole lifetime, so a
// peer that goes away never keeps the shop from writing for long.
//
// The connections run on a small pool of their own, not on the database's worker: a statement of the
// application waiting there for a peer's lock must not hold up the very commit that releases it.
class PeerTransactions : public QObject {
    Q_OBJECT
public:
    struct Timing {
        std::chrono::milliseconds idle{15000};
        std::chrono::milliseconds lifetime{60000};
        // Microseconds since the epoch; the system clock unless given.
        std::function<qint64()> now;
    };

    explicit PeerTransactions(Timing timing, QObject* parent = nullptr);
    ~PeerTransactions() override;

    // Opens a connection to the file, begins an immediate transaction on it and returns its id.
    QCoro::Task<QString> begin(QString databasePath);
    // Ends the transaction; an unknown id does nothing. A failed commit rolls back and raises the failure.
    QCoro::Task<void> commit(QString id);
    QCoro::Task<void> rollback(QString id);
    // Runs a statement method on the transaction and returns the answer body; an unknown or expired id raises
    // "Transaction <id> not found or expired".
    QCoro::Task<QByteArray> run(QString id, PeerQuery query);
    // Rolls every open transaction back (before the database file is replaced).
    QCoro::Task<void> rollbackAll();

    int openCount() const { return int(m_open.size()); }

private:
    struct Connection;
    struct Entry {
        std::shared_ptr<Connection> connection;
        std::unique_ptr<QTimer> idle;
        std::unique_ptr<QTimer> lifetime;
    };

    QString nextId();
    void restartIdle(Entry& entry);
    // Forgets the transaction; its connection, when it was open.
    std::shared_ptr<Connection> take(const QString& id);
    QCoro::Task<void> end(std::shared_ptr<Connection> connection, bool commit);
    void expire(const QString& id);

    Timing m_timing;
    QThreadPool m_pool;
    std::map<QString, Entry> m_open;
    qint64 m_lastId = 0;
};

} // namespace larkmend::sync
