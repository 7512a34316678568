/*
 * Puts the application's window manager interface on a widget that is also the plugin's QObject
 * parent, so the window deletes the plugin. The close flag and the close handler are stored here
 * and take effect when a close event arrives.
 */
#pragma once

#include "platform/plugins/window_manager.h"

#include <QObject>
#include <QPointer>

class QWidget;

// The window manager on the host's main window.
class WindowManagerPlugin : public QObject, public larkmend::platform::WindowManager {
    Q_OBJECT
public:
    explicit WindowManagerPlugin(QWidget* window);

    void applyWhenReady(const Options& options, std::function<void()> ready) override;
    void show() override;
    void focus() override;
    void hide() override;
    void destroy() override;
    void setPreventClose(bool prevent) override { m_preventClose = prevent; }
    void setCloseHandler(std::function<void()> handler) override { m_closeHandler = std::move(handler); }
    void setTitle(const QString& title) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window();

    // Turns null by itself when the widget is destroyed, so it never dangles.
    QPointer<QWidget> m_window;
    bool m_preventClose = false;
    std::function<void()> m_closeHandler;
};
