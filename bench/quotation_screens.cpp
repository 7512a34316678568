// The quotation list on a shop of 10,000 quotations and its clients: the first page with its count, a search
// from the first page, the summary cards' one query, and the list page opening until its first page and cards
// are shown.
//
//     bench_quotation_screens [--shop=<folder built by generate_shop>] [benchmark flags]
//
// Without --shop a shop with the full 10,000 quotations and clients and a twentieth of the other rows is built in
// a temporary folder first.

#include "bench_shop_folder.h"
#include "bench_timing.h"
#include "large_shop_generator.h"
#include "shop_bench_program.h"

#include "billing/quotation_list_screen.h"
#include "data/app_database.h"
#include "data/business_data_state.h"
#include "data/clients_state.h"
#include "data/quotations_state.h"
#include "shell/app_scope.h"
#include "shell/app_state.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>

using namespace larkmend;
using Clock = std::chrono::steady_clock;
using bench::millisecondsSince;

namespace {

constexpr double kDefaultScale = 0.05;

bench::LoggedInShop g_shop;

data::BusinessDataState& business()
{
    return g_shop.scope->businessData();
}

// The first page of the list with its total, as the list's reload reads it; then a search from the first page.
void QuotationsFirstPage(benchmark::State& state)
{
    for (auto _ : state) {
        auto start = Clock::now();
        QCoro::waitFor(business().quotations().pagedQuotations().fetch(g_shop.companyId, true));
        const double pageMs = millisecondsSince(start);
        start = Clock::now();
        QCoro::waitFor(business().quotations().pagedQuotations().search(g_shop.companyId, QStringLiteral("QTN-12")));
        const double searchMs = millisecondsSince(start);
        QCoro::waitFor(business().quotations().pagedQuotations().search(g_shop.companyId, QString()));
        state.SetIterationTime(pageMs / 1000.0);
        state.counters["quotations"] = double(business().quotationPage().totalCount);
        state.counters["page_ms"] = pageMs;
        state.counters["search_ms"] = searchMs;
    }
}

// The summary cards' figures: one query over every quotation the search finds.
void QuotationsSummary(benchmark::State& state)
{
    for (auto _ : state) {
        auto start = Clock::now();
        const data::QuotationSummary all =
            QCoro::waitFor(business().quotations().summarize(g_shop.companyId, QString()));
        const double allMs = millisecondsSince(start);
        start = Clock::now();
        const data::QuotationSummary searched =
            QCoro::waitFor(business().quotations().summarize(g_shop.companyId, QStringLiteral("a")));
        const double searchMs = millisecondsSince(start);
        state.SetIterationTime(allMs / 1000.0);
        state.counters["count"] = double(all.count);
        state.counters["searched"] = double(searched.count);
        state.counters["all_ms"] = allMs;
        state.counters["search_ms"] = searchMs;
    }
}

// The page built and shown at a desktop size with its first page, then until its cards have their figures.
void QuotationListOpen(benchmark::State& state)
{
    for (auto _ : state) {
        const auto start = Clock::now();
        auto screen = std::make_unique<billing::QuotationListScreen>(*g_shop.scope);
        screen->resize(1280, 720);
        screen->show();
        QCoreApplication::processEvents();
        const double shownMs = millisecondsSince(start);
        bench::runEventsUntil([&screen] { return screen->summary().count != 0; });
        const double cardsMs = millisecondsSince(start);
        // The start-up also reloads every client of the company; the page is up once it has ended.
        bench::waitForLoads(g_shop.scope->clients());
        state.SetIterationTime(shownMs / 1000.0);
        state.counters["cards_count"] = double(screen->summary().count);
        state.counters["shown_ms"] = shownMs;
        state.counters["cards_ms"] = cardsMs;
        state.counters["clients_loaded_ms"] = millisecondsSince(start);
    }
}

bench::ShopSize shopSize()
{
    bench::ShopSize size = bench::ShopSize().scaled(kDefaultScale);
    size.quotations = bench::ShopSize().quotations;
    size.clients = bench::ShopSize().clients;
    return size;
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runShopBenchmarks(argc, argv, shopSize(), 26, g_shop, [] {
        QCoro::waitFor(g_shop.scope->clients().fetchAllClients(g_shop.companyId));
        bench::registerTimed("QuotationsFirstPage", QuotationsFirstPage, 10);
        bench::registerTimed("QuotationsSummary", QuotationsSummary, 10);
        bench::registerTimed("QuotationListOpen", QuotationListOpen, 3);
    });
}
