#pragma once

#include "shell/sync_services.h"

namespace larkmend::sync {

// The sync subsystem's services as the shell starts them; installed when the application library loads.
class AppSyncServices : public shell::SyncServices {
public:
    QCoro::Task<void> startPairingHost(QString key) override;
    QCoro::Task<void> startLocalSyncServer() override;
    void scheduleAutoBackupCheck() override;
};

} // namespace larkmend::sync
