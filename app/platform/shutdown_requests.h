#pragma once

#include <QObject>

namespace larkmend::platform {

// The orderly ends of the process that do not come through the main window: SIGTERM, SIGINT and SIGHUP on
// Linux (a logout, a shutdown, a terminal closing); the console's close, logoff and shutdown events and the
// session's end on Windows. Each arrives as one `requested()` on the UI thread, so the application can close
// and encrypt its database as it does for the window's close button.
class ShutdownRequests : public QObject {
    Q_OBJECT
public:
    // The process's instance; the first call (on the UI thread) installs the handlers.
    static ShutdownRequests& instance();

    // The application has finished its close (call on the UI thread). Windows ends the process as soon as its
    // handlers return, so they wait for this (for as long as the system allows).
    void markFinished();

signals:
    void requested();

private:
    ShutdownRequests();
    void install();
};

} // namespace larkmend::platform
