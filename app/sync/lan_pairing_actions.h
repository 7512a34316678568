#pragma once

#include "sync/lan_pairing.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace larkmend::sync {

class LocalSyncServer;

// What the page shows of hosting after the switch moved.
struct HostingState {
    bool hosting = false;
    QString key;
    QString localAddress;
};

// The hosting switch. On: a new key, the preferences, the pairing responder and the sync server; when either
// cannot start, the error is shown and hosting is switched off again, preferences included. Off: both stop
// and the preferences forget the key.
QCoro::Task<HostingState> toggleLanHosting(QPointer<QWidget> page, bool on, LanPairingHost& responder,
                                           LocalSyncServer& server);

// "Pair & Connect": checks the typed key, looks for the host and, when one answers, switches this PC to the
// host's database, says so and restarts the interface. True once paired. The page shows its "Pairing..." state
// while this runs.
QCoro::Task<bool> pairAsClient(QPointer<QWidget> page, QString keyText, PairingTarget target = {});

// "Disconnect & Switch to Local DB": asks, switches this PC back to its local database, says so and restarts the
// interface. True once disconnected.
QCoro::Task<bool> unpairFromHost(QPointer<QWidget> page);

} // namespace larkmend::sync
