#pragma once

#include <QCoroTask>
#include <QString>

namespace larkmend::shell {

// What the shell starts of the sync and backup services: the LAN host services when this PC is the host, and
// the automatic Drive backup check. The sync subsystem installs its implementation at start-up; until one is
// installed the calls do nothing.
class SyncServices {
public:
    virtual ~SyncServices() = default;

    virtual QCoro::Task<void> startPairingHost(QString key) = 0;
    virtual QCoro::Task<void> startLocalSyncServer() = 0;
    // Starts the automatic backup check when a navigator is mounted; returns at once.
    virtual void scheduleAutoBackupCheck() = 0;

    static SyncServices* instance();
    static void install(SyncServices* services);
};

} // namespace larkmend::shell
