// Takes a picture of every page that has a screen, on a shop database in a folder (generate_shop's output):
//
//     take_screenshots --shop /tmp/shop --out screenshots --prefix large
//
// Logs in to the generated shop's larger company as its owner and shows each page in the navigation shell, wide
// (1280 x 800) and narrow (700 x 800), then each tab of a page and the dialog behind its "Add ..." button, and the
// first client's ledger. Pictures are written as <out>/<prefix>-<page>-<what>.png. The shop is left encrypted.

#include "data/app_database.h"
#include "shell/app_scope.h"
#include "shell/app_state.h"
#include "shell/home_shell.h"
#include "shell/page_area.h"
#include "shell/page_registry.h"
#include "shell/splash_screen.h"
#include "ui/navigator.h"
#include "ui/theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QCoroTask>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>
#include <memory>

using namespace larkmend;

namespace {

const QString kCompany = QStringLiteral("Sharma Computer Care");

// Lets the page's loads finish and its frames settle.
void settle(int milliseconds = 1500)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
}

class Photographer {
public:
    Photographer(QString out, QString prefix)
        : m_out(std::move(out))
        , m_prefix(std::move(prefix))
    {
    }

    void take(QWidget* widget, const QString& page, const QString& what)
    {
        const QString path = QDir(m_out).filePath(QStringLiteral("%1-%2-%3.png").arg(m_prefix, page, what));
        if (widget->grab().save(path))
            std::printf("%s\n", qPrintable(path));
        else
            std::fprintf(stderr, "Could not write %s\n", qPrintable(path));
    }

private:
    QString m_out;
    QString m_prefix;
};

QWidget* shownDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

QAbstractButton* shownButton(QWidget* page, const std::function<bool(QAbstractButton*)>& matches)
{
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
        if (button->isVisible() && button->isEnabled() && matches(button))
            return button;
    }
    return nullptr;
}

// Opens what the button opens, takes its picture and closes it again.
void takeOpened(Photographer& photographer, ui::Navigator& window, QAbstractButton* button, const QString& page,
                const QString& what)
{
    const int depth = window.depth();
    button->click();
    settle();
    if (QWidget* dialog = shownDialog()) {
        photographer.take(dialog, page, what);
        qobject_cast<QDialog*>(dialog)->reject();
    } else {
        photographer.take(&window, page, what);
        while (window.depth() > depth)
            window.pop();
    }
    settle(300);
}

void photographPages(Photographer& photographer, shell::AppScope& scope, ui::Navigator& window, shell::HomeShell& home)
{
    shell::AppState& state = scope.appState();
    for (const shell::PageInfo& info : shell::pageRegistry()) {
        if (!info.factory)
            continue;
        const QString page(info.key);
        state.selectPage(page);
        window.resize(700, 800);
        settle();
        photographer.take(&window, page, QStringLiteral("narrow"));
        window.resize(1280, 800);
        settle();
        photographer.take(&window, page, QStringLiteral("wide"));

        QWidget* shown = home.pageArea()->page();
        if (!shown)
            continue;
        if (auto* tabs = shown->findChild<QTabWidget*>()) {
            for (int tab = 1; tab < tabs->count(); ++tab) {
                tabs->setCurrentIndex(tab);
                settle();
                photographer.take(&window, page, QStringLiteral("tab%1").arg(tab + 1));
            }
            tabs->setCurrentIndex(0);
        }
        if (QAbstractButton* add = shownButton(
                shown, [](QAbstractButton* button) { return button->text().contains(QStringLiteral("Add ")); }))
            takeOpened(photographer, window, add, page, QStringLiteral("form"));
        if (QAbstractButton* ledger = shownButton(
                shown, [](QAbstractButton* button) { return button->toolTip() == QStringLiteral("View Ledger"); })) {
            takeOpened(photographer, window, ledger, page, QStringLiteral("ledger"));
        }
    }
}

QCoro::Task<int> run(QString out, QString prefix, QString password)
{
    auto scope = std::make_unique<shell::AppScope>();
    shell::AppState& state = scope->appState();
    while (state.isLoading())
        settle(100);
    auto loggingIn = state.login(kCompany, QStringLiteral("owner"), password);
    const bool loggedIn = co_await loggingIn;
    int result = 0;
    if (!loggedIn) {
        std::fprintf(stderr, "Could not log in to %s: %s\n", qPrintable(kCompany), qPrintable(state.databaseError()));
        result = 1;
    } else {
        Photographer photographer(out, prefix);
        {
            // The first page of every start, once its entrance has played (gone before its update check).
            ui::Navigator splash;
            splash.push(new shell::SplashScreen([] { return new QWidget; }));
            splash.resize(1280, 800);
            splash.show();
            settle(1300);
            photographer.take(&splash, QStringLiteral("splash"), QStringLiteral("wide"));
            splash.resize(420, 800);
            settle(300);
            photographer.take(&splash, QStringLiteral("splash"), QStringLiteral("narrow"));
        }
        // The shell under the application's navigator, as the program shows it: pages push onto it.
        ui::Navigator window;
        ui::setAppNavigator(&window);
        auto* home =
            new shell::HomeShell(*scope, [](const QString&, const QString&) -> QWidget* { return new QWidget; });
        window.push(home);
        window.show();
        photographPages(photographer, *scope, window, *home);
    }
    scope.reset();
    auto closing = data::AppDatabase::instance().closeAndEncryptDatabase();
    co_await closing;
    co_return result;
}

QCoro::Task<void> runAndQuit(QString out, QString prefix, QString password, int* exitCode)
{
    auto running = run(std::move(out), std::move(prefix), std::move(password));
    *exitCode = co_await running;
    QCoreApplication::quit();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    ui::applyTheme(application);
    QCommandLineParser parser;
    parser.addOption(
        {QStringLiteral("shop"), QStringLiteral("The folder generate_shop wrote."), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("out"), QStringLiteral("Where the pictures go."), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("prefix"), QStringLiteral("The pictures' name prefix."), QStringLiteral("text"),
                      QStringLiteral("shop")});
    parser.addOption({QStringLiteral("password"), QStringLiteral("The owner's password."), QStringLiteral("text"),
                      QStringLiteral("larkmend")});
    parser.process(application);
    if (!parser.isSet(QStringLiteral("shop")) || !parser.isSet(QStringLiteral("out"))) {
        std::fprintf(stderr, "usage: take_screenshots --shop DIR --out DIR [--prefix TEXT]\n");
        return 2;
    }
    QDir().mkpath(parser.value(QStringLiteral("out")));
    // The shop's folder stands in for the data drives.
    qputenv("LARKMEND_DRIVE_ROOTS", QDir(parser.value(QStringLiteral("shop"))).absolutePath().toUtf8());

    int exitCode = 1;
    QTimer::singleShot(0, &application, [&parser, &exitCode] {
        runAndQuit(parser.value(QStringLiteral("out")), parser.value(QStringLiteral("prefix")),
                   parser.value(QStringLiteral("password")), &exitCode); // started, not awaited
    });
    application.exec();
    return exitCode;
}
