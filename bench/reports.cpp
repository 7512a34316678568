// The reports on a large shop: the reports section opened on its hub, as the shell builds it for "reports".
//
//     bench_reports [--shop=<folder built by generate_shop>] [benchmark flags]
//
// Without --shop a shop of a twentieth of the full size is built in a temporary folder first.

#include "bench_timing.h"
#include "large_shop_generator.h"
#include "shop_bench_program.h"

#include "reports/reports_section.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

using namespace larkmend;
using Clock = std::chrono::steady_clock;
using bench::millisecondsSince;

namespace {

constexpr double kDefaultScale = 0.05;

bench::LoggedInShop g_shop;

// The section built and its hub drawn at the size the program opens in (its clients' load runs after).
void HubOpens(benchmark::State& state)
{
    for (auto _ : state) {
        const auto start = Clock::now();
        auto section = std::make_unique<reports::ReportsSection>(*g_shop.scope);
        section->resize(1200, 680);
        section->show();
        section->repaint();
        state.SetIterationTime(millisecondsSince(start) / 1000.0);
        QApplication::processEvents();
    }
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runShopBenchmarks(argc, argv, bench::ShopSize().scaled(kDefaultScale), 40, g_shop,
                                    [] { bench::registerTimed("HubOpens", HubOpens, 20); });
}
