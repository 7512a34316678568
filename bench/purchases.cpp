// The purchases pages on a shop of 5,000 products and 60,000 purchases: a purchase bill of 100 lines saved
// whole and then replaced by an edit, each with the refresh the open purchases list shows; and the purchases
// list's page (grouping the held purchases by bill, the figures, one page of entries) on a page change and on a
// search.
//
//     bench_purchases [--shop=<folder built by generate_shop>] [benchmark flags]
//
// Without --shop a shop with the full products and purchases and a twentieth of the other rows is built in a
// temporary folder first. Each save leaves one more bill in the shop.

#include "bench_shop_folder.h"
#include "bench_timing.h"
#include "large_shop_generator.h"
#include "shop_bench_program.h"

#include "data/app_database.h"
#include "data/business_data_state.h"
#include "inventory/purchase_rules.h"
#include "inventory/purchases_screen.h"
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
constexpr int kBillLines = 100;

bench::LoggedInShop g_shop;

data::BusinessDataState& business()
{
    return g_shop.scope->businessData();
}

void settle()
{
    QCoreApplication::processEvents();
}

// A bill of 100 lines over products spread through the shop, as the purchase entry's save builds it.
data::PurchaseBill benchBill(int number, std::optional<data::ReplacedPurchaseBill> replaces)
{
    inventory::PurchaseForm form;
    form.supplier = QStringLiteral("Bench Traders");
    form.invoiceNo = QStringLiteral("BENCH-%1").arg(number);
    form.date = QDateTime::currentDateTime();
    form.charges.discount = QStringLiteral("5");
    form.charges.discountIsPercent = true;
    form.charges.shipping = QStringLiteral("250");
    const QList<data::Product>& products = business().allProducts();
    for (int line = 0; line < kBillLines; ++line) {
        const data::Product& product = products.at((line * 47) % products.size());
        form.cart << inventory::PurchaseEntryLine{
            .product = product, .quantity = 1 + line % 3, .unitCost = 100.0 + line, .serial = QString()};
    }
    return inventory::purchaseBill(form, data::CompanyId(g_shop.companyId), std::move(replaces));
}

// A new bill saved, then the same bill saved again as an edit, each until the open list shows it.
void PurchaseBillSave(benchmark::State& state)
{
    inventory::PurchasesScreen list(*g_shop.scope);
    list.resize(1280, 720);
    list.show();
    settle();
    static int saved = 0;
    for (auto _ : state) {
        const int number = ++saved;
        auto start = Clock::now();
        QCoro::waitFor(business().savePurchaseBill(benchBill(number, std::nullopt)));
        settle();
        const double saveMs = millisecondsSince(start);
        const data::ReplacedPurchaseBill old{QStringLiteral("BENCH-%1").arg(number), QStringLiteral("Bench Traders"),
                                             std::nullopt};
        start = Clock::now();
        QCoro::waitFor(business().savePurchaseBill(benchBill(number, old)));
        settle();
        const double editMs = millisecondsSince(start);
        state.SetIterationTime(std::max(saveMs, editMs) / 1000.0);
        state.counters["save_ms"] = saveMs;
        state.counters["edit_ms"] = editMs;
        state.counters["list_entries"] = double(list.entries().found().size());
    }
}

// The list's page after a page change, and after a search (the held purchases grouped again either way).
void PurchasesListPage(benchmark::State& state)
{
    inventory::PurchasesScreen list(*g_shop.scope);
    list.resize(1280, 720);
    list.show();
    settle();
    int page = 0;
    for (auto _ : state) {
        page = (page + 7) % 50;
        auto start = Clock::now();
        list.entries().goToPage(data::CompanyId(g_shop.companyId), page);
        settle();
        const double pageMs = millisecondsSince(start);
        start = Clock::now();
        list.entries().search(data::CompanyId(g_shop.companyId), page % 2 ? QStringLiteral("cable") : QString());
        settle();
        const double searchMs = millisecondsSince(start);
        start = Clock::now();
        const auto grouped =
            inventory::purchaseListEntries(business().allPurchases(), business().allProducts(), QString());
        const double groupMs = millisecondsSince(start);
        benchmark::DoNotOptimize(grouped);
        state.SetIterationTime(pageMs / 1000.0);
        state.counters["group_ms"] = groupMs;
        state.counters["page_ms"] = pageMs;
        state.counters["search_ms"] = searchMs;
        state.counters["purchases"] = double(business().allPurchases().size());
    }
}

bench::ShopSize shopSize()
{
    bench::ShopSize size = bench::ShopSize().scaled(kDefaultScale);
    // The lists these pages read at full size.
    size.products = bench::ShopSize().products;
    size.purchases = bench::ShopSize().purchases;
    return size;
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runShopBenchmarks(argc, argv, shopSize(), 26, g_shop, [] {
        bench::registerTimed("PurchaseBillSave", PurchaseBillSave, 5);
        bench::registerTimed("PurchasesListPage", PurchasesListPage, 10);
    });
}
