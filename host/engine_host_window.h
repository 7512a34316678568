#pragma once

#include "platform/plugins/host_view.h"

#include <QMainWindow>

// The program's main window. It starts hidden and shows itself once the application has its first frame.
class EngineHostWindow : public QMainWindow, public larkmend::platform::HostView {
    Q_OBJECT
public:
    explicit EngineHostWindow(QWidget* parent = nullptr);

    QWidget* surface() override { return m_surface; }
    void firstFrameReady() override;

signals:
    void shown();

private:
    QWidget* m_surface;
    bool m_shown = false;
};
