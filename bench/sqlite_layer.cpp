// The cost of the asynchronous SQLite layer against the same work on the bare C API, in one run.
// Each benchmark times both sides and reports their ratio. Both connections run with synchronous = OFF so
// that the figures show the layer, not the disk's flushes.

#include "bare_rows.h"
#include "bench_timing.h"

#include "platform/sqlite/database.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <string>
#include <variant>
#include <vector>

using namespace larkmend::sqlite;
using Clock = std::chrono::steady_clock;

namespace {

// Each row-at-a-time benchmark uses this both as its loop count and as the divisor in report(), so
// the two must stay the same number.
constexpr int kSingleCalls = 10'000;
constexpr int kBulkRows = 100'000;

// Both sides run this at each open: synchronous belongs to the connection and is not stored in the
// file, while IF NOT EXISTS lets fill() reopen a file that already has the table.
const char* const kSchema = "PRAGMA synchronous = OFF;"
                            "CREATE TABLE IF NOT EXISTS clients (id INTEGER PRIMARY KEY, name TEXT, mobile TEXT,"
                            " balance REAL, company_id INTEGER)";

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// --- the bare C API -------------------------------------------------------------------------------------

sqlite3* bareOpen(const std::string& path)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    return db;
}

// A prepare, bind, step and finalize per call, reading every value into memory as a caller would.
BareRows bareQuery(sqlite3* db, const char* sql, sqlite3_int64 arg, bool bind)
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    // The bulk query has no placeholder, so it passes false and its arg is ignored.
    if (bind)
        sqlite3_bind_int64(statement, 1, arg);
    BareRows rows = readBareRows(statement);
    sqlite3_finalize(statement);
    return rows;
}

// Prepares the statement anew on each call, so that cost is part of the bare figure. Outside a
// transaction each call also commits on its own.
void bareInsert(sqlite3* db, int i)
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO clients (name, mobile, balance, company_id) VALUES (?, ?, ?, ?)", -1,
                       &statement, nullptr);
    const std::string name = "Client " + std::to_string(i);
    // SQLITE_TRANSIENT makes SQLite take its own copy of the local string; the literal below
    // outlives the statement, so SQLITE_STATIC spares that copy.
    sqlite3_bind_text(statement, 1, name.c_str(), int(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(statement, 2, "9876543210", -1, SQLITE_STATIC);
    sqlite3_bind_double(statement, 3, i * 1.5);
    sqlite3_bind_int64(statement, 4, 1);
    sqlite3_step(statement);
    sqlite3_finalize(statement);
}

// --- the layer --------------------------------------------------------------------------------------------

QCoro::Task<Database> layerOpen(QString path)
{
    Database db = co_await Database::open(path, OpenOptions{.singleInstance = false});
    co_await db.execute(QString::fromLatin1(kSchema));
    co_return db;
}

// Awaits each insert before starting the next, so the calls run one after another like the bare
// loop. The handle is taken by value and so lives in the coroutine's frame across every
// suspension.
QCoro::Task<void> layerInserts(Database db, int count)
{
    for (int i = 0; i < count; ++i) {
        Row row{{QStringLiteral("name"), QStringLiteral("Client %1").arg(i)},
                {QStringLiteral("mobile"), QStringLiteral("9876543210")},
                {QStringLiteral("balance"), i * 1.5},
                {QStringLiteral("company_id"), 1}};
        co_await db.insert(QStringLiteral("clients"), std::move(row));
    }
}

QCoro::Task<qsizetype> layerPointQueries(Database db, int count)
{
    qsizetype found = 0;
    for (int i = 0; i < count; ++i) {
        // Ids cycle through 1 to 1000: i = 0 gives 1, i = 999 gives 1000, i = 1000 gives 1 again.
        // The bare loop uses the same formula, and fill(1000) supplies those ids.
        QVariantList args{qint64(i % 1000 + 1)};
        const Rows rows = co_await db.rawQuery(QStringLiteral("SELECT * FROM clients WHERE id = ?"), std::move(args));
        found += rows.size();
    }
    co_return found;
}

QCoro::Task<qsizetype> layerBulkQuery(Database db)
{
    const Rows rows = co_await db.rawQuery(QStringLiteral("SELECT * FROM clients"));
    co_return rows.size();
}

// Member order matters: the paths need the folder, and the connections need the paths. Destruction
// runs the other way, so the folder is deleted last, after the destructor's body has closed both
// connections.
struct Fixture {
    QTemporaryDir dir;
    std::string barePath = dir.filePath(QStringLiteral("bare.db")).toStdString();
    QString layerPath = dir.filePath(QStringLiteral("layer.db"));
    sqlite3* bare = bareOpen(barePath);
    Database layer = QCoro::waitFor(layerOpen(layerPath));

    ~Fixture()
    {
        sqlite3_close(bare);
        QCoro::waitFor(layer.close());
    }

    // Fills the bare database and copies its file, so both sides query the same rows. Both
    // connections are open again on return, as the destructor expects.
    void fill(int rows)
    {
        // One transaction around the loop avoids a commit for each row.
        sqlite3_exec(bare, "BEGIN", nullptr, nullptr, nullptr);
        for (int i = 0; i < rows; ++i)
            bareInsert(bare, i);
        sqlite3_exec(bare, "COMMIT", nullptr, nullptr, nullptr);
        // Closed before the copy, so that the file is not copied from under an open connection.
        sqlite3_close(bare);
        QFile::remove(layerPath);
        QFile::copy(QString::fromStdString(barePath), layerPath);
        QCoro::waitFor(layer.close());
        layer = QCoro::waitFor(layerOpen(layerPath));
        bare = bareOpen(barePath);
    }
};

// Takes both times in seconds. With 0.5 bare, 1.0 layer and 10,000 calls the counters read 50 and
// 100 microseconds and a ratio of 2. The layer's time alone becomes the iteration time.
void report(benchmark::State& state, double bare, double layer, int calls)
{
    state.SetIterationTime(layer);
    state.counters["bare_us_per_call"] = bare * 1e6 / calls;
    state.counters["layer_us_per_call"] = layer * 1e6 / calls;
    state.counters["ratio"] = layer / bare;
}

void SingleRowInserts(benchmark::State& state)
{
    for (auto _ : state) {
        // A new fixture for each iteration starts both tables empty, and its setup stays outside
        // both timed spans.
        Fixture fixture;
        auto start = Clock::now();
        for (int i = 0; i < kSingleCalls; ++i)
            bareInsert(fixture.bare, i);
        const double bare = seconds(start);
        start = Clock::now();
        // One waitFor spans the whole loop, so entering the event loop is paid once, not per
        // insert.
        QCoro::waitFor(layerInserts(fixture.layer, kSingleCalls));
        report(state, bare, seconds(start), kSingleCalls);
    }
}

void PointQueries(benchmark::State& state)
{
    for (auto _ : state) {
        Fixture fixture;
        fixture.fill(1000);
        auto start = Clock::now();
        size_t found = 0;
        for (int i = 0; i < kSingleCalls; ++i)
            found += bareQuery(fixture.bare, "SELECT * FROM clients WHERE id = ?", i % 1000 + 1, true).size();
        const double bare = seconds(start);
        benchmark::DoNotOptimize(found);
        start = Clock::now();
        benchmark::DoNotOptimize(QCoro::waitFor(layerPointQueries(fixture.layer, kSingleCalls)));
        report(state, bare, seconds(start), kSingleCalls);
    }
}

void BulkQuery(benchmark::State& state)
{
    for (auto _ : state) {
        Fixture fixture;
        fixture.fill(kBulkRows);
        auto start = Clock::now();
        benchmark::DoNotOptimize(bareQuery(fixture.bare, "SELECT * FROM clients", 0, false).size());
        const double bare = seconds(start);
        start = Clock::now();
        benchmark::DoNotOptimize(QCoro::waitFor(layerBulkQuery(fixture.layer)));
        // The whole query counts as one call, so the per-call counters give the time for all
        // kBulkRows rows, not for one.
        report(state, bare, seconds(start), 1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Must exist before the benchmarks run, because QCoro::waitFor spins a Qt event loop.
    QCoreApplication application(argc, argv);
    larkmend::bench::registerTimed("SingleRowInserts", SingleRowInserts, 3);
    larkmend::bench::registerTimed("PointQueries", PointQueries, 3);
    larkmend::bench::registerTimed("BulkQuery", BulkQuery, 3);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
