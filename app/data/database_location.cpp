/*
 * Settles where the database file and the images folder lie. A paired PC gets paths on its host's
 * share, built without touching the drives. Any other PC gets the first drive that already holds a
 * database, otherwise the first that takes a probe write, and a standard folder when none does.
 * Both coroutines read the preferences first and leave the disk work to a worker, and no result is
 * kept, so each call looks at the drives afresh.
 */
#include "data/database_location.h"

#include "platform/console.h"
#include "platform/drive_roots.h"
#include "platform/host_share.h"
#include "platform/preferences.h"
#include "platform/standard_folders.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <utility>

namespace larkmend::data {

namespace {

const QString kDataFolder = QStringLiteral("Larkmend");
const QString kImagesFolder = QStringLiteral("LarkmendImages");
const QString kDatabaseFile = QStringLiteral("larkmend.db");
const QString kProbeFile = QStringLiteral(".test_write");

QString dataFolderOn(const QString& drive)
{
    return QDir(drive).filePath(kDataFolder);
}

QString imagesFolderIn(const QString& dataFolder)
{
    return QDir(dataFolder).filePath(kImagesFolder);
}

// Creates the images folder on `drive` when missing and writes and deletes a probe file in it.
bool canWriteOn(const QString& drive)
{
    // Making the images folder makes the data folder above it too, which the database copy relies
    // on: for "D:/" the probe runs in D:/Larkmend/LarkmendImages.
    const QString folder = imagesFolderIn(dataFolderOn(drive));
    return QDir().mkpath(folder) && !folderWriteFailure(folder);
}

// The database at `path` exists: its folder must take the journal and the encrypted copy, and the file its
// writes, or the shop's data would be passed over or left decrypted.
void requireWritableDatabase(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (const auto failure = folderWriteFailure(folder)) {
        throw DatabaseFolderError(QStringLiteral("The database folder is read-only (%1).").arg(*failure),
                                  QDir::toNativeSeparators(path));
    }
    // A folder that takes new files can still hold a file marked read-only, so the probe alone
    // does not settle it.
    if (!QFileInfo(path).isWritable())
        throw DatabaseFolderError(QStringLiteral("The database file is read-only."), QDir::toNativeSeparators(path));
}

struct ResolvedPath {
    QString path;
    QString consoleLine; // what the one-time migration has to say, printed on the UI thread
};

ResolvedPath resolveLocalDatabasePath()
{
    const QString supportFolder = platform::StandardFolders::applicationSupport();
    const QString supportFile = QDir(supportFolder).filePath(kDatabaseFile);
    // A drive that holds the database is chosen even when it cannot be written: the open then says why.
    for (const QString& drive : platform::DriveRoots::roots()) {
        const QString path = QDir(dataFolderOn(drive)).filePath(kDatabaseFile);
        if (QFileInfo::exists(path)) {
            // Throwing here ends the search, so a later drive's database is not opened in place of
            // this one.
            requireWritableDatabase(path);
            return {path, {}};
        }
    }
    // Reached only when the loop found no database on a drive, so this normally gives the first
    // writable one.
    const std::optional<QString> drive = probeDataDrive();
    if (!drive) {
        QDir().mkpath(supportFolder);
        if (QFileInfo::exists(supportFile))
            requireWritableDatabase(supportFile);
        return {supportFile, {}};
    }

    const QString path = QDir(dataFolderOn(*drive)).filePath(kDatabaseFile);
    // The copy is made only where it cannot replace a database. The support file stays behind, but
    // the next call finds the drive's file in the loop above and does not copy again.
    if (!QFileInfo::exists(supportFile) || QFileInfo::exists(path))
        return {path, {}};
    QFile source(supportFile);
    if (!source.copy(path))
        return {path, QStringLiteral("Error migrating database: ") + source.errorString()};
    return {path, QStringLiteral("Successfully migrated database to ") + QDir::toNativeSeparators(path)};
}

QString resolveLocalImagesFolder()
{
    const std::optional<QString> drive = probeDataDrive();
    // The documents folder is returned as it is, with no images folder inside it.
    return drive ? imagesFolderIn(dataFolderOn(*drive)) : platform::StandardFolders::documents();
}

} // namespace

std::optional<QString> pairedHostIp(const platform::Preferences& preferences)
{
    // The flag decides first: an address left in the preferences counts for nothing while it is
    // off, and the flag without an address means the local database.
    if (!preferences.getBool(QStringLiteral("isPairedClient")).value_or(false))
        return std::nullopt;
    const QString ip = preferences.getString(QStringLiteral("pairedHostIp")).value_or(QString());
    return ip.isEmpty() ? std::nullopt : std::optional(ip);
}

bool hostsPairedPcs(const platform::Preferences& preferences)
{
    return preferences.getBool(QStringLiteral("isLanHost")).value_or(false);
}

std::optional<QString> folderWriteFailure(const QString& folder)
{
    // The folder must exist already, since opening a file creates none. A file with the probe's
    // name is emptied and then deleted.
    QFile probe(QDir(folder).filePath(kProbeFile));
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return probe.errorString();
    const bool written = probe.write("test") == 4;
    // Taken before close() and remove(), which reset the file's error.
    const QString writeError = probe.errorString();
    probe.close();
    // A folder that lets files be created but not deleted counts as a failure too.
    if (!probe.remove())
        return probe.errorString();
    if (!written)
        return writeError;
    return std::nullopt;
}

std::optional<QString> probeDataDrive()
{
    const QStringList drives = platform::DriveRoots::roots();
    // Two passes, so that a database outranks drive order: with D: empty and E: holding one, both
    // writable, E: is returned. If E: cannot be written, the second pass gives D:.
    for (const QString& drive : drives) {
        if (QFileInfo::exists(QDir(dataFolderOn(drive)).filePath(kDatabaseFile)) && canWriteOn(drive))
            return drive;
    }
    for (const QString& drive : drives) {
        if (canWriteOn(drive))
            return drive;
    }
    return std::nullopt;
}

QCoro::Task<QString> resolveDatabasePath()
{
    const platform::Preferences* preferences = co_await platform::Preferences::instance();
    if (const auto host = pairedHostIp(*preferences))
        co_return QDir(platform::HostShare::folder(*host)).filePath(kDatabaseFile);

    QFuture<std::pair<ResolvedPath, std::exception_ptr>> resolving = QtConcurrent::run([] {
        // A future carries no exception of ours: the failure crosses as a pointer.
        std::pair<ResolvedPath, std::exception_ptr> outcome;
        try {
            // The DatabaseFolderError of a read-only database takes this way to the awaiting
            // caller.
            outcome.first = resolveLocalDatabasePath();
        } catch (...) {
            outcome.second = std::current_exception();
        }
        return outcome;
    });
    const auto outcome = co_await resolving;
    if (outcome.second)
        std::rethrow_exception(outcome.second);
    const ResolvedPath& resolved = outcome.first;
    if (!resolved.consoleLine.isEmpty())
        platform::consoleLine(resolved.consoleLine);
    co_return resolved.path;
}

QCoro::Task<QString> resolveImagesFolder()
{
    const platform::Preferences* preferences = co_await platform::Preferences::instance();
    if (const auto host = pairedHostIp(*preferences)) {
        // The share stands for the data folder itself, so the images folder lies directly in it,
        // beside the database.
        const QString folder = imagesFolderIn(platform::HostShare::folder(*host));
        QFuture<bool> creating = QtConcurrent::run([folder] { return QDir().mkpath(folder); });
        co_await creating; // a share that cannot be reached now may be there later: the failure is ignored
        co_return folder;
    }
    QFuture<QString> resolving = QtConcurrent::run(resolveLocalImagesFolder);
    co_return co_await resolving;
}

} // namespace larkmend::data
