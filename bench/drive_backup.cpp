// A backup of the shop to Google Drive, timed from the start of backupToDrive until Drive has the last byte: the
// snapshot (VACUUM INTO on the database's worker), its encryption at rest and the upload to a Drive stand-in on
// 127.0.0.1 that reads and discards the bytes. Reports the database's and the upload's size.
//
//     bench_drive_backup --shop=/tmp/shop      (generate_shop's output; a small scratch shop without it)

#include "bench_shop_folder.h"
#include "bench_timing.h"

#include "data/app_database.h"
#include "data/database_location.h"
#include "platform/secret_store.h"
#include "sync/drive_backup_service.h"
#include "sync/drive_credentials.h"

#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace larkmend;

namespace {

// The share of the full shop size that openShop builds when the program has no ready shop to open.
constexpr double kScratchScale = 0.05;

// Holds the Drive credentials in memory for one run: what main stores through storeCredentials is
// there for the service to restore, and it is gone when the program ends. An unknown key reads as
// nullopt, not as an empty string.
class MemorySecrets : public platform::SecretStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        co_return m_values.contains(key) ? std::optional(m_values.value(key)) : std::nullopt;
    }
    QCoro::Task<void> write(QString key, QString value) override
    {
        m_values.insert(key, value);
        co_return;
    }
    QCoro::Task<void> remove(QString key) override
    {
        m_values.remove(key);
        co_return;
    }

private:
    QHash<QString, QString> m_values;
};

// Drive as far as a backup needs it: the folder exists, the backup file exists once uploaded; bodies are counted,
// not kept.
class DriveStandIn : public QObject {
public:
    DriveStandIn()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting connections, so the queue is
            // emptied each time.
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                serve(socket);
        });
        // No port is named, so the system picks a free one; address() is only usable after this
        // call.
        m_server.listen(QHostAddress::LocalHost);
    }

    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    qint64 uploadedBytes = 0;

private:
    // One request in progress on a socket. A bodyLeft of -1 means the head has not fully arrived;
    // from then on it counts down the body bytes still to come.
    struct Pending {
        QByteArray head;
        qint64 bodyLeft = -1;
        qint64 bodySize = 0;
    };

    void serve(QTcpSocket* socket)
    {
        // Shared with the lambda, so the state lives as long as the socket's connection to it.
        auto pending = std::make_shared<Pending>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, pending] {
            QByteArray bytes = socket->readAll();
            if (pending->bodyLeft < 0) {
                pending->head += bytes;
                const qsizetype end = pending->head.indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                // The read that completes the head may already carry body bytes; they start after
                // the four characters of the blank line and must be counted below.
                bytes = pending->head.mid(end + 4);
                pending->head.truncate(end);
                // Lowercasing keeps the length, so the position found also fits the original head.
                // For "Content-Length: 2048" the 15 characters of the name and colon are skipped
                // and " 2048" is trimmed to 2048. Without the header the body counts as empty.
                const qsizetype at = pending->head.toLower().indexOf("content-length:");
                pending->bodySize = at < 0 ? 0
                                           : pending->head.mid(at + 15, pending->head.indexOf("\r\n", at) - at - 15)
                                                 .trimmed()
                                                 .toLongLong();
                pending->bodyLeft = pending->bodySize;
            }
            // With a length of 1000 and 300 body bytes in the first read, 700 remain and no answer
            // goes out; the read that brings the last of them leaves 0 and triggers it. A request
            // without a body is answered at once.
            pending->bodyLeft -= bytes.size();
            if (pending->bodyLeft > 0)
                return;
            answer(socket, pending->head, pending->bodySize);
            *pending = Pending{};
        });
    }

    void answer(QTcpSocket* socket, const QByteArray& head, qint64 bodySize)
    {
        const QByteArray requestLine = head.left(head.indexOf("\r\n"));
        QByteArray body = R"({"id":"backup1"})";
        // A search for the backup folder always finds it, while any other file search comes back
        // empty until an upload has been received.
        if (requestLine.startsWith("GET /drive/v3/files?")) {
            if (requestLine.contains("Larkmend_Backups"))
                body = R"({"files":[{"id":"folder1"}]})";
            else
                body = m_stored ? R"({"files":[{"id":"backup1"}]})" : R"({"files":[]})";
        } else if (requestLine.startsWith("POST /upload") || requestLine.startsWith("PATCH /upload")) {
            m_stored = true;
            // Replaced, not summed, so the counter shows the latest upload's request body.
            uploadedBytes = bodySize;
        }
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        // Closes only after the queued answer has been written.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    bool m_stored = false;
};

// Benchmark functions receive only their State, so main hands them the rest here. The pointers
// refer to main's locals.
struct Run {
    DriveStandIn* drive = nullptr;
    sync::DriveBackupService* service = nullptr;
    qint64 databaseBytes = 0;
} g_run;

void BackupToDrive(benchmark::State& state)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool uploaded = QCoro::waitFor(g_run.service->backupToDrive());
        // SetIterationTime takes seconds: 1500 ms becomes 1.5.
        state.SetIterationTime(bench::millisecondsSince(start) / 1000.0);
        if (!uploaded)
            state.SkipWithError(qPrintable(g_run.service->lastError()));
    }
    state.counters["database_bytes"] = double(g_run.databaseBytes);
    state.counters["uploaded_bytes"] = double(g_run.drive->uploadedBytes);
}

QCoro::Task<bool> openShop(bool build)
{
    co_await data::AppDatabase::instance().getDatabase();
    if (build) {
        auto generating = bench::generateScratchShop(bench::ShopSize().scaled(kScratchScale), 26);
        co_await generating;
    }
    // Measured after any build. A missing file has size 0, which makes openShop return false and
    // main stop.
    g_run.databaseBytes = QFileInfo(co_await data::resolveDatabasePath()).size();
    co_return g_run.databaseBytes > 0;
}

} // namespace

int main(int argc, char** argv)
{
    bench::prepareScreensProgram();
    QApplication application(argc, argv);
    // Takes the benchmark library's own flags out of argv before the shop folder is read from what
    // is left.
    benchmark::Initialize(&argc, argv);
    QTemporaryDir scratch;
    const bench::ShopFolder shop = bench::prepareShopFolder(argc, argv, scratch);
    if (!QCoro::waitFor(openShop(shop.build))) {
        std::fprintf(stderr, "No shop in %s\n", qPrintable(shop.path));
        return 1;
    }

    MemorySecrets secrets;
    // Must precede storeCredentials, so the tokens go to the memory store.
    platform::SecretStore::setInstanceForTests(&secrets);
    DriveStandIn drive;
    qputenv("LARKMEND_DRIVE_CLIENT_ID", "bench-client");
    qputenv("LARKMEND_DRIVE_CLIENT_SECRET", "bench-secret");
    qputenv("LARKMEND_DRIVE_TOKEN_ADDRESS", (drive.address() + "/token").toUtf8());
    qputenv("LARKMEND_DRIVE_API_ADDRESS", drive.address().toUtf8());
    sync::OAuthTokens tokens;
    tokens.tokenType = QStringLiteral("Bearer");
    tokens.accessToken = QStringLiteral("bench-access");
    // A day ahead, so the token does not expire during the run.
    tokens.expiry = QDateTime::currentDateTimeUtc().addDays(1);
    QCoro::waitFor(sync::storeCredentials(tokens));
    sync::DriveBackupService service;
    QCoro::waitFor(service.restoreDriveCredentials());
    // The assignment replaces the whole struct, so the size openShop measured is passed in again.
    g_run = {&drive, &service, g_run.databaseBytes};

    bench::registerTimed("BackupToDrive", BackupToDrive, 3);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Unhooks the store before the local it points to is destroyed.
    platform::SecretStore::setInstanceForTests(nullptr);
    QCoro::waitFor(data::AppDatabase::instance().closeAndEncryptDatabase());
    return 0;
}
