// The dashboard's figures and the activity log on a large shop: the four counters, a year of daily income, one
// page of a log of 200,000 rows (with and without a search text) and the export of the whole log to a workbook.
//
//     bench_dashboard [--shop=<folder built by generate_shop>] [benchmark flags]
//
// Without --shop a shop of a twentieth of the full size is built in a temporary folder first. The log rows are
// added to the shop's large company either way.

#include "bench_shop_folder.h"
#include "bench_timing.h"
#include "large_shop_generator.h"

#include "data/activity_log_repository.h"
#include "data/app_database.h"
#include "data/company_repository.h"
#include "data/dashboard_repository.h"
#include "platform/console.h"
#include "platform/drive_roots.h"
#include "platform/standard_folders.h"
#include "shell/activity_log_view.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

using namespace larkmend;
using Clock = std::chrono::steady_clock;
using bench::millisecondsSince;

namespace {

constexpr double kDefaultScale = 0.05;
constexpr int kLogRows = 200'000;

qint64 g_companyId = 0;

template<typename Work>
void timed(benchmark::State& state, Work work)
{
    for (auto _ : state) {
        const auto start = Clock::now();
        work();
        const double ms = millisecondsSince(start);
        state.SetIterationTime(ms / 1000.0);
        state.counters["ms"] = ms;
    }
}

void Counters(benchmark::State& state)
{
    const data::DashboardRepository repository;
    timed(state, [&] { QCoro::waitFor(repository.dashboardCounters(data::CompanyId(g_companyId))); });
}

void YearOfIncome(benchmark::State& state)
{
    const data::DashboardRepository repository;
    const QDate today = QDate::currentDate();
    timed(state,
          [&] { QCoro::waitFor(repository.revenueSeries(data::CompanyId(g_companyId), today.addDays(-364), today)); });
}

void LogPage(benchmark::State& state, QString search)
{
    const data::ActivityLogRepository repository;
    timed(state, [&] {
        QCoro::waitFor(repository.countActivityLogs(data::CompanyId(g_companyId), search));
        QCoro::waitFor(repository.activityLogPage(data::CompanyId(g_companyId), search, 3, 20));
    });
}

// The export's two steps apart: reading every row, and writing them into the workbook.
void LogExport(benchmark::State& state)
{
    const data::ActivityLogRepository repository;
    double reading = 0;
    timed(state, [&] {
        const auto start = Clock::now();
        const sqlite::Rows rows = QCoro::waitFor(repository.allActivityLogs(data::CompanyId(g_companyId)));
        reading = millisecondsSince(start);
        benchmark::DoNotOptimize(shell::activityLogWorkbook(rows).size());
    });
    state.counters["read_ms"] = reading;
}

QCoro::Task<void> openShop(bool build)
{
    const sqlite::Database db = co_await data::AppDatabase::instance().getDatabase();
    if (build) {
        auto tuning = db.execute(QStringLiteral("PRAGMA synchronous = OFF"));
        co_await tuning;
        auto generating = bench::generateShop(bench::ShopSize().scaled(kDefaultScale), 26);
        co_await generating;
    }
    const data::CompanyRepository companies;
    auto finding = companies.findCompanyByName(QLatin1String(bench::kLargeShopName));
    const std::optional<data::Company> company = co_await finding;
    g_companyId = company ? company->id.value_or(0) : 0;
    // One row an hour back from now, in a handful of kinds, as the session and the editors write them.
    auto logging = db.execute(
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "INSERT INTO activity_logs (company_id, username, action_type, details, timestamp) "
            "SELECT ?, CASE i % 3 WHEN 0 THEN 'owner' WHEN 1 THEN 'asha' ELSE 'ravi' END, "
            "CASE i % 4 WHEN 0 THEN 'LOGIN' WHEN 1 THEN 'CREATE_USER' WHEN 2 THEN 'UPDATE_USER' ELSE 'DELETE_USER' "
            "END, "
            "'User logged in: asha (Admin) ' || i, strftime('%Y-%m-%dT%H:%M:%S.000', 'now', '-' || i || ' hours') "
            "FROM n"),
        {kLogRows, g_companyId});
    co_await logging;
}

} // namespace

int main(int argc, char** argv)
{
    bench::useProgramTimeZone();
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir scratch;
    const bench::ShopFolder shop = bench::prepareShopFolder(argc, argv, scratch);
    const QString& folder = shop.path;
    const bool build = shop.build;
    QCoro::waitFor(openShop(build));
    if (g_companyId == 0) {
        std::fprintf(stderr, "No shop in %s\n", qPrintable(folder));
        return 1;
    }

    bench::registerTimed("Counters", Counters, 5);
    bench::registerTimed("YearOfIncome", YearOfIncome, 5);
    bench::registerTimed("LogPage/plain", LogPage, 5, QString());
    bench::registerTimed("LogPage/search", LogPage, 5, QStringLiteral("create"));
    bench::registerTimed("LogExport", LogExport, 1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QCoro::waitFor(data::AppDatabase::instance().closeAndEncryptDatabase());
    return 0;
}
