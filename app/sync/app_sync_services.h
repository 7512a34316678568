#pragma once

#include "shell/sync_services.h"

namespace larkmend::sync {

// What the shell starts of the sync and backup subsystem; installed with the shell when the application library
// loads.
class AppSyncServices : public shell::SyncServices {
public:
    QCoro::Task<void> startPairingHost(QString key) override;
    QCoro::Task<void> startLocalSyncServer() override;
    void scheduleAutoBackupCheck() override;
};

} // namespace larkmend::sync
