#include "engine_host_window.h"

EngineHostWindow::EngineHostWindow(QWidget* parent)
    : QMainWindow(parent)
    , m_surface(new QWidget(this))
    , m_windowManager(new WindowManagerPlugin(this))
{
    // Logical pixels: Qt scales them by the monitor's DPI.
    setWindowTitle(QStringLiteral("Larkmend"));
    resize(1280, 720);
    move(10, 10);
    setCentralWidget(m_surface);
}

void EngineHostWindow::firstFrameReady()
{
    if (m_shown)
        return;
    m_shown = true;
    show();
    emit shown();
}
