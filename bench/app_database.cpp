// Opening the application's database from its encrypted state (decrypt, open, version check) and closing it
// again (close, encrypt), end to end, on a 200 MB database.

#include "bench_timing.h"

#include "data/app_database.h"
#include "platform/console.h"
#include "platform/drive_roots.h"
#include "platform/standard_folders.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace larkmend;
using Clock = std::chrono::steady_clock;

namespace {

// Also the number of padding rows, as each row holds a blob of one mebibyte.
constexpr int kMegabytes = 200;

// Creates the database, pads it in one transaction and closes it, so that the first timed open
// already starts from the encrypted state.
QCoro::Task<void> fill(data::AppDatabase& database)
{
    const sqlite::Database db = co_await database.getDatabase();
    co_await db.transaction([](sqlite::Executor& e) {
        e.execute(QStringLiteral("CREATE TABLE bench_padding (id INTEGER PRIMARY KEY, bytes BLOB)"));
        const QByteArray megabyte(1024 * 1024, 'x');
        for (int i = 0; i < kMegabytes; ++i)
            e.rawInsert(QStringLiteral("INSERT INTO bench_padding (bytes) VALUES (?)"), QVariantList{megabyte});
    });
    co_await database.closeAndEncryptDatabase();
}

// Drops the returned handle at once, so the benchmark holds no handle of its own when it goes on
// to close the database.
QCoro::Task<void> open(data::AppDatabase& database)
{
    co_await database.getDatabase();
}

void OpenAndCloseEncrypted(benchmark::State& state)
{
    QTemporaryDir dir;
    // Both roots are redirected before the AppDatabase is constructed and first opened.
    platform::StandardFolders::setRootForTests(dir.path());
    platform::DriveRoots::setRootsForTests({dir.filePath(QStringLiteral("drive"))});
    platform::setConsoleSink([](const QString&) {});
    data::AppDatabase database;
    QCoro::waitFor(fill(database));

    double openSeconds = 0;
    double closeSeconds = 0;
    // Each pass ends with the database closed again, which gives the next pass the same starting
    // point. The two halves are timed apart and their sum is the iteration's time.
    for (auto _ : state) {
        auto start = Clock::now();
        QCoro::waitFor(open(database));
        openSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        start = Clock::now();
        QCoro::waitFor(database.closeAndEncryptDatabase());
        closeSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(openSeconds + closeSeconds);
    }
    // Set after the loop, so these show the last pass and not an average; the factor turns seconds
    // into milliseconds.
    state.counters["open_ms"] = openSeconds * 1e3;
    state.counters["close_ms"] = closeSeconds * 1e3;
    state.counters["MB"] = kMegabytes;
    platform::setConsoleSink({});
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    bench::registerTimed("OpenAndCloseEncrypted", OpenAndCloseEncrypted, 3);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
