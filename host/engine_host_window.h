#pragma once

#include "platform/plugins/host_view.h"
#include "plugins/window_manager_plugin.h"

#include <QMainWindow>

// The program's main window. It starts hidden and shows itself once the application has its first frame.
class EngineHostWindow : public QMainWindow, public larkmend::platform::HostView {
    Q_OBJECT
public:
    explicit EngineHostWindow(QWidget* parent = nullptr);

    QWidget* surface() override { return m_surface; }
    void firstFrameReady() override;
    larkmend::platform::WindowManager* windowManager() override { return m_windowManager; }

signals:
    void shown();
    // The window's first frame has been drawn; the frame reaches the screen once the drawing has ended.
    void firstPainted();

protected:
    void paintEvent(QPaintEvent* event) override;
#ifdef Q_OS_WIN
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
#endif

private:
    QWidget* m_surface;
    WindowManagerPlugin* m_windowManager;
    bool m_shown = false;
    bool m_painted = false;
};
