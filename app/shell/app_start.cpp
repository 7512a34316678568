#include "shell/app_start.h"

#include "data/app_database.h"
#include "platform/app_error.h"
#include "platform/console.h"
#include "platform/drive_roots.h"
#include "platform/instance_channel.h"
#include "platform/plugins/plugins.h"
#include "platform/plugins/window_manager.h"
#include "platform/vendor_site.h"
#include "shell/app_root.h"
#include "shell/home_gate.h"
#include "shell/home_shell.h"
#include "shell/login_screen.h"
#include "shell/splash_screen.h"
#include "shell/web_page_screen.h"
#include "ui/show_dialog.h"
#include "ui/theme.h"

#include <QApplication>
#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace larkmend::shell {

namespace {

const QString kAlreadyRunning = QStringLiteral("Larkmend is already running");

void createImagesFolderNow()
{
    for (const QString& drive : platform::DriveRoots::roots()) {
        const QString folder = QDir(drive).filePath(QStringLiteral("Larkmend/LarkmendImages"));
        if (QFileInfo(folder).isDir() || QDir().mkpath(folder))
            return;
    }
}

void showMainWindowWhenReady()
{
    try {
        platform::WindowManager* windowManager = platform::Plugins::windowManager();
        if (!windowManager)
            throw platform::AppError(QStringLiteral("no window manager"));
        windowManager->show();
        windowManager->focus();
    } catch (const std::exception& error) {
        platform::consoleLine(QStringLiteral("Error showing window: ") + platform::describeError(error));
    }
}

} // namespace

QString welcomeWindowTitle()
{
    return QStringLiteral("Welcome to Larkmend");
}

namespace {

void applyMainWindowOptions()
{
    try {
        platform::WindowManager* windowManager = platform::Plugins::windowManager();
        if (!windowManager)
            throw platform::AppError(QStringLiteral("no window manager"));
        windowManager->applyWhenReady(
            {.size = QSize(1200, 680), .minimumSize = QSize(800, 600), .centered = true, .title = welcomeWindowTitle()},
            showMainWindowWhenReady);
    } catch (const std::exception& error) {
        platform::consoleLine(QStringLiteral("Error initializing window manager: ") + platform::describeError(error));
    }
}

QCoro::Task<void> tellAlreadyRunning(QString databasePath)
{
    platform::consoleLine(kAlreadyRunning);
    auto asking = platform::InstanceChannel::askToComeForward(platform::InstanceChannel::keyFor(databasePath));
    co_await asking;
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Larkmend"), kAlreadyRunning);
    box->setObjectName(QStringLiteral("alreadyRunning"));
    box->setInformativeText(QStringLiteral("Its window has been brought forward. The database ") +
                            QDir::toNativeSeparators(databasePath) + QStringLiteral(" is used by one copy at a time."));
    co_await ui::showDialog(box);
    QCoreApplication::quit();
}

} // namespace

QCoro::Task<void> createImagesFolder()
{
    QFuture<void> creating = QtConcurrent::run(createImagesFolderNow);
    co_await creating;
}

QCoro::Task<void> startApplication(QStringList arguments, QPointer<QWidget> surface,
                                   std::function<void()> firstFrameReady)
{
    // The title bar of an embedded web view needs no process of its own here: such a process ends at once.
    if (!arguments.isEmpty() && arguments.first() == QLatin1String("web_view_title_bar")) {
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        co_return;
    }
    // The application's one locale, whatever the system's: numbers and dates read the same on every PC.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        ui::applyTheme(*application);
    co_await createImagesFolder();
    if (!surface)
        co_return;

    // One copy per database: a second start brings the first copy's window forward and ends.
    auto claiming = data::AppDatabase::instance().claimDatabase();
    const data::AppDatabase::Claim claim = co_await claiming;
    if (!claim.claimed) {
        co_await tellAlreadyRunning(claim.path);
        co_return;
    }
    if (!surface)
        co_return;
    if (!claim.path.isEmpty()) {
        auto* channel = new platform::InstanceChannel(surface);
        channel->listen(platform::InstanceChannel::keyFor(claim.path), showMainWindowWhenReady);
    }
    applyMainWindowOptions();

    // The shell's links to the vendor's web pages ("/terms") open them in the in-app web page.
    const HomeShell::WebPageFactory webPage = [](const QString& path, const QString& title) -> QWidget* {
        return new WebPageScreen(platform::vendorSiteAddress().resolved(QUrl(path)), title);
    };
    // Every generation starts with the splash, which hands over to the home gate.
    auto* root = new AppRoot(
        [webPage](AppScope& scope) -> QWidget* {
            return new SplashScreen([&scope, webPage]() -> QWidget* {
                return new HomeGate(
                    scope, [](AppScope& loginScope) -> QWidget* { return new LoginScreen(loginScope); },
                    [webPage](AppScope& shellScope) -> QWidget* { return new HomeShell(shellScope, webPage); });
            });
        },
        surface);
    if (!surface->layout())
        new QVBoxLayout(surface);
    surface->layout()->setContentsMargins(0, 0, 0, 0);
    surface->layout()->addWidget(root);
    QTimer::singleShot(0, surface, std::move(firstFrameReady));
}

} // namespace larkmend::shell
