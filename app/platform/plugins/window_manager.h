#pragma once

#include <QSize>
#include <QString>

#include <functional>

namespace larkmend::platform {

// The main window as the application drives it. The host implements it on its own window; tests use a
// fake. Every call may throw when the window cannot do it.
class WindowManager {
public:
    struct Options {
        QSize size;
        QSize minimumSize;
        bool centered = false;
        QString title;
    };

    virtual ~WindowManager() = default;

    // Brings the window back to its normal state (not full-screen, maximised or minimised), then applies
    // `options`; once the window can be shown, calls `ready`.
    virtual void applyWhenReady(const Options& options, std::function<void()> ready) = 0;
    virtual void show() = 0; // a minimised window is restored first
    virtual void focus() = 0;
    virtual void hide() = 0;
    // Destroying the window ends the host's message loop and the process.
    virtual void destroy() = 0;
    // While set, the close button only calls the close handler.
    virtual void setPreventClose(bool prevent) = 0;
    virtual void setCloseHandler(std::function<void()> handler) = 0;
    // The text of the window's title bar (and of its task bar button).
    virtual void setTitle(const QString& title) = 0;
};

} // namespace larkmend::platform
