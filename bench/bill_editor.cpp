// The bill editor on a shop of 20,000 clients and 100,000 repair jobs: its opening (the page built and shown,
// then its start-up reading every client and the job lists once) with the time until the number and the tax
// show and the longest the UI thread kept a 2 ms timer waiting (the freeze a user feels), and a typed change of the
// discount redrawn with its totals, and a long bill: the 200th line added and the page redrawn (aim: under 16 ms, one
// frame).
//
//     bench_bill_editor [--shop=<folder built by generate_shop>] [benchmark flags]
//
// Without --shop a shop with the full clients and repair jobs and a twentieth of the other rows is built in a
// temporary folder first.

#include "bench_shop_folder.h"
#include "bench_timing.h"
#include "large_shop_generator.h"
#include "ui_freeze_probe.h"

#include "billing/bill_editor_screen.h"
#include "billing/bill_editor_state.h"
#include "data/app_database.h"
#include "data/business_data_state.h"
#include "data/clients_state.h"
#include "data/inward_entries_state.h"
#include "shell/app_scope.h"
#include "shell/app_state.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

using namespace larkmend;
using Clock = std::chrono::steady_clock;
using bench::millisecondsSince;

namespace {

constexpr double kDefaultScale = 0.05;

shell::AppScope* g_scope = nullptr;

void BillEditorOpen(benchmark::State& state)
{
    for (auto _ : state) {
        auto start = Clock::now();
        bench::UiFreezeProbe freeze;
        auto screen = std::make_unique<billing::BillEditorScreen>(*g_scope);
        screen->resize(1280, 800);
        bool started = false;
        QObject::connect(screen.get(), &billing::BillEditorScreen::started, [&started] { started = true; });
        double numberMs = 0.0;
        billing::BillEditorState& bill = screen->state();
        QObject::connect(&bill, &billing::BillEditorState::changed, [&bill, &numberMs, start] {
            if (numberMs == 0.0 && !bill.invoiceNumberText().isEmpty())
                numberMs = millisecondsSince(start);
        });
        screen->show();
        const double shownMs = millisecondsSince(start);
        bench::runEventsUntil([&started] { return started; });
        const double openMs = millisecondsSince(start);
        state.SetIterationTime(openMs / 1000.0);
        state.counters["shown_ms"] = shownMs;
        state.counters["number_and_tax_ms"] = numberMs;
        state.counters["longest_freeze_ms"] = freeze.longestGapMs();
        state.counters["jobs"] = double(g_scope->inwardEntries().page().totalCount);
        state.counters["offered_jobs"] = double(screen->state().offeredJobs().size());
    }
}

// Shows the page at the benchmarks' size and waits until it has started.
void showStarted(billing::BillEditorScreen& screen)
{
    screen.resize(1280, 800);
    bool started = false;
    QObject::connect(&screen, &billing::BillEditorScreen::started, [&started] { started = true; });
    screen.show();
    bench::runEventsUntil([&started] { return started; });
}

void BillEditorTyping(benchmark::State& state)
{
    billing::BillEditorScreen screen(*g_scope);
    showStarted(screen);
    int typed = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        screen.state().setDiscountText(QString::number(++typed % 50));
        QCoreApplication::processEvents();
        state.SetIterationTime(millisecondsSince(start) / 1000.0);
    }
}

// A line of its own: a product without id is never limited by stock and merges with no other line.
billing::InvoiceEditorLine benchLine(int number)
{
    data::Product product;
    product.name = QStringLiteral("Bench part %1").arg(number);
    product.price = 100.0 + number;
    return {.product = product, .quantity = 1, .unitPrice = product.price};
}

void BillEditorTwoHundredthLine(benchmark::State& state)
{
    billing::BillEditorScreen screen(*g_scope);
    showStarted(screen);
    billing::BillEditorState& bill = screen.state();
    for (int number = 1; number < 200; ++number)
        bill.addLine(benchLine(number));
    QCoreApplication::processEvents();
    screen.repaint();
    for (auto _ : state) {
        const auto start = Clock::now();
        bill.addLine(benchLine(200));
        QCoreApplication::processEvents();
        screen.repaint();
        state.SetIterationTime(millisecondsSince(start) / 1000.0);
        bill.removeBillLine(bill.lines().size() - 1);
        QCoreApplication::processEvents();
    }
    state.counters["lines"] = double(bill.lines().size() + 1);
}

QCoro::Task<void> buildShop()
{
    bench::ShopSize size = bench::ShopSize().scaled(kDefaultScale);
    // The lists the editor reads at full size.
    size.clients = bench::ShopSize().clients;
    size.repairJobs = bench::ShopSize().repairJobs;
    auto generating = bench::generateScratchShop(size, 26);
    co_await generating;
}

} // namespace

int main(int argc, char** argv)
{
    bench::prepareScreensProgram();
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir scratch;
    const bench::ShopFolder shop = bench::prepareShopFolder(argc, argv, scratch);
    if (shop.build)
        QCoro::waitFor(buildShop());

    auto scope = std::make_unique<shell::AppScope>();
    g_scope = scope.get();
    if (!bench::logInToShop(*scope, shop.path))
        return 1;
    // The holders load their company as the shell has them do before any page opens.
    bench::waitForLoads(scope->businessData(), scope->clients(), scope->inwardEntries());

    bench::registerTimed("BillEditorOpen", BillEditorOpen, 3);
    bench::registerTimed("BillEditorTyping", BillEditorTyping, 20);
    bench::registerTimed("BillEditorTwoHundredthLine", BillEditorTwoHundredthLine, 20);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    g_scope = nullptr;
    scope.reset();
    QCoro::waitFor(data::AppDatabase::instance().closeAndEncryptDatabase());
    return 0;
}
