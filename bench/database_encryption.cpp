// Encryption at rest of a 200 MB database file against the openssl command line on the same bytes, key and
// IV, in one run. Each benchmark times both sides and reports their ratio, and the process's peak memory,
// which stays far below the file's size because the file is streamed. Our side includes what openssl's does
// not: the flush to disk and the rename over the original.

#include "bench_timing.h"

#include "data/database_encryption.h"
#include "platform/console.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>

using namespace larkmend::data;
using Clock = std::chrono::steady_clock;

namespace {

constexpr qint64 kFileSize = 200 * 1024 * 1024;
const QString kPassphrase = QStringLiteral("Kp4-shop-secret-2024");

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

double peakMemoryMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

// Compares the file `a`, from `offset` on, with the whole file `b`, a chunk at a time.
bool sameBytes(const QString& a, qint64 offset, const QString& b)
{
    QFile fileA(a);
    QFile fileB(b);
    if (!fileA.open(QIODevice::ReadOnly) || !fileB.open(QIODevice::ReadOnly) || fileA.size() - offset != fileB.size())
        return false;
    fileA.seek(offset);
    while (!fileB.atEnd()) {
        if (fileA.read(1 << 20) != fileB.read(1 << 20))
            return false;
    }
    return true;
}

// A plain database-like file written a chunk at a time, so that making it costs no memory either.
void writePlainFile(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QRandomGenerator random(7);
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (qint64 written = 0; written < kFileSize; written += chunk.size()) {
        random.fillRange(reinterpret_cast<quint32*>(chunk.data()), chunk.size() / 4);
        if (written == 0)
            chunk.replace(0, 16, QByteArray("SQLite format 3\0", 16));
        file.write(chunk);
    }
}

// Runs openssl enc on whole files; returns the seconds it took.
double opensslEnc(bool decrypt, const QString& in, const QString& out)
{
    QStringList arguments{QStringLiteral("enc"), QStringLiteral("-aes-256-cbc")};
    if (decrypt)
        arguments << QStringLiteral("-d");
    arguments << QStringLiteral("-K") << QString::fromLatin1(deriveDatabaseKey(kPassphrase).toHex())
              << QStringLiteral("-iv") << QString::fromLatin1(deriveDatabaseIv(kPassphrase).toHex())
              << QStringLiteral("-in") << in << QStringLiteral("-out") << out;
    QProcess openssl;
    const auto start = Clock::now();
    openssl.start(QStringLiteral("openssl"), arguments);
    openssl.waitForFinished(-1);
    const double elapsed = seconds(start);
    return openssl.exitCode() == 0 ? elapsed : -1;
}

struct Fixture {
    QTemporaryDir dir;
    QString plain = dir.filePath(QStringLiteral("plain.db"));
    QString cipher = dir.filePath(QStringLiteral("cipher.bin")); // openssl's ciphertext, without the magic
    QString ours = dir.filePath(QStringLiteral("ours.db"));
    QString theirs = dir.filePath(QStringLiteral("theirs.db"));

    Fixture()
    {
        writePlainFile(plain);
        opensslEnc(false, plain, cipher);
    }

    // Resets our file to the given content; openssl's output is simply overwritten.
    void prepare(const QString& from, const QByteArray& prefix = {})
    {
        QFile::remove(ours);
        QFile file(ours);
        file.open(QIODevice::WriteOnly);
        file.write(prefix);
        QFile source(from);
        source.open(QIODevice::ReadOnly);
        while (!source.atEnd())
            file.write(source.read(1 << 20));
    }
};

void report(benchmark::State& state, double openssl, double ours)
{
    state.SetIterationTime(ours);
    state.counters["openssl_ms"] = openssl * 1e3;
    state.counters["ours_ms"] = ours * 1e3;
    state.counters["ratio"] = ours / openssl;
    state.counters["peak_rss_mb"] = peakMemoryMb();
}

void Encrypt200MB(benchmark::State& state)
{
    Fixture fixture;
    for (auto _ : state) {
        fixture.prepare(fixture.plain);
        const double openssl = opensslEnc(false, fixture.plain, fixture.theirs);
        const auto start = Clock::now();
        QCoro::waitFor(encryptDatabaseFile(fixture.ours, kPassphrase));
        const double ours = seconds(start);
        if (openssl < 0 || !sameBytes(fixture.ours, 5, fixture.theirs)) {
            state.SkipWithError("the two sides disagree");
            return;
        }
        report(state, openssl, ours);
    }
}

void Decrypt200MB(benchmark::State& state)
{
    Fixture fixture;
    for (auto _ : state) {
        fixture.prepare(fixture.cipher, QByteArrayLiteral("LMENC"));
        const double openssl = opensslEnc(true, fixture.cipher, fixture.theirs);
        const auto start = Clock::now();
        QCoro::waitFor(decryptDatabaseFile(fixture.ours, kPassphrase));
        const double ours = seconds(start);
        if (openssl < 0 || !sameBytes(fixture.ours, 0, fixture.theirs)) {
            state.SkipWithError("the two sides disagree");
            return;
        }
        report(state, openssl, ours);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    larkmend::platform::setConsoleSink([](const QString&) {}); // the benchmark's table is the only output
    larkmend::bench::registerTimed("Encrypt200MB", Encrypt200MB, 3);
    larkmend::bench::registerTimed("Decrypt200MB", Decrypt200MB, 3);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
