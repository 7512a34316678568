// The inventory pages on a shop of 5,000 products: the products page opening (the products with their stock
// read, then the page built and laid out), its filters, a product added and one edited with the refresh the
// page shows, and the expenses page's loads (figures and a page, a page change, a search).
//
//     bench_inventory_screens [--shop=<folder built by generate_shop>] [benchmark flags]
//
// Without --shop a shop with the full 5,000 products, 60,000 purchases and 20,000 expenses and a twentieth of the
// other rows is built in a temporary folder first. Each add leaves one more product in the shop.

#include "bench_shop_folder.h"
#include "bench_timing.h"
#include "large_shop_generator.h"
#include "shop_bench_program.h"

#include "data/app_database.h"
#include "data/business_data_state.h"
#include "data/expenses_state.h"
#include "data/products_state.h"
#include "inventory/product_rules.h"
#include "inventory/products_screen.h"
#include "platform/console.h"
#include "platform/drive_roots.h"
#include "platform/standard_folders.h"
#include "shell/app_scope.h"
#include "shell/app_state.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>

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

void settle()
{
    QCoreApplication::processEvents();
}

// The products with their stock read as the page's reload reads them, then the page built, filled and laid
// out at a desktop size.
void ProductsPageOpen(benchmark::State& state)
{
    for (auto _ : state) {
        auto start = Clock::now();
        QCoro::waitFor(business().products().load(g_shop.companyId));
        const double loadMs = millisecondsSince(start);
        start = Clock::now();
        auto screen = std::make_unique<inventory::ProductsScreen>(*g_shop.scope);
        screen->resize(1280, 720);
        screen->show();
        settle();
        const double buildMs = millisecondsSince(start);
        state.SetIterationTime((loadMs + buildMs) / 1000.0);
        state.counters["products"] = double(business().allProducts().size());
        state.counters["load_ms"] = loadMs;
        state.counters["build_ms"] = buildMs;
    }
}

// A filter change refilters every product and resets the table; a search alone over the held products.
void ProductsFilter(benchmark::State& state)
{
    inventory::ProductsScreen screen(*g_shop.scope);
    screen.resize(1280, 720);
    screen.show();
    settle();
    auto* lowStock = screen.findChild<QCheckBox*>();
    auto* category = screen.findChildren<QComboBox*>().first();
    bool on = false;
    for (auto _ : state) {
        on = !on;
        auto start = Clock::now();
        lowStock->setChecked(on);
        category->setCurrentIndex(on && category->count() > 1 ? 1 : 0);
        settle();
        const double switchMs = millisecondsSince(start) / 2.0;
        start = Clock::now();
        const auto found = inventory::filterProducts(business().allProducts(),
                                                     {.search = on ? QStringLiteral("cable") : QStringLiteral("a")});
        const double searchMs = millisecondsSince(start);
        benchmark::DoNotOptimize(found);
        state.SetIterationTime(switchMs / 1000.0);
        state.counters["filter_change_ms"] = switchMs;
        state.counters["search_ms"] = searchMs;
    }
}

// A product saved with an opening stock, and an edit of it, each until the open page shows the result.
void ProductWriteRefresh(benchmark::State& state)
{
    inventory::ProductsScreen screen(*g_shop.scope);
    screen.resize(1280, 720);
    screen.show();
    settle();
    int saved = 0;
    for (auto _ : state) {
        data::Product product;
        product.companyId = g_shop.companyId;
        product.name = QStringLiteral("Bench part %1").arg(++saved);
        product.hsnCode = QStringLiteral("8473");
        product.price = 120.0;
        auto start = Clock::now();
        const qint64 id = QCoro::waitFor(business().addProduct(product, 5));
        settle();
        const double addMs = millisecondsSince(start);
        product.id = id;
        product.price = 125.0;
        start = Clock::now();
        QCoro::waitFor(business().updateProduct(product, 3));
        settle();
        const double editMs = millisecondsSince(start);
        state.SetIterationTime(std::max(addMs, editMs) / 1000.0);
        state.counters["add_ms"] = addMs;
        state.counters["edit_ms"] = editMs;
    }
}

// The expenses page: the first load (categories, figures, page), a move to another page, a search.
void ExpensesPage(benchmark::State& state)
{
    for (auto _ : state) {
        data::ExpensesState expenses;
        auto start = Clock::now();
        QCoro::waitFor(expenses.load(g_shop.companyId));
        QCoro::waitFor(expenses.pagedExpenses().fetch(g_shop.companyId, true));
        const double loadMs = millisecondsSince(start);
        start = Clock::now();
        QCoro::waitFor(expenses.pagedExpenses().goToPage(g_shop.companyId, 1));
        const double pageMs = millisecondsSince(start);
        start = Clock::now();
        QCoro::waitFor(expenses.search(g_shop.companyId, QStringLiteral("rent")));
        const double searchMs = millisecondsSince(start);
        state.SetIterationTime(loadMs / 1000.0);
        state.counters["expenses"] = double(expenses.summary().count);
        state.counters["load_ms"] = loadMs;
        state.counters["page_ms"] = pageMs;
        state.counters["search_ms"] = searchMs;
    }
}

bench::ShopSize shopSize()
{
    bench::ShopSize size = bench::ShopSize().scaled(kDefaultScale);
    // The lists these pages read at full size.
    size.products = bench::ShopSize().products;
    size.purchases = bench::ShopSize().purchases;
    size.expenses = bench::ShopSize().expenses;
    return size;
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runShopBenchmarks(argc, argv, shopSize(), 26, g_shop, [] {
        bench::registerTimed("ProductsPageOpen", ProductsPageOpen, 3);
        bench::registerTimed("ProductsFilter", ProductsFilter, 6);
        bench::registerTimed("ProductWriteRefresh", ProductWriteRefresh, 3);
        bench::registerTimed("ExpensesPage", ExpensesPage, 3);
    });
}
