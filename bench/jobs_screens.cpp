// The repair jobs of a shop of 100,000 jobs, as the jobs page and the job editor meet them: the list's first page
// and a searched page as the holder loads them, a job opened in the editor until it can be saved, and a save of
// an existing job and of a new one with the refresh the list shows.
//
//     bench_jobs_screens [--shop=<folder built by generate_shop>] [benchmark flags]
//
// Without --shop a shop with the full 100,000 jobs and 20,000 clients and a fiftieth of the other rows is built in
// a temporary folder first. Each new-job save leaves one more job in the shop.

#include "bench_shop_folder.h"
#include "bench_timing.h"
#include "large_shop_generator.h"
#include "shop_bench_program.h"

#include "data/app_database.h"
#include "data/business_data_state.h"
#include "data/inward_entries_state.h"
#include "jobs/job_editor_screen.h"
#include "jobs/job_rules.h"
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

constexpr double kDefaultScale = 0.02;

bench::LoggedInShop g_shop;

data::InwardEntriesState& jobsHolder()
{
    return g_shop.scope->inwardEntries();
}

void JobsListPage(benchmark::State& state)
{
    const data::CompanyId company(g_shop.companyId);
    for (auto _ : state) {
        auto start = Clock::now();
        QCoro::waitFor(jobsHolder().pagedEntries().search(company, QString()));
        const double firstMs = millisecondsSince(start);
        start = Clock::now();
        QCoro::waitFor(jobsHolder().pagedEntries().search(company, QStringLiteral("JOB-4711")));
        const double searchedMs = millisecondsSince(start);
        const int found = jobsHolder().page().totalCount;
        start = Clock::now();
        QCoro::waitFor(jobsHolder().pagedEntries().search(company, QStringLiteral("Sharma")));
        const double byClientMs = millisecondsSince(start);
        state.SetIterationTime(std::max(firstMs, searchedMs) / 1000.0);
        state.counters["first_page_ms"] = firstMs;
        state.counters["searched_page_ms"] = searchedMs;
        state.counters["client_search_ms"] = byClientMs;
        state.counters["found"] = found;
        state.counters["jobs"] = jobsHolder().page().totalCount;
    }
    QCoro::waitFor(jobsHolder().pagedEntries().search(company, QString()));
}

// The editor built, shown and filled (its photos resolved), as "Manage Job" opens it.
void JobOpen(benchmark::State& state)
{
    const data::InwardEntry job = jobsHolder().page().pageRows.first();
    for (auto _ : state) {
        const auto start = Clock::now();
        auto editor = std::make_unique<jobs::JobEditorScreen>(*g_shop.scope, job);
        editor->resize(1280, 720);
        editor->show();
        bench::runEventsUntil([&editor] { return editor->isFilled(); });
        QCoreApplication::processEvents();
        state.SetIterationTime(millisecondsSince(start) / 1000.0);
    }
}

// "Save Job" of an existing job and of a new one, each with the refresh of the held lists and the page.
void JobSave(benchmark::State& state)
{
    data::InwardEntry job = jobsHolder().page().pageRows.first();
    const QStringList columns = jobs::jobColumnsToWrite(jobs::JobWrite::Save, false, {});
    int round = 0;
    for (auto _ : state) {
        job.actionTaken = QStringLiteral("Checked %1").arg(++round);
        auto start = Clock::now();
        const bool updated = QCoro::waitFor(jobsHolder().saveJob(job, columns)).has_value();
        const double updateMs = millisecondsSince(start);
        data::InwardEntry fresh = job;
        fresh.id.reset();
        fresh.createdAt = {QDateTime::currentDateTime()};
        start = Clock::now();
        const bool added = QCoro::waitFor(jobsHolder().saveJob(fresh, {})).has_value();
        const double addMs = millisecondsSince(start);
        if (!updated || !added) {
            state.SkipWithError("save failed");
            return;
        }
        state.SetIterationTime(std::max(updateMs, addMs) / 1000.0);
        state.counters["update_ms"] = updateMs;
        state.counters["add_ms"] = addMs;
    }
}

bench::ShopSize shopSize()
{
    bench::ShopSize size = bench::ShopSize().scaled(kDefaultScale);
    size.repairJobs = bench::ShopSize().repairJobs;
    size.clients = bench::ShopSize().clients;
    return size;
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runShopBenchmarks(argc, argv, shopSize(), 22, g_shop, [] {
        // The jobs holder follows the company as the session starts: wait until every job is held.
        jobsHolder().setCurrentCompany(g_shop.companyId);
        bench::waitForLoads(jobsHolder(), g_shop.scope->businessData());
        // The searched pages are measured on the indexes.
        bench::buildSearchIndexes(QCoro::waitFor(data::AppDatabase::instance().getDatabase()));

        bench::registerTimed("JobsListPage", JobsListPage, 5);
        bench::registerTimed("JobOpen", JobOpen, 5);
        bench::registerTimed("JobSave", JobSave, 5);
    });
}
