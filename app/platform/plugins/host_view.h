#pragma once

class QWidget;

namespace larkmend::platform {

// What the host program gives the application: the surface inside its main window where the application's
// widgets live, and the signal that the first frame is ready (the host keeps its window hidden until then).
class HostView {
public:
    virtual ~HostView() = default;
    virtual QWidget* surface() = 0;
    virtual void firstFrameReady() = 0;
};

} // namespace larkmend::platform
