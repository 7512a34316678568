/*
 * Chooses the launcher on each call: the replacement pointer wins when it is set, otherwise a
 * desktop launcher built on first use answers.
 */
#include "platform/url_launcher.h"

#include <QDesktopServices>
#include <QUrl>

namespace larkmend::platform {

namespace {

class DesktopUrlLauncher : public UrlLauncher {
public:
    bool open(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

// Returns a reference to the pointer so that the setter can assign through it.
UrlLauncher*& urlLauncherReplacement()
{
    static UrlLauncher* launcher = nullptr;
    return launcher;
}

} // namespace

UrlLauncher& UrlLauncher::instance()
{
    static DesktopUrlLauncher desktop;
    return urlLauncherReplacement() ? *urlLauncherReplacement() : desktop;
}

void UrlLauncher::setInstanceForTests(UrlLauncher* launcher)
{
    urlLauncherReplacement() = launcher;
}

} // namespace larkmend::platform
