// The state holders on a large shop: the page load of each paged list, with and without a search text, against
// the same count and page statements on the bare C API on the same file, in the same run (the searched bills,
// payments and repair jobs read through the search index, the bare side through LIKE); the first search of each of
// these three lists with no index yet, the build of its index alone, the search through it, and its memory; the
// full reload of the business data (a company switch); one bill saved with its refresh; the stock of every product
// at once against one product at a time.
//
//     bench_state_holders [--shop=<folder built by generate_shop>] [benchmark flags]
//
// Without --shop a shop of a twentieth of the full size is built in a temporary folder first. Each bill save
// adds two bills to the shop.

#include "bare_rows.h"
#include "bench_shop_folder.h"
#include "bench_timing.h"
#include "large_shop_generator.h"
#include "process_memory.h"

#include "data/app_database.h"
#include "data/bills_state.h"
#include "data/business_data_state.h"
#include "data/business_repository.h"
#include "data/client_repository.h"
#include "data/company_repository.h"
#include "data/inward_entry_repository.h"
#include "data/payment_repository.h"
#include "data/quotations_state.h"
#include "data/returns_state.h"
#include "data/vendor_repository.h"
#include "platform/console.h"
#include "platform/drive_roots.h"
#include "platform/standard_folders.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

using namespace larkmend;
using Clock = std::chrono::steady_clock;
using bench::millisecondsSince;

namespace {

constexpr int kCallsPerSide = 20;
constexpr double kDefaultScale = 0.05;
constexpr int kStockSample = 20;
// A surname that about one party in twenty bears, and its LIKE argument.
const QString kSearch = QStringLiteral("Sharma");
const std::string kSearchPattern = "%Sharma%";

// --- the bare C API, read-only on the same file ------------------------------------------------------------

// One statement a list's repository runs for the first page, with what it binds.
enum class Bind { Company, Pattern, Zero, PageSize };
struct BareStatement {
    const char* sql;
    std::vector<Bind> binds;
};
// The count, then the page; without and with the search text.
struct BareStatements {
    BareStatement count;
    BareStatement page;
    BareStatement searchCount;
    BareStatement searchPage;
};

struct Shop {
    qint64 companyId = 0;
    sqlite3* bare = nullptr;
    data::BusinessDataState* state = nullptr;
};
Shop g_shop;

void bareRun(const BareStatement& statement)
{
    std::vector<BareArg> args;
    for (Bind bind : statement.binds) {
        switch (bind) {
        case Bind::Company:
            args.emplace_back(sqlite3_int64(g_shop.companyId));
            break;
        case Bind::Pattern:
            args.emplace_back(kSearchPattern);
            break;
        case Bind::Zero:
            args.emplace_back(sqlite3_int64(0));
            break;
        case Bind::PageSize:
            args.emplace_back(sqlite3_int64(10));
            break;
        }
    }
    bareQuery(g_shop.bare, statement.sql, args);
}

void bareFirstPage(const BareStatements& statements, bool search)
{
    bareRun(search ? statements.searchCount : statements.count);
    bareRun(search ? statements.searchPage : statements.page);
}

// --- the lists --------------------------------------------------------------------------------------------

// Lists whose holders are still to come are loaded as their holders will load them: count, then page.
QCoro::Task<void> clientsPage(qint64 companyId, QString search)
{
    const data::ClientRepository repository;
    auto counting = repository.countClients(companyId, search);
    co_await counting;
    auto listing = repository.listClients(companyId, 10, 0, search);
    co_await listing;
}

QCoro::Task<void> vendorsPage(qint64 companyId, QString search)
{
    const data::VendorRepository repository;
    auto counting = repository.countVendors(companyId, search);
    co_await counting;
    auto listing = repository.listVendors(companyId, 0, search);
    co_await listing;
}

QCoro::Task<void> paymentsPage(qint64 companyId, QString search)
{
    const data::PaymentRepository repository;
    auto counting = repository.countPayments(companyId, search);
    co_await counting;
    auto listing = repository.listPaymentsPage(companyId, 0, search);
    co_await listing;
}

QCoro::Task<void> repairJobsPage(qint64 companyId, QString search)
{
    const data::InwardEntryRepository repository;
    auto counting = repository.countInwardEntries(companyId, search);
    co_await counting;
    auto listing = repository.listInwardEntriesPage(companyId, 0, search);
    co_await listing;
}

struct PagedListBench {
    const char* name;
    std::function<QCoro::Task<void>(QString search)> load;
    BareStatements bare;
};

const std::vector<PagedListBench>& pagedLists()
{
    using enum Bind;
    const std::vector<Bind> company{Company};
    static const std::vector<PagedListBench> lists{
        {"invoices",
         [](QString search) {
             return g_shop.state->bills().pagedInvoices().search(g_shop.companyId, std::move(search));
         },
         {{"SELECT COUNT(*) FROM invoices WHERE company_id = ? AND is_deleted = 0 AND is_draft = 0", company},
          {"SELECT * FROM invoices WHERE company_id = ? AND is_deleted = 0 AND is_draft = 0 ORDER BY date DESC "
           "LIMIT 10 OFFSET 0",
           company},
          {"SELECT COUNT(*) FROM invoices i LEFT JOIN clients c ON i.client_id = c.id WHERE i.company_id = ? AND "
           "i.is_deleted = 0 AND i.is_draft = 0 AND (i.invoice_number LIKE ? OR c.name LIKE ? OR i.job_id LIKE ?)",
           {Company, Pattern, Pattern, Pattern}},
          {"SELECT i.* FROM invoices i LEFT JOIN clients c ON i.client_id = c.id WHERE i.company_id = ? AND "
           "i.is_deleted = 0 AND i.is_draft = 0 AND (i.invoice_number LIKE ? OR c.name LIKE ? OR i.job_id LIKE ?) "
           "ORDER BY i.date DESC LIMIT ? OFFSET ?",
           {Company, Pattern, Pattern, Pattern, PageSize, Zero}}}},
        {"quotations",
         [](QString search) {
             return g_shop.state->quotations().pagedQuotations().search(g_shop.companyId, std::move(search));
         },
         {{"SELECT COUNT(*) FROM quotations WHERE company_id = ? AND is_deleted = 0", company},
          {"SELECT * FROM quotations WHERE company_id = ? AND is_deleted = 0 ORDER BY date DESC LIMIT 10 OFFSET 0",
           company},
          {"SELECT COUNT(*) FROM quotations q LEFT JOIN clients c ON q.client_id = c.id WHERE q.company_id = ? AND "
           "q.is_deleted = 0 AND (q.quotation_number LIKE ? OR c.name LIKE ?)",
           {Company, Pattern, Pattern}},
          {"SELECT q.* FROM quotations q LEFT JOIN clients c ON q.client_id = c.id WHERE q.company_id = ? AND "
           "q.is_deleted = 0 AND (q.quotation_number LIKE ? OR c.name LIKE ?) ORDER BY q.date DESC LIMIT ? OFFSET ?",
           {Company, Pattern, Pattern, PageSize, Zero}}}},
        {"sales returns",
         [](QString search) {
             return g_shop.state->returns().pagedSalesReturns().search(g_shop.companyId, std::move(search));
         },
         {{"SELECT COUNT(*) FROM sales_returns WHERE company_id = ?", company},
          {"SELECT * FROM sales_returns WHERE company_id = ? ORDER BY return_date DESC LIMIT 10 OFFSET 0", company},
          {"SELECT COUNT(*) FROM sales_returns sr LEFT JOIN clients c ON sr.client_id = c.id WHERE sr.company_id = ? "
           "AND (c.name LIKE ? OR sr.remarks LIKE ?)",
           {Company, Pattern, Pattern}},
          {"SELECT sr.* FROM sales_returns sr LEFT JOIN clients c ON sr.client_id = c.id WHERE sr.company_id = ? "
           "AND (c.name LIKE ? OR sr.remarks LIKE ?) ORDER BY sr.return_date DESC LIMIT ? OFFSET ?",
           {Company, Pattern, Pattern, PageSize, Zero}}}},
        {"purchase returns",
         [](QString search) {
             return g_shop.state->returns().pagedPurchaseReturns().search(g_shop.companyId, std::move(search));
         },
         {{"SELECT COUNT(*) FROM purchase_returns WHERE company_id = ?", company},
          {"SELECT * FROM purchase_returns WHERE company_id = ? ORDER BY return_date DESC LIMIT 10 OFFSET 0", company},
          {"SELECT COUNT(*) FROM purchase_returns pr LEFT JOIN vendors v ON pr.vendor_id = v.id WHERE "
           "pr.company_id = ? AND (v.name LIKE ? OR pr.remarks LIKE ?)",
           {Company, Pattern, Pattern}},
          {"SELECT pr.* FROM purchase_returns pr LEFT JOIN vendors v ON pr.vendor_id = v.id WHERE pr.company_id = ? "
           "AND (v.name LIKE ? OR pr.remarks LIKE ?) ORDER BY pr.return_date DESC LIMIT ? OFFSET ?",
           {Company, Pattern, Pattern, PageSize, Zero}}}},
        {"clients",
         [](QString search) { return clientsPage(g_shop.companyId, std::move(search)); },
         {{"SELECT COUNT(*) FROM clients WHERE company_id = ? AND is_deleted = 0", company},
          {"SELECT * FROM clients WHERE company_id = ? AND is_deleted = ? ORDER BY id DESC LIMIT 10 OFFSET 0",
           {Company, Zero}},
          {"SELECT COUNT(*) FROM clients WHERE company_id = ? AND is_deleted = 0 AND (name LIKE ? OR mobile LIKE ? OR "
           "email LIKE ? OR type LIKE ?)",
           {Company, Pattern, Pattern, Pattern, Pattern}},
          {"SELECT * FROM clients WHERE company_id = ? AND is_deleted = ? AND (name LIKE ? OR mobile LIKE ? OR email "
           "LIKE ? OR type LIKE ?) ORDER BY id DESC LIMIT 10 OFFSET 0",
           {Company, Zero, Pattern, Pattern, Pattern, Pattern}}}},
        {"vendors",
         [](QString search) { return vendorsPage(g_shop.companyId, std::move(search)); },
         {{"SELECT COUNT(*) FROM vendors WHERE company_id = ? AND is_deleted = 0", company},
          {"SELECT * FROM vendors WHERE company_id = ? AND is_deleted = 0 ORDER BY id DESC LIMIT 10 OFFSET 0", company},
          {"SELECT COUNT(*) FROM vendors WHERE company_id = ? AND is_deleted = 0 AND (name LIKE ? OR mobile LIKE ? OR "
           "email LIKE ? OR state LIKE ?)",
           {Company, Pattern, Pattern, Pattern, Pattern}},
          {"SELECT * FROM vendors WHERE company_id = ? AND is_deleted = 0 AND (name LIKE ? OR mobile LIKE ? OR email "
           "LIKE ? OR state LIKE ?) ORDER BY id DESC LIMIT 10 OFFSET 0",
           {Company, Pattern, Pattern, Pattern, Pattern}}}},
        {"payments",
         [](QString search) { return paymentsPage(g_shop.companyId, std::move(search)); },
         {{"SELECT COUNT(*) FROM payments WHERE company_id = ?", company},
          {"SELECT * FROM payments WHERE company_id = ? ORDER BY created_at DESC LIMIT 10 OFFSET 0", company},
          {"SELECT COUNT(*) FROM payments p LEFT JOIN clients c ON p.client_id = c.id WHERE p.company_id = ? AND "
           "(c.name LIKE ? OR p.payment_mode LIKE ? OR p.type LIKE ?)",
           {Company, Pattern, Pattern, Pattern}},
          {"SELECT p.* FROM payments p LEFT JOIN clients c ON p.client_id = c.id WHERE p.company_id = ? AND (c.name "
           "LIKE ? OR p.payment_mode LIKE ? OR p.type LIKE ?) ORDER BY p.created_at DESC LIMIT ? OFFSET ?",
           {Company, Pattern, Pattern, Pattern, PageSize, Zero}}}},
        {"repair jobs",
         [](QString search) { return repairJobsPage(g_shop.companyId, std::move(search)); },
         {{"SELECT COUNT(*) FROM inward_entries WHERE company_id = ?", company},
          {"SELECT * FROM inward_entries WHERE company_id = ? ORDER BY created_at DESC LIMIT 10 OFFSET 0", company},
          {"SELECT COUNT(*) FROM inward_entries i LEFT JOIN clients c ON i.client_id = c.id WHERE i.company_id = ? "
           "AND (i.job_id LIKE ? OR i.serial_no_imei LIKE ? OR c.name LIKE ? OR i.equipment LIKE ?)",
           {Company, Pattern, Pattern, Pattern, Pattern}},
          {"SELECT i.* FROM inward_entries i LEFT JOIN clients c ON i.client_id = c.id WHERE i.company_id = ? AND "
           "(i.job_id LIKE ? OR i.serial_no_imei LIKE ? OR c.name LIKE ? OR i.equipment LIKE ?) ORDER BY "
           "i.created_at DESC LIMIT ? OFFSET ?",
           {Company, Pattern, Pattern, Pattern, Pattern, PageSize, Zero}}}},
    };
    return lists;
}

void report(benchmark::State& state, double bareMs, double holderMs)
{
    state.SetIterationTime(holderMs / 1000.0);
    state.counters["bare_ms"] = bareMs;
    state.counters["holder_ms"] = holderMs;
    state.counters["ratio"] = holderMs / bareMs;
}

void PageLoad(benchmark::State& state, const PagedListBench& list, bool search)
{
    const QString text = search ? kSearch : QString();
    for (auto _ : state) {
        auto start = Clock::now();
        for (int i = 0; i < kCallsPerSide; ++i)
            bareFirstPage(list.bare, search);
        const double bare = millisecondsSince(start) / kCallsPerSide;
        start = Clock::now();
        for (int i = 0; i < kCallsPerSide; ++i)
            QCoro::waitFor(list.load(text));
        report(state, bare, millisecondsSince(start) / kCallsPerSide);
    }
}

// Writes by another connection (another PC's), after which the search indexes are out of date: a client's name
// changed and changed back (a write that changes nothing leaves the file as it was).
void writeAsAnotherConnection(const sqlite::Database& db)
{
    const QString path =
        QCoro::waitFor(db.rawQuery(QStringLiteral("SELECT file FROM pragma_database_list WHERE name = 'main'")))
            .first()
            .values()
            .first()
            .toString();
    sqlite3* other = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr);
    // Between two steps of a build under way, as another PC's write would.
    sqlite3_busy_timeout(other, 10'000);
    if (sqlite3_exec(other,
                     "UPDATE clients SET name = name || '.' WHERE id = (SELECT MIN(id) FROM clients);"
                     "UPDATE clients SET name = substr(name, 1, length(name) - 1) WHERE id = (SELECT MIN(id) FROM "
                     "clients);",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
        std::fprintf(stderr, "The other connection's write failed: %s\n", sqlite3_errmsg(other));
    sqlite3_close(other);
}

// The first search of an indexed list when no index is current (after another PC's write, or the program's
// start): the searched page through LIKE, which starts the build of that list's index alone in idle time; the
// build until the index is complete; the same search through the index; what the index holds and the process's
// resident memory then.
void SearchIndexFirstUse(benchmark::State& state, const PagedListBench& list, const QString& indexTable)
{
    const sqlite::Database db = QCoro::waitFor(data::AppDatabase::instance().getDatabase());
    for (auto _ : state) {
        writeAsAnotherConnection(db);
        auto start = Clock::now();
        QCoro::waitFor(list.load(kSearch));
        state.counters["search_without_index_ms"] = millisecondsSince(start);
        bench::awaitSearchIndexes(db, {indexTable});
        const double buildMs = millisecondsSince(start);
        state.SetIterationTime(buildMs / 1000.0);
        state.counters["build_ms"] = buildMs;
        start = Clock::now();
        for (int i = 0; i < kCallsPerSide; ++i)
            QCoro::waitFor(list.load(kSearch));
        state.counters["search_indexed_ms"] = millisecondsSince(start) / kCallsPerSide;
    }
    const sqlite::Rows pages = QCoro::waitFor(db.rawQuery(QStringLiteral("PRAGMA search.page_count")));
    const sqlite::Rows size = QCoro::waitFor(db.rawQuery(QStringLiteral("PRAGMA search.page_size")));
    state.counters["search_db_mib"] =
        pages.first().values().first().toDouble() * size.first().values().first().toDouble() / (1024.0 * 1024.0);
    const bench::ResidentMemory memory = bench::residentMemory();
    state.counters["VmRSS_mib"] = memory.currentMib;
    state.counters["VmHWM_mib"] = memory.peakMib;
    // The benchmarks that follow search through all three indexes.
    bench::buildSearchIndexes(db);
}

// The processor time of the whole process (the database's worker included), which a busy machine inflates far
// less than the time on the clock.
double processCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

void FetchAll(benchmark::State& state)
{
    for (auto _ : state) {
        const auto start = Clock::now();
        const double cpuStart = processCpuMilliseconds();
        // The bill list shows its page once the page has loaded, before the whole lists have.
        double billPageMs = 0.0;
        QObject context;
        data::PagedListState<data::Invoice>& billPage = g_shop.state->bills().pagedInvoices();
        QObject::connect(&billPage, &data::PagedListBase::changed, &context, [&] {
            if (billPageMs == 0.0 && !billPage.isLoading())
                billPageMs = millisecondsSince(start);
        });
        QCoro::waitFor(g_shop.state->fetchAll());
        const double ms = millisecondsSince(start);
        state.SetIterationTime(ms / 1000.0);
        state.counters["ms"] = ms;
        state.counters["process_cpu_ms"] = processCpuMilliseconds() - cpuStart;
        state.counters["bill_page_ms"] = billPageMs;
    }
    state.counters["bills"] = double(QCoro::waitFor(g_shop.state->countInvoices()));
    state.counters["products"] = double(g_shop.state->allProducts().size());
    state.counters["purchases"] = double(g_shop.state->allPurchases().size());
}

// Where the reload's time goes: the whole lists it reads, each through its repository and as the same
// statement on the bare C API.
void ReloadLists(benchmark::State& state)
{
    const data::BusinessRepository business;
    const qint64 company = g_shop.companyId;
    // The repository's read starts only after the bare one ended (a task runs from its creation on).
    const auto compare = [&](const std::string& list, const char* sql, auto read) {
        auto start = Clock::now();
        bareQuery(g_shop.bare, sql, {sqlite3_int64(company)});
        state.counters[list + "_bare_ms"] = millisecondsSince(start);
        start = Clock::now();
        QCoro::waitFor(read());
        state.counters[list + "_ms"] = millisecondsSince(start);
    };
    for (auto _ : state) {
        const auto start = Clock::now();
        compare("purchases", "SELECT * FROM purchases WHERE company_id = ? AND is_deleted = 0 ORDER BY date DESC",
                [&] { return business.listPurchases(company); });
        compare("quotations", "SELECT * FROM quotations WHERE company_id = ? AND is_deleted = 0 ORDER BY date DESC",
                [&] { return business.listQuotations(company); });
        compare("products", "SELECT * FROM products WHERE company_id = ? ORDER BY name ASC",
                [&] { return business.listProducts(company); });
        state.SetIterationTime(millisecondsSince(start) / 1000.0);
    }
}

data::Invoice benchBill(int n)
{
    data::Invoice invoice;
    invoice.companyId = g_shop.companyId;
    invoice.clientId = g_shop.state->bills().pagedInvoices().list().pageRows.first().clientId;
    invoice.invoiceNumber = QStringLiteral("BENCH-%1").arg(n);
    invoice.date = {QDateTime::currentDateTime()};
    invoice.taxPercentage = 18.0;
    return invoice;
}

QList<data::InvoiceItem> benchLines()
{
    QList<data::InvoiceItem> items;
    for (const data::Product& product : g_shop.state->allProducts().mid(0, 3)) {
        data::InvoiceItem item;
        item.productId = *product.id;
        item.quantity = 1;
        item.unitPrice = product.price;
        items << item;
    }
    return items;
}

// A bill of three stored products with nothing going with it.
data::BillSave plainBillSave(int n)
{
    data::BillSave save{.invoice = benchBill(n), .lines = {}};
    for (const data::InvoiceItem& item : benchLines())
        save.lines.append({.item = item});
    return save;
}

void BillSave(benchmark::State& state)
{
    static int saved = 0;
    const data::BusinessRepository repository;
    for (auto _ : state) {
        auto start = Clock::now();
        QCoro::waitFor(repository.saveBill(plainBillSave(++saved)));
        const double storeMs = millisecondsSince(start);
        start = Clock::now();
        const double cpuStart = processCpuMilliseconds();
        QCoro::waitFor(g_shop.state->bills().saveBill(plainBillSave(++saved)));
        const double ms = millisecondsSince(start);
        state.SetIterationTime(ms / 1000.0);
        state.counters["save_and_reload_ms"] = ms;
        state.counters["save_and_reload_cpu_ms"] = processCpuMilliseconds() - cpuStart;
        state.counters["store_only_ms"] = storeMs;
    }
}

// GENERATE BILL as the editor runs it: the whole save (counter, payment) and the refresh of what it touched.
void WholeBillSave(benchmark::State& state)
{
    static int saved = 0;
    for (auto _ : state) {
        data::BillSave save = plainBillSave(++saved);
        // A shop that an earlier run saved into holds WHOLE-1 already: the number carries this run's start.
        static const qint64 run = QDateTime::currentSecsSinceEpoch();
        save.invoice.invoiceNumber = QStringLiteral("WHOLE-%1-%2").arg(run).arg(saved);
        save.invoice.paidAmount = 100.0;
        save.raisesCounter = true;
        data::Payment payment;
        payment.companyId = g_shop.companyId;
        payment.clientId = save.invoice.clientId;
        payment.amount = 100.0;
        payment.paymentMode = QStringLiteral("Cash");
        payment.date = QStringLiteral("2026-01-01");
        payment.type = QStringLiteral("Bill Adjustment");
        save.payment = payment;
        const auto start = Clock::now();
        const double cpuStart = processCpuMilliseconds();
        QCoro::waitFor(g_shop.state->bills().saveBill(save));
        const double ms = millisecondsSince(start);
        state.SetIterationTime(ms / 1000.0);
        state.counters["ms"] = ms;
        state.counters["process_cpu_ms"] = processCpuMilliseconds() - cpuStart;
    }
}

// The bill list's three cards: one aggregate query over the whole (searched) list, against the same sums on the
// bare C API read as the list's own index and LIKE give them.
void InvoiceSummary(benchmark::State& state, bool search)
{
    const BareStatement bare =
        search ? BareStatement{"SELECT SUM(i.total_amount), SUM(i.paid_amount) FROM invoices i LEFT JOIN clients c "
                               "ON i.client_id = c.id WHERE i.company_id = ? AND i.is_deleted = 0 AND i.is_draft = 0 "
                               "AND (i.invoice_number LIKE ? OR c.name LIKE ? OR i.job_id LIKE ?)",
                               {Bind::Company, Bind::Pattern, Bind::Pattern, Bind::Pattern}}
               : BareStatement{"SELECT SUM(total_amount), SUM(paid_amount) FROM invoices INDEXED BY "
                               "idx_invoices_company_date WHERE company_id = ? AND is_deleted = 0 AND is_draft = 0",
                               {Bind::Company}};
    const data::BusinessRepository repository;
    for (auto _ : state) {
        auto start = Clock::now();
        for (int i = 0; i < kCallsPerSide; ++i)
            bareRun(bare);
        const double bareMs = millisecondsSince(start) / kCallsPerSide;
        start = Clock::now();
        for (int i = 0; i < kCallsPerSide; ++i)
            QCoro::waitFor(
                repository.summarizeInvoices(data::CompanyId(g_shop.companyId), search ? kSearch : QString()));
        report(state, bareMs, millisecondsSince(start) / kCallsPerSide);
    }
}

QCoro::Task<void> stockOneByOne(qint64 companyId, QList<qint64> productIds)
{
    const data::BusinessRepository repository;
    for (qint64 productId : productIds) {
        auto computing = repository.getProductStock(companyId, data::Id<data::Product>(productId));
        co_await computing;
    }
}

void ProductStock(benchmark::State& state)
{
    const data::BusinessRepository repository;
    const QList<data::Product>& products = g_shop.state->allProducts();
    QList<qint64> sample;
    for (qsizetype i = 0; i < products.size() && sample.size() < kStockSample; i += products.size() / kStockSample + 1)
        sample << *products[i].id;
    for (auto _ : state) {
        auto start = Clock::now();
        QCoro::waitFor(repository.getAllProductStock(g_shop.companyId));
        const double allMs = millisecondsSince(start);
        start = Clock::now();
        QCoro::waitFor(stockOneByOne(g_shop.companyId, sample));
        const double oneByOneMs = millisecondsSince(start) / double(sample.size()) * double(products.size());
        state.SetIterationTime(allMs / 1000.0);
        state.counters["all_at_once_ms"] = allMs;
        state.counters["one_by_one_ms"] = oneByOneMs; // estimated from the sample
        state.counters["ratio"] = oneByOneMs / allMs;
    }
}

// Opens the shop through the application's database helper, building one first when no folder is given.
QCoro::Task<void> openShop(QString folder, bool build)
{
    data::AppDatabase& database = data::AppDatabase::instance();
    const auto start = Clock::now();
    const sqlite::Database db = co_await database.getDatabase();
    std::printf("Opened the shop in %.0f ms.\n", millisecondsSince(start));
    if (build) {
        auto tuning = db.execute(QStringLiteral("PRAGMA synchronous = OFF"));
        co_await tuning;
        auto generating = bench::generateShop(bench::ShopSize().scaled(kDefaultScale), 26);
        co_await generating;
    }
    const data::CompanyRepository companies;
    auto finding = companies.findCompanyByName(QLatin1String(bench::kLargeShopName));
    const std::optional<data::Company> company = co_await finding;
    g_shop.companyId = company ? company->id.value_or(0) : 0;
    const QString path = QDir(folder).filePath(QStringLiteral("Larkmend/larkmend.db"));
    sqlite3_open_v2(path.toUtf8().constData(), &g_shop.bare, SQLITE_OPEN_READONLY, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    bench::useProgramTimeZone();
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir scratch;
    const bench::ShopFolder shop = bench::prepareShopFolder(argc, argv, scratch);
    const QString& folder = shop.path;
    const bool build = shop.build;
    QCoro::waitFor(openShop(folder, build));
    if (g_shop.companyId == 0 || !g_shop.bare) {
        std::fprintf(stderr, "No shop in %s\n", qPrintable(folder));
        return 1;
    }

    data::BusinessDataState state;
    g_shop.state = &state;
    state.setCurrentCompany(g_shop.companyId);
    bench::waitForLoads(state);
    // The searched pages are measured on the indexes.
    bench::buildSearchIndexes(QCoro::waitFor(data::AppDatabase::instance().getDatabase()));

    for (const PagedListBench& list : pagedLists()) {
        for (bool search : {false, true}) {
            const std::string name = std::string("PageLoad/") + list.name + (search ? "/search" : "/plain");
            bench::registerTimed(name.c_str(), PageLoad, 3, list, search);
        }
    }
    for (const auto& [name, indexTable] : {std::pair{"invoices", "bill_terms"}, std::pair{"payments", "payment_terms"},
                                           std::pair{"repair jobs", "job_terms"}}) {
        const auto found = std::find_if(pagedLists().cbegin(), pagedLists().cend(),
                                        [name](const PagedListBench& list) { return list.name == std::string(name); });
        const std::string benchName = std::string("SearchIndexFirstUse/") + name;
        bench::registerTimed(benchName.c_str(), SearchIndexFirstUse, 3, *found, QString::fromLatin1(indexTable));
    }
    bench::registerTimed("FetchAll", FetchAll, 3);
    bench::registerTimed("ReloadLists", ReloadLists, 3);
    bench::registerTimed("BillSave", BillSave, 3);
    bench::registerTimed("WholeBillSave", WholeBillSave, 3);
    for (bool search : {false, true})
        bench::registerTimed(search ? "InvoiceSummary/search" : "InvoiceSummary/plain", InvoiceSummary, 3, search);
    bench::registerTimed("ProductStock", ProductStock, 1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    g_shop.state = nullptr;
    sqlite3_close(g_shop.bare);
    QCoro::waitFor(data::AppDatabase::instance().closeAndEncryptDatabase());
    return 0;
}
