#include "shell/app_root.h"

#include "data/app_database.h"
#include "platform/app_error.h"
#include "platform/console.h"
#include "platform/plugins/plugins.h"
#include "platform/plugins/window_manager.h"
#include "shell/app_scope.h"
#include "shell/app_state.h"
#include "shell/sync_services.h"
#include "ui/navigator.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QVBoxLayout>

namespace larkmend::shell {

namespace {

constexpr int kAutoBackupIntervalMs = 60'000;

AppRoot*& rootHandle()
{
    static AppRoot* root = nullptr;
    return root;
}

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

    m_autoBackupTimer.setInterval(kAutoBackupIntervalMs);
    connect(&m_autoBackupTimer, &QTimer::timeout, this, &AppRoot::autoBackupTick);
    m_autoBackupTimer.start();

    buildGeneration();
}

AppRoot::~AppRoot()
{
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
    ui::setAppNavigator(m_navigator);
    m_navigator->push(m_firstPage(*m_scope));
}

void AppRoot::restart()
{
    QTimer::singleShot(0, this, [this] {
        delete m_navigator;
        delete m_scope;
        buildGeneration();
    });
}

void AppRoot::autoBackupTick()
{
    if (!ui::appNavigator())
        return;
    const AppState& state = m_scope->appState();
    SyncServices* services = SyncServices::instance();
    if (state.currentCompany() && services)
        services->scheduleAutoBackupCheck();
}

void AppRoot::installWindowCloseHandler()
{
    try {
        platform::WindowManager* windowManager = platform::Plugins::windowManager();
        if (!windowManager)
            throw platform::AppError(QStringLiteral("no window manager"));
        windowManager->setPreventClose(true);
        windowManager->setCloseHandler([] { onMainWindowClose(); });
    } catch (const std::exception& error) {
        platform::consoleLine(QStringLiteral("Error setting up window close handler: ") +
                              platform::describeError(error));
    }
}

QCoro::Task<void> AppRoot::onMainWindowClose()
{
    platform::WindowManager* windowManager = platform::Plugins::windowManager();
    try {
        windowManager->hide();
    } catch (const std::exception& error) {
        platform::consoleLine(QStringLiteral("Error hiding window on close: ") + platform::describeError(error));
    }
    try {
        co_await data::AppDatabase::instance().closeForShutdown();
    } catch (const std::exception& error) {
        platform::consoleLine(QStringLiteral("Error encrypting DB on window close: ") + platform::describeError(error));
    }
    windowManager->destroy();
}

void restartApp()
{
    if (AppRoot* root = AppRoot::instance())
        root->restart();
}

} // namespace larkmend::shell
