// Builds a large shop database in a folder, for benchmarks and for trying the application on realistic
// volumes:
//
//     generate_shop --out /tmp/shop [--scale 0.1] [--seed 26]
//
// The folder takes the place of a data drive: the database is written to <out>/Larkmend/larkmend.db and left
// encrypted at rest, as the application leaves it, so the application opens it when LARKMEND_DRIVE_ROOTS
// names the folder.

#include "bench_shop_folder.h"
#include "large_shop_generator.h"

#include "data/app_database.h"
#include "platform/app_error.h"
#include "platform/drive_roots.h"
#include "platform/standard_folders.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>
#include <optional>

using namespace larkmend;

namespace {

// The built shop, or none after printing why it could not be built.
QCoro::Task<std::optional<bench::GeneratedShop>> generate(bench::ShopSize size, quint32 seed)
{
    try {
        data::AppDatabase& database = data::AppDatabase::instance();
        auto generating = bench::generateScratchShop(size, seed);
        const bench::GeneratedShop shop = co_await generating;
        auto closing = database.closeAndEncryptDatabase();
        co_await closing;
        co_return shop;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "The shop could not be built: %s\n", qPrintable(platform::describeError(error)));
    }
    co_return std::nullopt;
}

void fail(const QString& message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    std::exit(1);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Builds a large shop database in a folder."));
    parser.addHelpOption();
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("The folder to build it in."),
                                       QStringLiteral("folder"));
    const QCommandLineOption scaleOption(QStringLiteral("scale"),
                                         QStringLiteral("Share of the full size (20,000 clients, 100,000 bills, ...)."),
                                         QStringLiteral("factor"), QStringLiteral("1"));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Seed of the random choices."),
                                        QStringLiteral("number"), QStringLiteral("26"));
    parser.addOptions({outOption, scaleOption, seedOption});
    parser.process(application);

    const QString out = parser.value(outOption);
    bool scaleRead = false;
    const double scale = parser.value(scaleOption).toDouble(&scaleRead);
    bool seedRead = false;
    const quint32 seed = parser.value(seedOption).toUInt(&seedRead);
    if (out.isEmpty() || !scaleRead || scale <= 0.0 || !seedRead)
        fail(QStringLiteral("Usage: generate_shop --out <folder> [--scale <factor>] [--seed <number>]"));
    const QString folder = QFileInfo(out).absoluteFilePath();
    const QString path = QDir(folder).filePath(QStringLiteral("Larkmend/larkmend.db"));
    if (QFileInfo::exists(path))
        fail(QStringLiteral("%1 exists already; remove it or choose another folder.").arg(path));
    QDir().mkpath(folder);

    // The folder is the only drive; this program's own preferences stay inside it.
    platform::StandardFolders::setRootForTests(QDir(folder).filePath(QStringLiteral(".generator")));
    platform::DriveRoots::setRootsForTests({folder});

    QElapsedTimer timer;
    timer.start();
    if (!QCoro::waitFor(generate(bench::ShopSize().scaled(scale), seed)))
        return 1;
    std::printf("Built %s in %.1f s.\n", qPrintable(path), double(timer.elapsed()) / 1000.0);
    std::printf("Start Larkmend on it with: LARKMEND_DRIVE_ROOTS=%s build/larkmend\n", qPrintable(folder));
    std::printf("Log in to \"%s\" or \"%s\" as %s, password %s.\n", bench::kLargeShopName, bench::kSmallShopName,
                bench::kOwnerUsername, bench::kOwnerPassword);
    return 0;
}
