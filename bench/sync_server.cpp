// The LAN sync server against the bare work it wraps, in one run, on 127.0.0.1 only:
// - "/db-query" reads of one row by id from 16 keep-alive connections: requests per second, the 99th percentile of
//   the answer time and the longest the UI thread went without running a timer, against the bare SQLite call;
// - GET "/db" of a 200 MB database: megabytes per second, against a plain copy of the file.
// With --serve=SECONDS it only serves that long on 127.0.0.1 and prints the port and the key, for a load tool (wrk).

#include "bench_shop_folder.h"
#include "bench_timing.h"

#include "data/app_database.h"
#include "data/database_location.h"
#include "platform/sqlite/executor.h"
#include "sync/local_sync_server.h"

#include <QApplication>
#include <QCoroFuture>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace larkmend;
using Clock = std::chrono::steady_clock;

namespace {

// One round sends 16 x 2500 = 40,000 requests over 1000 rows, so each row is read 40 times.
constexpr int kConnections = 16;
constexpr int kRequestsPerConnection = 2500;
constexpr int kRows = 1000;
constexpr int kDownloadMegabytes = 200;

// A blocking HTTP/1.1 client on one keep-alive connection to 127.0.0.1.
class LoopbackClient {
public:
    explicit LoopbackClient(quint16 port)
        : m_socket(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Without this, Nagle's algorithm may hold back a small segment until earlier data is
        // acknowledged, and that wait would count as the server's answer time.
        const int on = 1;
        ::setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        if (::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("cannot connect");
    }
    ~LoopbackClient() { ::close(m_socket); }

    // Sends one request and returns the size of the answer's body; throws unless the status is 200.
    qint64 send(const QByteArray& request)
    {
        writeAll(request);
        QByteArray head;
        qsizetype end = -1;
        // A read can end anywhere, so the head is complete only once its blank line has arrived.
        // Bytes after that line already belong to the body and stay in the buffer.
        while ((end = m_buffer.indexOf("\r\n\r\n")) < 0)
            readMore();
        head = m_buffer.left(end);
        m_buffer.remove(0, end + 4);
        if (!head.startsWith("HTTP/1.1 200"))
            throw std::runtime_error(head.toStdString());
        // Header names may come in any case, so the search runs on a lowercase copy, whose
        // positions also fit the original. The 15 is the length of "content-length:". The answer
        // must carry this header: a chunked body is not understood.
        const qsizetype at = head.toLower().indexOf("content-length:");
        const qint64 length = head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
        qint64 left = length;
        // The body is counted and dropped as it arrives, so a 200 MB download is never held whole.
        // No more than `left` is removed, which leaves the connection ready for the next answer.
        while (left > 0) {
            if (m_buffer.isEmpty())
                readMore();
            const qint64 taken = std::min<qint64>(left, m_buffer.size());
            m_buffer.remove(0, taken);
            left -= taken;
        }
        return length;
    }

private:
    void writeAll(const QByteArray& bytes)
    {
        // The socket may accept only part of the bytes, so the loop goes on from where the last
        // call stopped. MSG_NOSIGNAL turns a connection closed by the server into an error here
        // instead of a SIGPIPE that ends the program.
        for (qsizetype sent = 0; sent < bytes.size();) {
            const ssize_t n = ::send(m_socket, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                throw std::runtime_error("send failed");
            sent += n;
        }
    }
    // Blocks until some bytes arrive and appends up to 64 KiB of them. A result of 0 means that
    // the server closed the connection, which is an error here because callers ask only when they
    // still need data.
    void readMore()
    {
        char chunk[1 << 16];
        const ssize_t n = ::recv(m_socket, chunk, sizeof chunk, 0);
        if (n <= 0)
            throw std::runtime_error("connection closed");
        m_buffer.append(chunk, n);
    }

    int m_socket;
    QByteArray m_buffer;
};

// The body is built first because its size goes into Content-Length. No Connection header is
// needed: HTTP/1.1 keeps the connection open by default, which LoopbackClient relies on between
// requests.
QByteArray queryRequest(int id)
{
    const QByteArray body =
        R"({"method":"rawQuery","params":{"sql":"SELECT * FROM bench_rows WHERE id = ?","arguments":[)" +
        QByteArray::number(id) + "]}}";
    return "POST /db-query HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
           sync::LocalSyncServer::syncAccessKey().toLatin1() +
           "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" +
           body;
}

QCoro::Task<void> finished(QFuture<void> running)
{
    co_await running;
}

// Runs `work` off the UI thread while the UI thread's event loop turns, and reports the longest gap between two
// ticks of a 1 ms timer there meanwhile.
template<typename Work>
double runWithUiWatch(Work work, double& longestGapMs)
{
    QTimer tick;
    QElapsedTimer sinceTick;
    longestGapMs = 0;
    sinceTick.start();
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // The time since the previous tick, so even an idle loop reports about 1 ms, the timer's
        // interval, rather than zero.
        longestGapMs = std::max(longestGapMs, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
    });
    tick.start(1);
    const auto start = Clock::now();
    // waitFor turns the event loop until the work is done, which keeps the ticks coming. The
    // clients block on their sockets, so running them on this thread would stop the very timer
    // that is being watched.
    QCoro::waitFor(finished(QtConcurrent::run(std::move(work))));
    return bench::millisecondsSince(start);
}

// Prepares, runs and finalizes the statement anew in each call, so that parsing the SQL is part of
// the price. The result is the mean: 100 ms for the 20,000 calls would give 5 microseconds.
double bareQueryMicroseconds(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    constexpr int kCalls = 20000;
    const auto start = Clock::now();
    qint64 found = 0;
    for (int i = 0; i < kCalls; ++i) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM bench_rows WHERE id = ?", -1, &statement, nullptr);
        sqlite3_bind_int64(statement, 1, i % kRows + 1);
        while (sqlite3_step(statement) == SQLITE_ROW)
            found += sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
    }
    // Keeps the compiler from dropping the sum, and with it the reads, as unused.
    benchmark::DoNotOptimize(found);
    sqlite3_close(db);
    return bench::millisecondsSince(start) * 1000 / kCalls;
}

void QueryRequests(benchmark::State& state, sync::LocalSyncServer* server, QString path)
{
    for (auto _ : state) {
        // Each client thread appends to its own list, and the outer vector is never resized while
        // they run, so no lock is needed. The lists are read only after every thread has been
        // joined.
        std::vector<std::vector<double>> latencies(kConnections);
        double uiGap = 0;
        const quint16 port = server->port();
        const double elapsed = runWithUiWatch(
            [&latencies, port] {
                std::vector<std::thread> clients;
                for (int c = 0; c < kConnections; ++c) {
                    clients.emplace_back([&latencies, port, c] {
                        LoopbackClient client(port);
                        for (int i = 0; i < kRequestsPerConnection; ++i) {
                            // Ids run from 1 to 1000 and wrap: client 0 starts at row 1, client 1
                            // at 2500 % 1000 + 1 = 501.
                            const QByteArray request = queryRequest((c * kRequestsPerConnection + i) % kRows + 1);
                            // Started after the request is built, so the latency covers only
                            // sending it and receiving the whole answer.
                            const auto start = Clock::now();
                            client.send(request);
                            latencies[c].push_back(bench::millisecondsSince(start));
                        }
                    });
                }
                for (std::thread& client : clients)
                    client.join();
            },
            uiGap);
        std::vector<double> all;
        for (const auto& list : latencies)
            all.insert(all.end(), list.begin(), list.end());
        std::sort(all.begin(), all.end());
        // The benchmark library wants seconds, while `elapsed` is in milliseconds. It spans the
        // whole round, the connecting of the clients included.
        state.SetIterationTime(elapsed / 1000);
        state.counters["requests_per_s"] = double(all.size()) / (elapsed / 1000);
        state.counters["p50_ms"] = all[all.size() / 2];
        // The list is sorted, so a percentile is a position in it: of 40,000 times, the median is
        // at index 20,000 and the 99th percentile at 39,600.
        state.counters["p99_ms"] = all[all.size() * 99 / 100];
        state.counters["ui_longest_gap_ms"] = uiGap;
        state.counters["bare_sqlite_us_per_call"] = bareQueryMicroseconds(path);
    }
}

void DatabaseDownload(benchmark::State& state, sync::LocalSyncServer* server, QString path)
{
    for (auto _ : state) {
        qint64 bytes = 0;
        double uiGap = 0;
        const quint16 port = server->port();
        const double elapsed = runWithUiWatch(
            [&bytes, port] {
                LoopbackClient client(port);
                bytes = client.send("GET /db HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                                    sync::LocalSyncServer::syncAccessKey().toLatin1() + "\r\n\r\n");
            },
            uiGap);
        state.SetIterationTime(elapsed / 1000);
        state.counters["MB_per_s"] = double(bytes) / 1e6 / (elapsed / 1000);
        state.counters["ui_longest_gap_ms"] = uiGap;
        const QString copy = path + QStringLiteral(".benchcopy");
        const auto start = Clock::now();
        // QFile::copy refuses to overwrite, so the copy is removed again below, or the next round
        // would find it in its way.
        QFile::copy(path, copy);
        state.counters["plain_copy_MB_per_s"] = double(bytes) / 1e6 / (bench::millisecondsSince(start) / 1000);
        QFile::remove(copy);
    }
}

// The rows the queries read and a filler that brings the file to the download's size.
QCoro::Task<void> fill(int rows, int megabytes)
{
    auto opening = data::AppDatabase::instance().getDatabase();
    const sqlite::Database db = co_await opening;
    // A filler row holds 4000 bytes, so 250 of them make one megabyte, and 200 megabytes take
    // 50,000 rows.
    const QVariantList counts{rows, megabytes * 250};
    auto filling = db.run([counts](sqlite::Executor& executor) {
        executor.execute(QStringLiteral("PRAGMA synchronous = OFF"));
        // Created without IF NOT EXISTS, so the database must not hold the benchmark's tables yet.
        executor.execute(QStringLiteral("CREATE TABLE bench_rows (id INTEGER PRIMARY KEY, name TEXT, mobile TEXT, "
                                        "balance REAL)"));
        // The recursive query counts from 1 to `rows`, which gives ids without holes; the readers
        // compute their ids and rely on that.
        executor.execute(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                           "INSERT INTO bench_rows SELECT i, 'Client ' || i, '9876543210', i * 1.5 FROM n"),
            {counts[0]});
        executor.execute(QStringLiteral("CREATE TABLE bench_fill (data BLOB)"));
        executor.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                        "INSERT INTO bench_fill SELECT randomblob(4000) FROM n"),
                         {counts[1]});
    });
    co_await filling;
}

} // namespace

int main(int argc, char** argv)
{
    bench::useProgramTimeZone();
    QApplication application(argc, argv);
    QTemporaryDir scratch;
    bench::prepareShopFolder(argc, argv, scratch);
    QCoro::waitFor(fill(kRows, kDownloadMegabytes));
    const QString path = QCoro::waitFor(data::resolveDatabasePath());

    // Port 0 lets the system choose a free port, which is why the port is asked of the server
    // afterwards.
    sync::LocalSyncServer server({.address = QHostAddress::LocalHost, .port = 0});
    server.startLocalSyncServer();
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (!argument.startsWith("--serve="))
            continue;
        std::printf("%d %s\n", server.port(), qPrintable(sync::LocalSyncServer::syncAccessKey()));
        // Output to a pipe is buffered, so without the flush a load tool would not see the line
        // while the server is still up.
        std::fflush(stdout);
        // The 8 is the length of "--serve=", so "--serve=30" serves for 30 seconds. Text that is
        // not a number counts as 0 and ends the serving at once.
        QTimer::singleShot(std::chrono::seconds(argument.mid(8).toInt()), &application, &QCoreApplication::quit);
        application.exec();
        server.stopLocalSyncServer();
        QCoro::waitFor(data::AppDatabase::instance().closeForShutdown());
        return 0;
    }
    bench::registerTimed("QueryRequests", QueryRequests, 3, &server, path);
    bench::registerTimed("DatabaseDownload", DatabaseDownload, 3, &server, path);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The server is stopped before the database it serves is closed.
    server.stopLocalSyncServer();
    QCoro::waitFor(data::AppDatabase::instance().closeForShutdown());
    return 0;
}
