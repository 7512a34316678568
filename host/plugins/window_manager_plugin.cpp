/*
 * Carries out the application's window requests on the host's main window and filters that
 * window's events to hold back a close. Requests that touch the window reach it through one
 * checked accessor, which throws once the window is gone. While closing is prevented, the filter
 * swallows the close event and calls the handler instead, so destroy() has to lift the prevention
 * before it closes the window.
 */
#include "window_manager_plugin.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <stdexcept>

WindowManagerPlugin::WindowManagerPlugin(QWidget* window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
}

QWidget& WindowManagerPlugin::window()
{
    if (!m_window)
        throw std::runtime_error("the main window is gone");
    return *m_window;
}

void WindowManagerPlugin::applyWhenReady(const Options& options, std::function<void()> ready)
{
    QWidget& w = window();
    w.setWindowState(Qt::WindowNoState);
    w.resize(options.size);
    if (options.centered) {
        const QScreen* screen = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
        if (screen) {
            QRect frame = w.frameGeometry();
            // The whole frame, title bar included, is centred in the area that taskbars and docks
            // leave free.
            frame.moveCenter(screen->availableGeometry().center());
            w.move(frame.topLeft());
        }
    }
    w.setMinimumSize(options.minimumSize);
    w.setWindowTitle(options.title);
    // The window is ready once the event loop runs; the application's first frame is laid out by then.
    QTimer::singleShot(0, this, std::move(ready));
}

void WindowManagerPlugin::show()
{
    QWidget& w = window();
    if (w.isMinimized())
        w.showNormal();
    else
        w.show();
}

void WindowManagerPlugin::focus()
{
    QWidget& w = window();
    w.raise();
    w.activateWindow();
}

void WindowManagerPlugin::setTitle(const QString& title)
{
    window().setWindowTitle(title);
}

void WindowManagerPlugin::hide()
{
    window().hide();
}

void WindowManagerPlugin::destroy()
{
    m_preventClose = false;
    window().close();
    // A hidden window's close does not count as the last window closing: end the message loop here.
    QCoreApplication::quit();
}

bool WindowManagerPlugin::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Close && m_preventClose) {
        // An ignored close event makes QWidget::close() return false, and returning true below
        // keeps the event from the window's own handling.
        event->ignore();
        if (m_closeHandler)
            m_closeHandler();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
