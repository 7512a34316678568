/*
 * Prepares the surroundings a benchmark runs in and brings the program to a measurable state.
 * Environment variables come first, before the application object, then the folders, then a
 * generated shop or a login, and last the search indexes. The waiting helpers run the Qt event
 * loop on the calling thread, so asynchronous loads can finish while the caller appears to block.
 */
#include "bench_shop_folder.h"

#include "data/app_database.h"
#include "data/business_data_state.h"
#include "data/search_index.h"
#include "platform/console.h"
#include "platform/drive_roots.h"
#include "platform/standard_folders.h"
#include "shell/app_scope.h"
#include "shell/app_state.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace larkmend::bench {

void useProgramTimeZone()
{
#ifdef Q_OS_LINUX
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
#endif
}

void prepareScreensProgram()
{
    useProgramTimeZone();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

ShopFolder prepareShopFolder(int argc, char** argv, const QTemporaryDir& scratch)
{
    ShopFolder shop;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        // The prefix is 7 characters long, so "--shop=data" leaves "data", resolved against the
        // current directory. With several such arguments the last one wins.
        if (argument.startsWith(QStringLiteral("--shop=")))
            shop.path = QDir(argument.mid(7)).absolutePath();
    }
    // Must be read before the scratch path is filled in, since an empty path is what tells that no
    // folder was given.
    shop.build = shop.path.isEmpty();
    if (shop.build)
        shop.path = scratch.filePath(QStringLiteral("shop"));
    QDir().mkpath(shop.path);
    platform::StandardFolders::setRootForTests(scratch.filePath(QStringLiteral("home")));
    platform::DriveRoots::setRootsForTests({shop.path});
    platform::setConsoleSink([](const QString&) {});
    return shop;
}

QCoro::Task<GeneratedShop> generateScratchShop(ShopSize size, quint32 seed)
{
    const sqlite::Database db = co_await data::AppDatabase::instance().getDatabase();
    // Awaited before generation begins, so the setting is already in force for the shop's writes.
    auto tuning = db.execute(QStringLiteral("PRAGMA synchronous = OFF"));
    co_await tuning;
    auto generating = generateShop(size, seed);
    const GeneratedShop shop = co_await generating;
    co_return shop;
}

bool logInToShop(shell::AppScope& scope, const QString& folder)
{
    waitForLoads(scope.appState());
    if (!QCoro::waitFor(scope.session().login(QLatin1String(kLargeShopName), QLatin1String(kOwnerUsername),
                                              QLatin1String(kOwnerPassword)))) {
        std::fprintf(stderr, "No shop to log in to in %s\n", qPrintable(folder));
        return false;
    }
    return true;
}

std::optional<qint64> logInAndLoadShop(shell::AppScope& scope, const QString& folder)
{
    if (!logInToShop(scope, folder))
        return std::nullopt;
    // Relies on the login above having succeeded, since the current company is dereferenced
    // unchecked; a company without an id counts as 0.
    const qint64 companyId = scope.session().currentCompany()->id.value_or(0);
    scope.businessData().setCurrentCompany(companyId);
    waitForLoads(scope.businessData());
    return companyId;
}

void runEventsUntil(const std::function<bool()>& done)
{
    // Each pass sleeps until an event arrives, so `done` must depend on something an event
    // changes. If it is true at the outset, no events are processed.
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

namespace {

// Whether the indexes of `lists` are complete and current.
bool indexesComplete(const sqlite::Database& db, const QStringList& lists)
{
    return QCoro::waitFor(db.run([lists](sqlite::Executor& e) {
        // Without an attached "search" database the query on search.state below would fail, so
        // this counts as not complete yet.
        if (e.rawQuery(QStringLiteral("SELECT 1 FROM pragma_database_list WHERE name = 'search'")).isEmpty())
            return false;
        // An index is current when the version stored with it equals this one: a row saved at 5 no
        // longer matches once main reports 6.
        const qint64 version =
            e.rawQuery(QStringLiteral("PRAGMA main.data_version")).first().values().first().toLongLong();
        for (const QString& list : lists) {
            if (e.rawQuery(QStringLiteral("SELECT 1 FROM search.state WHERE list = ? AND complete = 1 AND "
                                          "data_version = ?"),
                           {list, version})
                    .isEmpty())
                return false;
        }
        return true;
    }));
}

} // namespace

void awaitSearchIndexes(const sqlite::Database& db, const QStringList& lists)
{
    // Completion shows in a table rather than as an event, so this polls without
    // WaitForMoreEvents, which could sleep past it.
    while (!indexesComplete(db, lists))
        QCoreApplication::processEvents();
}

void buildSearchIndexes(const sqlite::Database& db)
{
    const QStringList lists{QStringLiteral("bill_terms"), QStringLiteral("payment_terms"), QStringLiteral("job_terms")};
    // All three builds are requested before the single wait below.
    for (const QString& list : lists)
        data::buildSearchIndexInIdleTime(db, list);
    awaitSearchIndexes(db, lists);
}

} // namespace larkmend::bench
