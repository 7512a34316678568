#include "sync/app_sync_services.h"

#include "sync/auto_backup.h"

namespace larkmend::sync {

QCoro::Task<void> AppSyncServices::startPairingHost(QString)
{
    co_return;
}

QCoro::Task<void> AppSyncServices::startLocalSyncServer()
{
    co_return;
}

void AppSyncServices::scheduleAutoBackupCheck()
{
    sync::scheduleAutoBackupCheck();
}

namespace {

AppSyncServices services;
const bool installed = (shell::SyncServices::install(&services), true);

} // namespace

} // namespace larkmend::sync
