#pragma once

#include "shell/app_scope.h"
#include "ui/navigator.h"

#include <QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

namespace larkmend::shell {

// The root of the user interface. It lives for the whole run: it watches the application's lifecycle,
// intercepts the closing of the main window, drives the 60-second automatic backup check and builds each
// generation of the interface (the scope of state holders and the navigator). restartApp() throws a
// generation away and builds the next one.
class AppRoot : public QWidget {
    Q_OBJECT
public:
    // `firstPage` builds the first page of each generation.
    using PageFactory = std::function<QWidget*(AppScope&)>;
    AppRoot(PageFactory firstPage, QWidget* parent = nullptr);
    ~AppRoot() override;

    AppScope& scope() { return *m_scope; }
    ui::Navigator& navigator() { return *m_navigator; }

    // The process's root, null before one exists.
    static AppRoot* instance();

    // Discards the current generation and builds a new one on the next turn of the event loop.
    void restart();

    // One tick of the automatic backup timer.
    void autoBackupTick();

private:
    void buildGeneration();
    void installWindowCloseHandler();
    enum class Ending { CloseButton, ShutdownRequest };
    static QCoro::Task<void> onMainWindowClose(Ending ending);
    // A host's paired PCs lose the database once it is encrypted at the end: says so and waits for the OK.
    static QCoro::Task<void> warnPairedPcsOfTheEnd();

    PageFactory m_firstPage;
    QPointer<AppScope> m_scope;
    QPointer<ui::Navigator> m_navigator;
    QTimer m_autoBackupTimer;
};

// Rebuilds the whole user interface with fresh state holders; returns at once. Nothing happens while there
// is no root.
void restartApp();
// Restarts as restartApp does; the page that follows the restart (the login or the shell) then says `message`
// in green.
void restartAppThenSay(const QString& message);
// The message restartAppThenSay left, handed out once.
std::optional<QString> takeMessageAfterRestart();

} // namespace larkmend::shell
