#include "platform/shutdown_requests.h"

#include <QCoreApplication>

#ifdef Q_OS_WIN
#include "platform/windows/session_end.h"

#include <QAbstractNativeEventFilter>

#include <windows.h>
#else
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace larkmend::platform {

namespace {

#ifdef Q_OS_WIN

// Windows gives a console handler about five seconds after a close event, and a session's end about as long once
// it goes ahead, before it ends the process.
constexpr unsigned kGraceMs = 4500;

windows::SessionEnd& sessionEnd()
{
    static windows::SessionEnd end;
    return end;
}

// The request crosses to the UI thread and runs there on the normal event loop.
void requestOnUiThread()
{
    QMetaObject::invokeMethod(&ShutdownRequests::instance(), &ShutdownRequests::requested, Qt::QueuedConnection);
}

BOOL WINAPI onConsoleEvent(DWORD type)
{
    switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // Runs on a thread of its own, which waits for the close.
        requestOnUiThread();
        sessionEnd().waitForFinish(kGraceMs);
        return TRUE;
    default:
        return FALSE;
    }
}

// The session's end reaches the top-level windows: the query holds it back and starts the close, and the end
// itself (when the user ends the session anyway) waits for the close's completion, without running events.
class SessionEndFilter : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override
    {
        if (eventType != "windows_generic_MSG")
            return false;
        const MSG* msg = static_cast<const MSG*>(message);
        const std::optional<std::intptr_t> handled =
            sessionEnd().handle(msg->hwnd, msg->message, msg->wParam, requestOnUiThread, kGraceMs);
        if (!handled)
            return false;
        *result = *handled;
        return true;
    }
};

#else

int& signalPipeWriteEnd()
{
    static int fd = -1;
    return fd;
}

void onSignal(int)
{
    // Only async-signal-safe work here: one byte wakes the UI thread.
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipeWriteEnd(), &byte, 1);
}

#endif

} // namespace

ShutdownRequests::ShutdownRequests()
{
    install();
}

ShutdownRequests& ShutdownRequests::instance()
{
    static auto* requests = new ShutdownRequests();
    return *requests;
}

#ifdef Q_OS_WIN

void ShutdownRequests::install()
{
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installNativeEventFilter(new SessionEndFilter());
}

void ShutdownRequests::markFinished()
{
    sessionEnd().finish();
}

#else

void ShutdownRequests::install()
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
        return;
    signalPipeWriteEnd() = fds[1];
    auto* notifier = new QSocketNotifier(fds[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, fd = fds[0]] {
        char bytes[16];
        [[maybe_unused]] const ssize_t read = ::read(fd, bytes, sizeof bytes);
        emit requested();
    });

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

void ShutdownRequests::markFinished() {}

#endif

} // namespace larkmend::platform
