// What a user waits for on a shop, measured on the real screens as the program shows them (offscreen): the owner
// logs in and the dashboard fills, the jobs list and the invoices list open from the menu, "Create New Bill" opens
// the bill editor, the session switches to the other company and back, and the user then leaves the program alone
// for a while (what it builds in idle time shows in its memory). Each step prints the time until its first
// rows or filled fields show, the time until everything it started has loaded, the longest the UI thread left a
// 2 ms timer waiting (the freeze a user feels) and the resident memory after it.
//
//     bench_user_paths [--shop=<folder built by generate_shop>]
//
// Without --shop a small shop is built in a temporary folder first.

#include "bench_shop_folder.h"
#include "bench_timing.h"
#include "large_shop_generator.h"
#include "process_memory.h"
#include "ui_freeze_probe.h"

#include "billing/bill_editor_screen.h"
#include "billing/bill_editor_state.h"
#include "data/app_database.h"
#include "data/business_data_state.h"
#include "data/clients_state.h"
#include "data/expenses_state.h"
#include "data/inward_entries_state.h"
#include "data/payments_state.h"
#include "data/vendors_state.h"
#include "shell/app_scope.h"
#include "shell/app_state.h"
#include "shell/dashboard_screen.h"
#include "shell/home_gate.h"
#include "shell/home_shell.h"
#include "shell/login_screen.h"
#include "shell/navigation_state.h"
#include "shell/page_area.h"
#include "shell/page_registry.h"
#include "shell/session_state.h"
#include "ui/navigator.h"
#include "ui/record_list_view.h"
#include "ui/theme.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace larkmend;
using Clock = std::chrono::steady_clock;
using bench::millisecondsSince;

namespace {

constexpr double kScratchScale = 0.02;
constexpr quint32 kScratchSeed = 39;
constexpr int kStepTimeoutMs = 120'000;
// How long the user leaves the program alone at the end, for the work it does in idle time to end.
constexpr double kIdleMs = 10'000.0;

// One line of the table; a time of none is a figure the step does not have.
struct StepFigures {
    const char* name = "";
    std::optional<double> firstMs;
    std::optional<double> allMs;
    std::optional<double> loginReturnedMs;
    double longestFreezeMs = 0.0;
    bench::ResidentMemory memory;
};

// What a step waits for, asked after each turn of the event loop.
struct StepGoals {
    std::function<bool()> firstShown;
    std::function<bool()> allLoaded;
};

void printHeader()
{
    std::printf("%-36s %10s %10s %10s %12s %10s %10s\n", "step", "first_ms", "all_ms", "login_ms", "freeze_ms",
                "VmHWM_MiB", "VmRSS_MiB");
    std::fflush(stdout);
}

void printStep(const StepFigures& step)
{
    const auto cell = [](const std::optional<double>& ms) {
        return ms ? QByteArray::number(*ms, 'f', 1) : QByteArrayLiteral("-");
    };
    std::printf("%-36s %10s %10s %10s %12.1f %10.0f %10.0f\n", step.name, cell(step.firstMs).constData(),
                cell(step.allMs).constData(), cell(step.loginReturnedMs).constData(), step.longestFreezeMs,
                step.memory.peakMib, step.memory.currentMib);
    std::fflush(stdout);
}

class UserPaths {
public:
    UserPaths(shell::AppScope& scope, ui::Navigator& window)
        : m_scope(scope)
        , m_window(window)
    {
    }

    // Each step's line is printed as it ends.
    bool run();

private:
    // Starts `act`, then runs the event loop until the step's goals are met (or its time is up).
    bool measure(StepFigures& figures, const std::function<void()>& act, const StepGoals& goals);

    bool logIn(const char* stepName, const char* company);
    bool openPage(const char* stepName, QLatin1String pageKey);
    bool openNewBill();
    bool stayIdle();

    template<typename Screen>
    Screen* shown() const
    {
        return m_window.findChild<Screen*>();
    }
    bool dashboardFilled() const;
    bool pageRowsShown() const;
    bool holdersIdle() const;

    shell::AppScope& m_scope;
    ui::Navigator& m_window;
    bench::UiFreezeProbe m_probe;
    std::optional<bool> m_loggedIn;
    Clock::time_point m_stepStart;
    std::optional<double> m_loginReturnedMs;
    QPointer<QWidget> m_pageBefore;
};

// One turn of the program's event loop: the events, then the deletions they asked for (which events processed
// from here would leave waiting, so pages replaced would pile up).
void turnEventLoop()
{
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Logs in as the login page does, noting when login() returns and whether it let the user in.
QCoro::Task<void> logInNoting(shell::SessionState* session, QString company, std::optional<bool>* loggedIn,
                              std::optional<double>* returnedMs, Clock::time_point start)
{
    auto loggingIn =
        session->login(company, QLatin1String(bench::kOwnerUsername), QLatin1String(bench::kOwnerPassword));
    const bool accepted = co_await loggingIn;
    *returnedMs = millisecondsSince(start);
    *loggedIn = accepted;
}

bool UserPaths::measure(StepFigures& figures, const std::function<void()>& act, const StepGoals& goals)
{
    m_stepStart = Clock::now();
    m_probe.restart();
    act();
    bool done = false;
    while (!done && millisecondsSince(m_stepStart) < kStepTimeoutMs) {
        if (!figures.firstMs && goals.firstShown())
            figures.firstMs = millisecondsSince(m_stepStart);
        done = figures.firstMs && goals.allLoaded();
        if (done)
            figures.allMs = millisecondsSince(m_stepStart);
        else
            turnEventLoop();
    }
    figures.longestFreezeMs = m_probe.longestGapMs();
    figures.memory = bench::residentMemory();
    if (!done)
        std::fprintf(stderr, "%s: not done after %d ms\n", figures.name, kStepTimeoutMs);
    return done;
}

bool UserPaths::dashboardFilled() const
{
    const auto* area = shown<shell::PageArea>();
    const auto* dashboard = area ? qobject_cast<const shell::DashboardScreen*>(area->page()) : nullptr;
    return dashboard && static_cast<const QWidget*>(dashboard) != m_pageBefore.data() && !dashboard->isLoading();
}

bool UserPaths::pageRowsShown() const
{
    const auto* area = shown<shell::PageArea>();
    QWidget* page = area ? area->page() : nullptr;
    if (!page || page == m_pageBefore)
        return false;
    const auto* list = page->findChild<ui::RecordListView*>();
    return list && !list->showsLoading() && list->table()->model()->rowCount() > 0;
}

// No holder that the screens have looked up so far is reading (none is looked up here, so none starts for the
// driver's sake).
bool UserPaths::holdersIdle() const
{
    const auto idle = [this]<typename Holder>(Holder*) {
        const QList<Holder*> holders = m_scope.findChildren<Holder*>(Qt::FindDirectChildrenOnly);
        return std::none_of(holders.cbegin(), holders.cend(), [](const Holder* h) { return h->isLoading(); });
    };
    return idle(static_cast<data::BusinessDataState*>(nullptr)) && idle(static_cast<data::ClientsState*>(nullptr)) &&
           idle(static_cast<data::ExpensesState*>(nullptr)) && idle(static_cast<data::InwardEntriesState*>(nullptr)) &&
           idle(static_cast<data::PaymentsState*>(nullptr)) && idle(static_cast<data::VendorsState*>(nullptr));
}

bool UserPaths::logIn(const char* stepName, const char* company)
{
    const auto* area = shown<shell::PageArea>();
    m_pageBefore = area ? area->page() : nullptr;
    m_loggedIn.reset();
    m_loginReturnedMs.reset();
    StepFigures figures{.name = stepName};
    const bool done =
        measure(figures,
                [this, company] {
                    logInNoting(&m_scope.session(), QLatin1String(company), &m_loggedIn, &m_loginReturnedMs,
                                m_stepStart); // started, awaited through the flags
                },
                {.firstShown = [this] { return dashboardFilled(); },
                 .allLoaded = [this] { return m_loggedIn.has_value() && holdersIdle(); }});
    figures.loginReturnedMs = m_loginReturnedMs;
    printStep(figures);
    if (m_loggedIn == false)
        std::fprintf(stderr, "%s: the owner of %s could not log in\n", stepName, company);
    return done && m_loggedIn == true;
}

bool UserPaths::openPage(const char* stepName, QLatin1String pageKey)
{
    m_pageBefore = shown<shell::PageArea>()->page();
    StepFigures figures{.name = stepName};
    const bool done =
        measure(figures, [this, pageKey] { m_scope.navigation().selectPage(pageKey); },
                {.firstShown = [this] { return pageRowsShown(); }, .allLoaded = [this] { return holdersIdle(); }});
    printStep(figures);
    return done;
}

bool UserPaths::openNewBill()
{
    QPushButton* create = nullptr;
    for (QPushButton* button : shown<shell::PageArea>()->page()->findChildren<QPushButton*>()) {
        if (button->text() == QLatin1String("Create New Bill"))
            create = button;
    }
    if (!create) {
        std::fprintf(stderr, "No \"Create New Bill\" on the invoices page\n");
        return false;
    }
    StepFigures figures{.name = "\"Create New Bill\" number and tax"};
    const bool done = measure(figures, [create] { create->click(); },
                              {.firstShown =
                                   [this] {
                                       const auto* editor = shown<billing::BillEditorScreen>();
                                       return editor && !editor->state().invoiceNumberText().isEmpty();
                                   },
                               .allLoaded =
                                   [this] {
                                       const auto* editor = shown<billing::BillEditorScreen>();
                                       return editor && editor->state().isStarted() && holdersIdle();
                                   }});
    printStep(figures);
    // Back to the invoices, as the editor's back button does.
    if (auto* editor = shown<billing::BillEditorScreen>())
        ui::Navigator::of(editor)->pop();
    turnEventLoop();
    return done;
}

bool UserPaths::stayIdle()
{
    StepFigures figures{.name = "left alone 10 s (idle-time work)"};
    const bool done = measure(
        figures, [] {},
        {.firstShown = [this] { return millisecondsSince(m_stepStart) >= kIdleMs; }, .allLoaded = [] { return true; }});
    // The step's times are the wait itself; its figures are the memory and the freezes.
    figures.firstMs.reset();
    figures.allMs.reset();
    printStep(figures);
    return done;
}

bool UserPaths::run()
{
    return logIn("log in -> dashboard", bench::kLargeShopName) && openPage("jobs list", shell::page::inwards) &&
           openPage("invoices list", shell::page::billing) && openNewBill() &&
           logIn("switch company (small shop)", bench::kSmallShopName) &&
           openPage("invoices list (small shop)", shell::page::billing) &&
           logIn("switch company (back to large)", bench::kLargeShopName) && stayIdle();
}

} // namespace

int main(int argc, char** argv)
{
    bench::prepareScreensProgram();
    QApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);
    // As the program's start: one locale and the theme.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ui::applyTheme(application);
    QTemporaryDir scratch;
    const bench::ShopFolder shop = bench::prepareShopFolder(argc, argv, scratch);
    if (shop.build)
        QCoro::waitFor(bench::generateScratchShop(bench::ShopSize().scaled(kScratchScale), kScratchSeed));

    int exitCode = 1;
    {
        auto scope = std::make_unique<shell::AppScope>();
        bench::runEventsUntil([&scope] { return !scope->appState().isLoading(); });
        // The login page and, once a company is current, the shell, as the program's home gate shows them; the
        // "Terms" page is never opened here.
        ui::Navigator window;
        ui::setAppNavigator(&window);
        auto* gate = new shell::HomeGate(
            *scope, [](shell::AppScope& loginScope) -> QWidget* { return new shell::LoginScreen(loginScope); },
            [](shell::AppScope& shellScope) -> QWidget* {
                return new shell::HomeShell(shellScope, [](const QString&, const QString&) { return new QWidget; });
            });
        window.push(gate);
        window.resize(1200, 680);
        window.show();
        bench::runEventsUntil([gate] { return gate->face() == shell::HomeGate::Face::Login; });

        UserPaths paths(*scope, window);
        printHeader();
        const bool completed = paths.run();
        exitCode = completed ? 0 : 1;
    }
    QCoro::waitFor(data::AppDatabase::instance().closeAndEncryptDatabase());
    return exitCode;
}
