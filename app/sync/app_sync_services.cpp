/*
 * Forwards the shell's sync and backup requests to their services and installs the forwarder
 * during static initialisation.
 */
#include "sync/app_sync_services.h"

#include "sync/auto_backup.h"
#include "sync/lan_pairing.h"
#include "sync/local_sync_server.h"

namespace larkmend::sync {

QCoro::Task<void> AppSyncServices::startPairingHost(QString key)
{
    LanPairingHost::instance().startPairingHost(key);
    co_return;
}

QCoro::Task<void> AppSyncServices::startLocalSyncServer()
{
    LocalSyncServer::instance().startLocalSyncServer();
    co_return;
}

void AppSyncServices::scheduleAutoBackupCheck()
{
    // Qualified, since the bare name would find this method and recurse.
    sync::scheduleAutoBackupCheck();
}

namespace {

AppSyncServices services;
// Initialised after `services`, which stands above it, so the installed pointer refers to a built
// object.
const bool installed = (shell::SyncServices::install(&services), true);

} // namespace

} // namespace larkmend::sync
