/*
 * Holds the root widget and carries the application through start, restart and end. A scope and a
 * navigator form one generation, and a restart deletes both and builds new ones in the same
 * process. The close button and shutdown requests lead into one closing sequence, which hides the
 * window, closes the database and then ends the program. Free functions reach the live root
 * through a static pointer.
 */
#include "shell/app_root.h"

#include "data/app_database.h"
#include "platform/app_error.h"
#include "platform/console.h"
#include "platform/plugins/plugins.h"
#include "platform/plugins/window_manager.h"
#include "platform/shutdown_requests.h"
#include "shell/app_scope.h"
#include "shell/preference_keys.h"
#include "shell/session_state.h"
#include "shell/sync_services.h"
#include "ui/navigator.h"
#include "ui/show_dialog.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QVBoxLayout>

#include <utility>

namespace larkmend::shell {

namespace {

constexpr int kAutoBackupIntervalMs = 60'000;
const QString kHostClosing = QStringLiteral("This PC hosts the shop's database for other PCs. When Larkmend closes "
                                            "here, the database is encrypted and the paired PCs cannot use it until "
                                            "Larkmend runs on this PC again.");

// Lives outside the scope and the navigator, so the text survives the restart that deletes both.
std::optional<QString>& messageAfterRestart()
{
    static std::optional<QString> message;
    return message;
}

AppRoot*& rootHandle()
{
    static AppRoot* root = nullptr;
    return root;
}

// Active leaves the switch for the last return, as would a value outside the four cases. Leaving
// out a default label lets compilers warn when an enumerator is not handled.
platform::AppLifecycleState lifecycleStateOf(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationSuspended:
        return platform::AppLifecycleState::Paused;
    case Qt::ApplicationHidden:
        return platform::AppLifecycleState::Hidden;
    case Qt::ApplicationInactive:
        return platform::AppLifecycleState::Inactive;
    case Qt::ApplicationActive:
        break;
    }
    return platform::AppLifecycleState::Resumed;
}

} // namespace

AppRoot::AppRoot(PageFactory firstPage, QWidget* parent)
    : QWidget(parent)
    , m_firstPage(std::move(firstPage))
{
    // Set before buildGeneration(), so code that runs while the first page is built already finds
    // this root.
    rootHandle() = this;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // The lifecycle observer: the database is closed and encrypted when the application pauses or ends.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [](Qt::ApplicationState state) {
        data::AppDatabase::instance().encryptOnAppPause(lifecycleStateOf(state));
    });
    connect(qApp, &QCoreApplication::aboutToQuit, this,
            [] { data::AppDatabase::instance().encryptOnAppPause(platform::AppLifecycleState::Detached); });
    installWindowCloseHandler();
    // A logout, a shutdown or a kill request ends the run the way the close button does.
    connect(&platform::ShutdownRequests::instance(), &platform::ShutdownRequests::requested, this,
            [] { onMainWindowClose(Ending::ShutdownRequest); });

    m_autoBackupTimer.setInterval(kAutoBackupIntervalMs);
    connect(&m_autoBackupTimer, &QTimer::timeout, this, &AppRoot::autoBackupTick);
    m_autoBackupTimer.start();

    buildGeneration();
}

AppRoot::~AppRoot()
{
    // Another root may have taken the handle since; clearing it then would hide the live one.
    if (rootHandle() == this)
        rootHandle() = nullptr;
}

AppRoot* AppRoot::instance()
{
    return rootHandle();
}

void AppRoot::buildGeneration()
{
    m_scope = new AppScope(this);
    m_navigator = new ui::Navigator(this);
    layout()->addWidget(m_navigator);
    // Comes before the first page is made, so a page that asks for the navigator while being built
    // gets this one and not the one a restart has deleted.
    ui::setAppNavigator(m_navigator);
    m_navigator->push(m_firstPage(*m_scope));
}

// Waits for the event loop with a zero timer, because the caller may be a page inside the
// navigator that is about to be deleted.
void AppRoot::restart()
{
    QTimer::singleShot(0, this, [this] {
        // Deleted before the scope, since pages keep references into it, as AdminPanelScreen does
        // with the session and the companies.
        delete m_navigator;
        delete m_scope;
        buildGeneration();
    });
}

// Only asks for a check, once a minute. A tick without a navigator, a current company or sync
// services passes without effect.
void AppRoot::autoBackupTick()
{
    if (!ui::appNavigator())
        return;
    const SessionState& session = m_scope->session();
    SyncServices* services = SyncServices::instance();
    if (session.currentCompany() && services)
        services->scheduleAutoBackupCheck();
}

void AppRoot::installWindowCloseHandler()
{
    try {
        platform::WindowManager* windowManager = platform::Plugins::windowManager();
        // Turned into an exception so that a missing window manager and a failing call end in the
        // same console line, and construction goes on.
        if (!windowManager)
            throw platform::AppError(QStringLiteral("no window manager"));
        windowManager->setPreventClose(true);
        windowManager->setCloseHandler([] { onMainWindowClose(Ending::CloseButton); });
    } catch (const std::exception& error) {
        platform::consoleLine(QStringLiteral("Error setting up window close handler: ") +
                              platform::describeError(error));
    }
}

QCoro::Task<void> AppRoot::onMainWindowClose(Ending ending)
{
    // The close button and a shutdown request may both arrive: the run ends once.
    static bool closing = false;
    if (closing)
        co_return;
    // Set before the first co_await, so a second request that arrives while a box is still open
    // returns at once.
    closing = true;
    // The user who closes a host learns first what that does to the paired PCs. A logoff or a kill request has
    // nobody to read it.
    if (ending == Ending::CloseButton)
        co_await warnPairedPcsOfTheEnd();
    platform::WindowManager* windowManager = platform::Plugins::windowManager();
    // A failure to hide is only logged, because the database must still be closed.
    try {
        if (windowManager)
            windowManager->hide();
    } catch (const std::exception& error) {
        platform::consoleLine(QStringLiteral("Error hiding window on close: ") + platform::describeError(error));
    }
    std::optional<QString> encryptionFailure;
    try {
        // A returned text is the reason why encryption failed and leads to the box below; an
        // exception goes to the console only. In both cases the run goes on to its end.
        encryptionFailure = co_await data::AppDatabase::instance().closeForShutdown();
    } catch (const std::exception& error) {
        platform::consoleLine(QStringLiteral("Error encrypting DB on window close: ") + platform::describeError(error));
    }
    if (encryptionFailure) {
        // The file is a whole, plain database; the user must know it is not encrypted before the program ends.
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Larkmend"),
                                    QStringLiteral("The database could not be encrypted at rest. It was closed "
                                                   "safely and stays readable without the passphrase until "
                                                   "Larkmend next opens and closes it.\n\nReason: %1")
                                        .arg(*encryptionFailure));
        box->setObjectName(QStringLiteral("encryptionFailure"));
        box->setTextInteractionFlags(Qt::TextSelectableByMouse);
        co_await ui::showDialog(box);
    }
    // Reported only after the database has been dealt with and any box has been answered.
    platform::ShutdownRequests::instance().markFinished();
    if (windowManager)
        windowManager->destroy();
    else
        QCoreApplication::quit();
    closing = false; // tests run many shutdowns in one process
}

QCoro::Task<void> AppRoot::warnPairedPcsOfTheEnd()
{
    const platform::Preferences* preferences = co_await platform::Preferences::instance();
    // A missing preference counts as not hosting, so such a PC closes without a box.
    if (!readPreference(*preferences, prefs::isLanHost).value_or(false))
        co_return;
    // Informs only: whatever closes the box, the shutdown goes on.
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Larkmend"), kHostClosing);
    box->setObjectName(QStringLiteral("hostClosing"));
    co_await ui::showDialog(box);
}

void restartApp()
{
    if (AppRoot* root = AppRoot::instance())
        root->restart();
}

void restartAppThenSay(const QString& message)
{
    // Stored first, so the text is in place before the new generation is built.
    messageAfterRestart() = message;
    restartApp();
}

std::optional<QString> takeMessageAfterRestart()
{
    // The exchange empties the slot, so a message is handed out once and a second call gets
    // nullopt.
    return std::exchange(messageAfterRestart(), std::nullopt);
}

} // namespace larkmend::shell
