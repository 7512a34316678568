#pragma once

#include "large_shop_generator.h"

#include "platform/sqlite/database.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <optional>

namespace larkmend::shell {
class AppScope;
}

namespace larkmend::bench {

// The shop a benchmark program measures: the folder given as --shop=DIR, or a folder in `scratch` that the
// program builds the shop into (`build`).
struct ShopFolder {
    QString path;
    bool build = false;
};

// As the program does at its start on Linux: local times without re-reading /etc/localtime for each one. Call
// before the application object.
void useProgramTimeZone();
// As a program that shows screens starts here: the program's time zone and, unless one is set, the offscreen
// platform. Call before the application object.
void prepareScreensProgram();

// Finds the shop's folder and points the drive roots at it, the standard folders into `scratch` and the console
// nowhere, as a benchmark's environment.
ShopFolder prepareShopFolder(int argc, char** argv, const QTemporaryDir& scratch);

// Generates the shop into the open database without waiting for the disk on each write: the file is new, and a
// crash while it is written costs only a new run.
QCoro::Task<GeneratedShop> generateScratchShop(ShopSize size, quint32 seed);

// Waits until the scope has loaded, then logs the shop's owner in, as a user would at the start. False, said on
// stderr, when `folder` holds no shop to log in to.
bool logInToShop(shell::AppScope& scope, const QString& folder);

// Logs the shop's owner in (logInToShop), has the business data follow the shop's company and waits until it has
// loaded: the company's id, none when `folder` holds no shop.
std::optional<qint64> logInAndLoadShop(shell::AppScope& scope, const QString& folder);

// Runs the event loop, waiting for events, until `done` answers true.
void runEventsUntil(const std::function<bool()>& done);

// Runs the event loop until none of the holders is loading.
template<typename... Holders>
void waitForLoads(const Holders&... holders)
{
    runEventsUntil([&holders...] { return !(holders.isLoading() || ...); });
}

// Processes events until the search indexes of `lists` (their tables in "search") are complete and current.
void awaitSearchIndexes(const sqlite::Database& db, const QStringList& lists);
// Builds the three search indexes, processing events until they are complete and current, so a searched list is
// measured as it reads once its index is.
void buildSearchIndexes(const sqlite::Database& db);

} // namespace larkmend::bench
