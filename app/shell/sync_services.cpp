/*
 * Keeps the one registered pointer, null at first, which install() replaces without deleting the
 * old object and instance() returns.
 */
#include "shell/sync_services.h"

namespace larkmend::shell {

namespace {
SyncServices*& installed()
{
    static SyncServices* services = nullptr;
    return services;
}
} // namespace

SyncServices* SyncServices::instance()
{
    return installed();
}

void SyncServices::install(SyncServices* services)
{
    installed() = services;
}

} // namespace larkmend::shell
