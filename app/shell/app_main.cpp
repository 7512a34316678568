/*
 * Starts the application on the host's surface, or returns 1 if there is no host or surface to
 * show it on.
 */
#include "shell/app_main.h"

#include "platform/plugins/host_view.h"
#include "platform/plugins/plugins.h"
#include "shell/app_start.h"

#include <QStringList>

extern "C" int larkmend_app_main(larkmend::platform::HostView* host, int argc, const char* const* argv)
{
    if (!host || !host->surface())
        return 1;
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromUtf8(argv[i]));

    // Registered before the start, since AppRoot looks the window manager up while it is being
    // constructed.
    larkmend::platform::Plugins::registerWindowManager(host->windowManager());
    larkmend::shell::startApplication(arguments, host->surface(), [host] { host->firstFrameReady(); });
    return 0;
}
