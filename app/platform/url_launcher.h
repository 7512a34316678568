#pragma once

class QUrl;

namespace larkmend::platform {

// Opens a web address in the user's default browser.
class UrlLauncher {
public:
    virtual ~UrlLauncher() = default;

    // False when the system could not open the address.
    virtual bool open(const QUrl& url) = 0;

    // The process's launcher: the desktop's browser unless a test put another in its place.
    static UrlLauncher& instance();
    // Tests: use `launcher` (not owned) until called again with nullptr.
    static void setInstanceForTests(UrlLauncher* launcher);
};

} // namespace larkmend::platform
