// Takes a picture of every page that has a screen, on a shop database in a folder (generate_shop's output):
//
//     take_screenshots --shop /tmp/shop --out screenshots --prefix large
//
// Logs in to the generated shop's larger company as its owner and shows each page in the navigation shell, wide
// (1280 x 800) and narrow (700 x 800), then each tab of a page and the dialog behind its "Add ..." button, the
// first client's ledger, the first payment's breakup, and the bill editor with a job and a few lines. Pictures are
// written as <out>/<prefix>-<page>-<what>.png. The shop is left encrypted.

#include "billing/bill_editor_screen.h"
#include "billing/bill_editor_state.h"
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

#include <algorithm>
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

// Makes the window that wide. A window is never narrower than its content's minimum, which shrinks only as the
// pages take their narrow layouts, so the width is asked for again while that brings it closer.
void resizeWindow(ui::Navigator& window, int width)
{
    for (int last = -1; window.width() != width && window.width() != last;) {
        last = window.width();
        window.resize(width, 800);
        settle(300);
    }
    settle();
}

// Waits (15 s at most) while a list of the page shows its loading circle, so that the picture shows its rows.
void awaitLists(const QWidget* page)
{
    const auto loading = [page] {
        const QList<QWidget*> circles = page->findChildren<QWidget*>(QStringLiteral("listLoading"));
        return std::any_of(circles.cbegin(), circles.cend(), [](const QWidget* each) { return each->isVisible(); });
    };
    QElapsedTimer timer;
    timer.start();
    while (loading() && timer.elapsed() < 15000)
        settle(100);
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
        // A pushed editor with tabs: each further tab too.
        if (auto* tabs = window.currentPage()->findChild<QTabWidget*>()) {
            for (int tab = 1; tab < tabs->count(); ++tab) {
                tabs->setCurrentIndex(tab);
                settle();
                photographer.take(&window, page, what + QStringLiteral("-tab%1").arg(tab + 1));
            }
        }
        while (window.depth() > depth)
            window.pop();
    }
    settle(300);
}

// Opens the editor the button pushes and takes it wide and narrow.
void takeEditor(Photographer& photographer, ui::Navigator& window, QAbstractButton* button, const QString& page)
{
    const int depth = window.depth();
    button->click();
    settle();
    photographer.take(&window, page, QStringLiteral("editor-wide"));
    window.resize(700, 800);
    settle(300);
    photographer.take(&window, page, QStringLiteral("editor-narrow"));
    window.resize(1280, 800);
    while (window.depth() > depth)
        window.pop();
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
        resizeWindow(window, 700);
        QWidget* shown = home.pageArea()->page();
        if (shown)
            awaitLists(shown);
        photographer.take(&window, page, QStringLiteral("narrow"));
        resizeWindow(window, 1280);
        photographer.take(&window, page, QStringLiteral("wide"));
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
        // The return pages open their form to record a return and to edit the first one listed.
        for (const QString& name : {QStringLiteral("newReturn"), QStringLiteral("editReturn")})
            if (QAbstractButton* open =
                    shownButton(shown, [&name](QAbstractButton* button) { return button->objectName() == name; }))
                takeOpened(photographer, window, open, page, name);
        if (QAbstractButton* create = shownButton(
                shown, [](QAbstractButton* button) { return button->text().startsWith(QStringLiteral("Create ")); }))
            takeEditor(photographer, window, create, page);
        if (QAbstractButton* ledger = shownButton(
                shown, [](QAbstractButton* button) { return button->toolTip() == QStringLiteral("View Ledger"); })) {
            takeOpened(photographer, window, ledger, page, QStringLiteral("ledger"));
        }
        if (QAbstractButton* breakup = shownButton(
                shown, [](QAbstractButton* button) { return button->toolTip() == QStringLiteral("View Breakup"); }))
            takeOpened(photographer, window, breakup, page, QStringLiteral("breakup"));
        if (QAbstractButton* newJob =
                shownButton(shown, [](QAbstractButton* button) { return button->text() == QStringLiteral("New Job"); }))
            takeOpened(photographer, window, newJob, page, QStringLiteral("new-job"));
        if (QAbstractButton* manage = shownButton(
                shown, [](QAbstractButton* button) { return button->toolTip() == QStringLiteral("Manage Job"); }))
            takeOpened(photographer, window, manage, page, QStringLiteral("manage-job"));
        // The purchase entry, narrow and wide.
        if (QAbstractButton* record = shownButton(shown, [](QAbstractButton* button) {
                return button->text() == QStringLiteral("Record New Purchase");
            })) {
            window.resize(700, 800);
            takeOpened(photographer, window, record, page, QStringLiteral("entry-narrow"));
            window.resize(1280, 800);
            takeOpened(photographer, window, record, page, QStringLiteral("entry-wide"));
        }
    }
}

// The bill editor, which the bill list opens: a new bill with the first offered job and two products.
void photographBillEditor(Photographer& photographer, shell::AppScope& scope, ui::Navigator& window)
{
    billing::BillEditorScreen* editor = billing::openBillEditor(&window, scope);
    settle(4000);
    billing::BillEditorState& bill = editor->state();
    if (const QList<data::InwardEntry> jobs = bill.offeredJobs(); !jobs.isEmpty())
        bill.linkInwardJob(jobs.first());
    for (const data::Product& product : bill.allProducts()) {
        if (bill.lines().size() >= 3)
            break;
        bill.addLine({.product = product, .quantity = 1, .unitPrice = product.price}); // refused without stock
    }
    for (const auto& [width, what] : {std::pair{1280, "wide"}, {700, "narrow"}}) {
        window.resize(width, 800);
        settle();
        photographer.take(&window, QStringLiteral("bill_editor"), QLatin1String(what));
    }
    window.pop();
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
        photographBillEditor(photographer, *scope, window);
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
    // The program ends when its pictures are taken and the shop is closed, not when its last window goes.
    application.setQuitOnLastWindowClosed(false);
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
