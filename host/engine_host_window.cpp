#include "engine_host_window.h"

#include "window_geometry.h"

#include <utility>

#ifdef Q_OS_WIN
#include "windows/main_window.h"

#include <qt_windows.h>
#endif

EngineHostWindow::EngineHostWindow(QWidget* parent)
    : QMainWindow(parent)
    , m_surface(new QWidget(this))
    , m_windowManager(new WindowManagerPlugin(this))
{
    setWindowTitle(QStringLiteral("Larkmend"));
    const larkmend::host::WindowRect logical = larkmend::host::kMainWindowRect;
    resize(logical.width, logical.height);
    move(logical.x, logical.y);
    setCentralWidget(m_surface);
#ifdef Q_OS_WIN
    // The native window exists from here on, still hidden: it takes its place by the monitor's DPI (truncated,
    // where Qt would round) and the title bar of the user's theme before it is ever seen.
    const auto window = reinterpret_cast<void*>(winId());
    larkmend::host::windows::placeMainWindow(window, logical);
    larkmend::host::windows::applyThemeFromRegistry(window);
#endif
}

void EngineHostWindow::firstFrameReady()
{
    if (m_shown)
        return;
    m_shown = true;
    show();
    emit shown();
}

void EngineHostWindow::paintEvent(QPaintEvent* event)
{
    QMainWindow::paintEvent(event);
    if (!std::exchange(m_painted, true))
        emit firstPainted();
}

#ifdef Q_OS_WIN
bool EngineHostWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result)
{
    // The user switched between light and dark applications: the title bar follows at once. Qt follows DPI
    // changes (WM_DPICHANGED) itself, to the rectangle Windows suggests.
    if (eventType == "windows_generic_MSG" &&
        static_cast<const MSG*>(message)->message == larkmend::host::windows::kColorizationChangedMessage)
        larkmend::host::windows::applyThemeFromRegistry(reinterpret_cast<void*>(winId()));
    return QMainWindow::nativeEvent(eventType, message, result);
}
#endif
