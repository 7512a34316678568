/*
 * Keeps one process-wide pointer to the window manager, null until registered. Registering again
 * replaces it, and nothing here deletes it.
 */
#include "platform/plugins/plugins.h"

namespace larkmend::platform {

namespace {
WindowManager*& registeredWindowManager()
{
    static WindowManager* windowManager = nullptr;
    return windowManager;
}
} // namespace

WindowManager* Plugins::windowManager()
{
    return registeredWindowManager();
}

void Plugins::registerWindowManager(WindowManager* windowManager)
{
    registeredWindowManager() = windowManager;
}

} // namespace larkmend::platform
