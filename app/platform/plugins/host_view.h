#pragma once

class QWidget;

namespace larkmend::platform {

class WindowManager;

// What the host program gives the application: the surface inside its main window where the application's
// widgets live, the signal that the first frame is ready (the host keeps its window hidden until then), and
// the native halves of the plugins. The interfaces are header-only: the host does not link the application.
class HostView {
public:
    virtual ~HostView() = default;
    virtual QWidget* surface() = 0;
    virtual void firstFrameReady() = 0;
    virtual WindowManager* windowManager() = 0;
};

} // namespace larkmend::platform
