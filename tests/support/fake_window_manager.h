/*
 * Stands in for the real window manager and keeps two kinds of trace: the order of actions in
 * `calls`, and the latest settings in `options`, `preventClose` and `closeHandler`. Setters change
 * only the settings, so a test looks for them there and not in `calls`.
 */
#pragma once

#include "platform/plugins/plugins.h"
#include "platform/plugins/window_manager.h"

#include <QStringList>

namespace larkmend::test {

// Records what the application asks of its main window; installed for the lifetime of the object.
class FakeWindowManager : public platform::WindowManager {
public:
    FakeWindowManager() { platform::Plugins::registerWindowManager(this); }
    ~FakeWindowManager() override { platform::Plugins::registerWindowManager(nullptr); }

    void applyWhenReady(const Options& applied, std::function<void()> ready) override
    {
        options = applied;
        calls << "apply";
        // Runs at once, after the options and "apply" are stored, so whatever the callback asks
        // for is logged behind "apply".
        ready();
    }
    void show() override { calls << "show"; }
    void focus() override { calls << "focus"; }
    void hide() override { calls << "hide"; }
    void destroy() override { calls << "destroy"; }
    void setPreventClose(bool prevent) override { preventClose = prevent; }
    void setCloseHandler(std::function<void()> handler) override { closeHandler = std::move(handler); }
    void setTitle(const QString& title) override { options.title = title; }

    // The user presses the window's close button.
    void pressClose()
    {
        // Both are needed: with closing prevented but no handler set, the press still counts as a
        // default close.
        if (preventClose && closeHandler)
            closeHandler();
        else
            calls << "closed by default";
    }

    Options options;
    QStringList calls;
    bool preventClose = false;
    std::function<void()> closeHandler;
};

} // namespace larkmend::test
