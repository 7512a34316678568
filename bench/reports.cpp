// The report pages' loads on a large shop, each beside the same statements on the bare C API on the same file in
// the same run: the daybook of a busy day, the payment modes and the profit and loss of a month and of a year (the
// figures included), and the clients that owe.
//
//     bench_reports [--shop=<folder built by generate_shop>] [benchmark flags]
//
// Without --shop a shop of a twentieth of the full size is built in a temporary folder first. A third of the
// large company's repair jobs are given parts (one not billed), so the parts cost has texts to read.

#include "bare_rows.h"
#include "bench_shop_folder.h"
#include "bench_timing.h"
#include "large_shop_generator.h"

#include "data/app_database.h"
#include "data/company_repository.h"
#include "data/report_repository.h"
#include "data/repository_queries.h"
#include "reports/daybook.h"
#include "reports/payment_mode_figures.h"
#include "reports/profit_loss_figures.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>

using namespace larkmend;
using Clock = std::chrono::steady_clock;
using bench::millisecondsSince;

namespace {

constexpr double kDefaultScale = 0.05;

struct Shop {
    qint64 companyId = 0;
    QDate lastDay; // the latest day with payments
    sqlite3* bare = nullptr;
};
Shop g_shop;

// One statement of a load as the bare side runs it: the SQL and what it binds.
struct BareRead {
    const char* sql;
    std::vector<BareArg> args;
};

std::string dayArg(QDate day)
{
    return day.toString(Qt::ISODate).toStdString();
}

// The arguments of a range of days after the company: the index's range, then the days themselves.
std::vector<BareArg> rangeArgs(QDate first, QDate last)
{
    return {sqlite3_int64(g_shop.companyId), dayArg(first), dayArg(last.addDays(1)), dayArg(first), dayArg(last)};
}

const char* const kPaymentsWithClient =
    "SELECT p.*, c.name AS client_name, (c.company_id = p.company_id AND c.is_deleted = 0) AS client_live "
    "FROM payments p LEFT JOIN clients c ON c.id = p.client_id "
    "WHERE p.company_id = ? AND p.date >= ? AND p.date < ? AND substr(p.date, 1, 10) BETWEEN ? AND ? "
    "ORDER BY p.date DESC, p.created_at DESC, p.id DESC";
const char* const kExpensesWithCategory =
    "SELECT e.*, c.name AS category_name FROM expenses e LEFT JOIN expense_categories c ON c.id = e.category_id "
    "WHERE e.company_id = ? AND e.date >= ? AND e.date < ? AND substr(e.date, 1, 10) BETWEEN ? AND ? "
    "ORDER BY e.date DESC, e.id DESC";
const char* const kPaymentTotals =
    "SELECT payment_mode, SUM(amount) AS total FROM payments "
    "WHERE company_id = ? AND date >= ? AND date < ? AND substr(date, 1, 10) BETWEEN ? AND ? "
    "GROUP BY payment_mode ORDER BY payment_mode";
const char* const kExpenseTotals =
    "SELECT c.name AS category_name, SUM(e.amount) AS total "
    "FROM expenses e LEFT JOIN expense_categories c ON c.id = e.category_id "
    "WHERE e.company_id = ? AND e.date >= ? AND e.date < ? AND substr(e.date, 1, 10) BETWEEN ? AND ? "
    "GROUP BY e.category_id ORDER BY category_name";
const char* const kPartsTexts =
    "SELECT parts_consumed FROM inward_entries "
    "WHERE company_id = ? AND created_at >= ? AND created_at < ? AND substr(created_at, 1, 10) BETWEEN ? AND ? "
    "AND parts_consumed IS NOT NULL AND parts_consumed != ''";
const char* const kOutstanding =
    "SELECT c.id AS client_id, c.name AS client_name, c.mobile AS mobile_no, b.total_invoiced, b.total_paid, "
    "b.total_invoiced - b.total_paid AS pending_amount "
    "FROM (SELECT client_id, SUM(total_amount) AS total_invoiced, SUM(paid_amount) AS total_paid FROM invoices "
    "WHERE company_id = ? AND is_deleted = 0 AND is_draft = 0 GROUP BY client_id) b "
    "JOIN clients c ON c.id = b.client_id WHERE c.company_id = ? AND c.is_deleted = 0 "
    "AND ROUND(b.total_invoiced * 100) > ROUND(b.total_paid * 100) ORDER BY pending_amount DESC, c.name, c.id";

// Times the bare statements, then the load, once per iteration, and reports both and their ratio.
void compare(benchmark::State& state, const std::vector<BareRead>& bare, const std::function<size_t()>& load)
{
    for (auto _ : state) {
        auto start = Clock::now();
        size_t bareRows = 0;
        for (const BareRead& read : bare)
            bareRows += bareQuery(g_shop.bare, read.sql, read.args);
        const double bareMs = millisecondsSince(start);
        start = Clock::now();
        const size_t rows = load();
        const double ms = millisecondsSince(start);
        state.SetIterationTime(ms / 1000.0);
        state.counters["ms"] = ms;
        state.counters["bare_ms"] = bareMs;
        state.counters["ratio"] = ms / bareMs;
        state.counters["rows"] = double(rows);
        state.counters["bare_rows"] = double(bareRows);
    }
}

void Daybook(benchmark::State& state)
{
    const data::ReportRepository repository;
    const QDate day = g_shop.lastDay;
    compare(state, {{kPaymentsWithClient, rangeArgs(day, day)}, {kExpensesWithCategory, rangeArgs(day, day)}}, [&] {
        const reports::Daybook daybook = QCoro::waitFor(reports::loadDaybook(repository, g_shop.companyId, day));
        return size_t(reports::daybookExportRows(daybook).size());
    });
}

void PaymentModes(benchmark::State& state, int days)
{
    const data::ReportRepository repository;
    const QDate first = g_shop.lastDay.addDays(1 - days);
    const QDate last = g_shop.lastDay;
    compare(state, {{kPaymentsWithClient, rangeArgs(first, last)}}, [&] {
        const QList<data::PaymentWithClient> payments =
            QCoro::waitFor(repository.paymentsWithClient(g_shop.companyId, first, last));
        benchmark::DoNotOptimize(reports::paymentModeTotals(payments).total);
        return size_t(payments.size());
    });
}

void ProfitLoss(benchmark::State& state, int days)
{
    const data::ReportRepository repository;
    const QDate first = g_shop.lastDay.addDays(1 - days);
    const QDate last = g_shop.lastDay;
    compare(state,
            {{kPaymentTotals, rangeArgs(first, last)},
             {kExpenseTotals, rangeArgs(first, last)},
             {kPartsTexts, rangeArgs(first, last)}},
            [&] {
                const reports::ProfitLoss figures =
                    QCoro::waitFor(reports::loadProfitLoss(repository, g_shop.companyId, first, last));
                benchmark::DoNotOptimize(figures.net());
                return size_t(figures.income.size() + figures.expenses.size());
            });
}

void ClientOutstanding(benchmark::State& state)
{
    const data::ReportRepository repository;
    const sqlite3_int64 company = g_shop.companyId;
    compare(state, {{kOutstanding, {company, company}}},
            [&] { return size_t(QCoro::waitFor(repository.clientOutstandingRows(company)).size()); });
}

QCoro::Task<void> openShop(QString folder, bool build)
{
    data::AppDatabase& database = data::AppDatabase::instance();
    const sqlite::Database db = co_await database.getDatabase();
    if (build) {
        auto generating = bench::generateScratchShop(bench::ShopSize().scaled(kDefaultScale), 26);
        co_await generating;
    }
    auto finding = data::CompanyRepository().findCompanyByName(QLatin1String(bench::kLargeShopName));
    const std::optional<data::Company> company = co_await finding;
    g_shop.companyId = company ? company->id.value_or(0) : 0;
    auto parts = db.execute(QStringLiteral("UPDATE inward_entries SET parts_consumed = "
                                           "'[{\"part\":\"Screen\",\"qty\":1,\"price\":450.0,\"isBillable\":false},"
                                           "{\"part\":\"Keyboard\",\"qty\":2,\"price\":150.0,\"isBillable\":true}]' "
                                           "WHERE company_id = ? AND id % 3 = 0"),
                            {g_shop.companyId});
    co_await parts;
    auto latest = data::rawQueryRows(
        database, QStringLiteral("SELECT MAX(date) AS day FROM payments WHERE company_id = ?"), {g_shop.companyId});
    const sqlite::Rows rows = co_await latest;
    g_shop.lastDay =
        rows.isEmpty() ? QDate()
                       : QDate::fromString(rows.first().value(QStringLiteral("day")).toString().left(10), Qt::ISODate);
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
    QCoro::waitFor(openShop(shop.path, shop.build));
    if (g_shop.companyId == 0 || !g_shop.bare || !g_shop.lastDay.isValid()) {
        std::fprintf(stderr, "No shop in %s\n", qPrintable(shop.path));
        return 1;
    }

    bench::registerTimed("Daybook/day", Daybook, 5);
    bench::registerTimed("PaymentModes/month", PaymentModes, 5, 30);
    bench::registerTimed("PaymentModes/year", PaymentModes, 5, 365);
    bench::registerTimed("ProfitLoss/month", ProfitLoss, 5, 30);
    bench::registerTimed("ProfitLoss/year", ProfitLoss, 5, 365);
    bench::registerTimed("ClientOutstanding", ClientOutstanding, 5);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sqlite3_close(g_shop.bare);
    QCoro::waitFor(data::AppDatabase::instance().closeAndEncryptDatabase());
    return 0;
}
