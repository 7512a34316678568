#include "shell/app_main.h"

#include "platform/plugins/host_view.h"
#include "platform/plugins/plugins.h"
#include "shell/placeholder_screen.h"

#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

extern "C" int larkmend_app_main(larkmend::platform::HostView* host, int argc, const char* const* argv)
{
    if (!host || !host->surface())
        return 1;
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromUtf8(argv[i]));

    larkmend::platform::Plugins::registerWindowManager(host->windowManager());

    QWidget* surface = host->surface();
    auto* layout = new QVBoxLayout(surface);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new larkmend::shell::PlaceholderScreen(surface));

    // The first frame is ready once the event loop has laid the screen out.
    QTimer::singleShot(0, surface, [host] { host->firstFrameReady(); });
    return 0;
}
