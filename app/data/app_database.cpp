#include "data/app_database.h"

#include "data/database_encryption.h"
#include "data/database_indexes.h"
#include "data/database_location.h"
#include "data/database_migrations.h"
#include "data/database_passphrase.h"
#include "data/database_schema.h"
#include "platform/app_error.h"
#include "platform/console.h"
#include "platform/preferences.h"

#include "platform/sqlite/database_error.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QtConcurrent/QtConcurrentRun>

#include <filesystem>
#include <system_error>

namespace larkmend::data {

QString lockFilePath(const QString& databasePath)
{
    return databasePath + QStringLiteral(".lock");
}

QString stagingFilePath(const QString& databasePath)
{
    return databasePath + QStringLiteral(".opening");
}

namespace {

const QString kRestoring = QStringLiteral("Database is currently being restored. Please wait.");
const QString kAlreadyRunning = QStringLiteral("Larkmend is already running");
const QString kHostClosed =
    QStringLiteral("The host PC has closed the shared database. Start Larkmend on the host and try again.");

// The decrypted copy, its journal and the partial copy that a decryption killed half-way leaves behind
// ("<staging>.XXXXXX"): plain bytes that must not outlive the open.
void removeStagingFiles(const QString& staging)
{
    const QFileInfo info(staging);
    QDir folder = info.absoluteDir();
    for (const QString& name : folder.entryList({info.fileName() + QLatin1Char('*')}, QDir::Files | QDir::Hidden))
        folder.remove(name);
}

void configureConnection(sqlite::Executor& db)
{
    db.execute(QStringLiteral("PRAGMA foreign_keys = ON;"));
    // A searched list reaches the rows its search index found one by one, all over the long tables (a shop's
    // 100,000 repair jobs are some 20 MB): with the default 2 MB of pages each search read them from the file
    // again. The connection keeps up to 32 MB; nothing of it is stored in the file.
    db.execute(QStringLiteral("PRAGMA cache_size = -32768;"));
}

} // namespace

AppDatabase::AppDatabase() = default;

AppDatabase& AppDatabase::instance()
{
    static AppDatabase database;
    return database;
}

sqlite::OpenOptions AppDatabase::openOptions(bool pairedClient)
{
    return {
        .version = kDatabaseVersion,
        .onConfigure = configureConnection,
        .onCreate = onCreateDatabase,
        .onUpgrade = onUpgradeDatabase,
        // Stamping a newer file with our version would make that newer version run its migrations again.
        .stampNewerVersion = false,
        // A share that is not mounted must never get an empty database created on it.
        .createIfMissing = !pairedClient,
    };
}

QCoro::Task<sqlite::Database> AppDatabase::openAndPrepare(QString path, bool pairedClient, bool trial)
{
    sqlite::Database db = co_await sqlite::Database::open(path, openOptions(pairedClient));
    std::exception_ptr failure;
    try {
        const sqlite::Rows version = co_await db.rawQuery(QStringLiteral("PRAGMA user_version"));
        const int stored = version.isEmpty() ? 0 : version.first().value(QStringLiteral("user_version")).toInt();
        if (stored > kDatabaseVersion) {
            if (!trial)
                platform::consoleLine(QStringLiteral("Database version %1 is newer than this application's %2: opened "
                                                     "without changes")
                                          .arg(stored)
                                          .arg(kDatabaseVersion));
        } else {
            auto indexing = db.run(createListIndexes);
            co_await indexing;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Nothing keeps a connection that failed its preparation: it would hold the file open for good.
        co_await db.close();
        std::rethrow_exception(failure);
    }
    co_return db;
}

QCoro::Task<void> AppDatabase::lockDatabaseAt(QString path)
{
    if (m_lock && m_lockedPath == path)
        co_return;
    releaseLock();
    // A future carries no exception of ours: the failure crosses as a message.
    QFuture<std::pair<std::shared_ptr<QLockFile>, QString>> locking = QtConcurrent::run([path] {
        auto lock = std::make_shared<QLockFile>(lockFilePath(path));
        // Only a lock whose process is gone is stale: a copy may run for weeks.
        lock->setStaleLockTime(0);
        if (lock->tryLock(0))
            return std::pair(lock, QString());
        // A copy killed while it wrote its lock leaves one that names nobody: nothing holds it.
        qint64 pid = 0;
        QString host;
        QString application;
        if (lock->error() == QLockFile::LockFailedError && !lock->getLockInfo(&pid, &host, &application) &&
            lock->removeStaleLockFile() && lock->tryLock(0))
            return std::pair(lock, QString());
        if (lock->error() == QLockFile::LockFailedError)
            return std::pair(std::shared_ptr<QLockFile>(), kAlreadyRunning);
        return std::pair(std::shared_ptr<QLockFile>(),
                         QStringLiteral("Cannot create the lock file %1").arg(lockFilePath(path)));
    });
    const auto locked = co_await locking;
    if (locked.second == kAlreadyRunning)
        throw DatabaseInUseError(locked.second);
    if (!locked.first)
        throw platform::AppError(locked.second);
    m_lock = locked.first;
    m_lockedPath = path;
}

void AppDatabase::releaseLock()
{
    if (m_lock)
        m_lock->unlock();
    m_lock.reset();
    m_lockedPath.clear();
}

QCoro::Task<AppDatabase::Claim> AppDatabase::claimDatabase()
{
    Claim claim;
    try {
        const platform::Preferences* preferences = co_await platform::Preferences::instance();
        if (pairedHostIp(*preferences))
            co_return claim; // the host's file is shared by design
        claim.path = co_await resolveDatabasePath();
        co_await lockDatabaseAt(claim.path);
    } catch (const DatabaseInUseError&) {
        claim.claimed = false;
    } catch (const std::exception&) {
        // The open meets the same failure and shows it with its advice.
        claim.path.clear();
    }
    co_return claim;
}

QCoro::Task<AppDatabase::Opened> AppDatabase::openFile()
{
    m_stage = Stage::Locating;
    m_openingPath.clear();
    const platform::Preferences* preferences = co_await platform::Preferences::instance();
    const bool pairedClient = pairedHostIp(*preferences).has_value();
    const QString path = co_await resolveDatabasePath();
    m_openingPath = path;

    // A paired client uses the host's file as it is; only the host encrypts and decrypts it.
    if (pairedClient) {
        m_stage = Stage::Opening;
        const bool encrypted = co_await isEncryptedDatabaseFile(path);
        if (encrypted)
            throw platform::AppError(kHostClosed);
        const sqlite::Database db = co_await openAndPrepare(path, true, false);
        co_return Opened{db, path, false};
    }

    m_stage = Stage::Locking;
    co_await lockDatabaseAt(path);

    m_stage = Stage::Decrypting;
    const QString passphrase = co_await databasePassphrase();
    const QString staging = stagingFilePath(path);
    QFuture<void> clearing = QtConcurrent::run(removeStagingFiles, staging);
    co_await clearing; // what a run that died during its open left behind
    const bool decrypted = co_await decryptDatabaseFileInto(path, staging, passphrase);

    m_stage = Stage::Opening;
    if (decrypted) {
        // The decrypted copy is opened (and migrated) beside the encrypted file, which stays as it is until
        // that open has worked.
        std::exception_ptr failure;
        try {
            const sqlite::Database trial = co_await openAndPrepare(staging, false, true);
            co_await trial.close();
        } catch (...) {
            failure = std::current_exception();
        }
        QFuture<QString> placing = QtConcurrent::run([staging, path, failed = bool(failure)] {
            if (failed) {
                removeStagingFiles(staging);
                return QString();
            }
            std::error_code error;
            std::filesystem::rename(staging.toStdU16String(), path.toStdU16String(), error);
            if (error) {
                removeStagingFiles(staging);
                return QString::fromStdString(error.message());
            }
            return QString();
        });
        const QString placeError = co_await placing;
        if (failure)
            std::rethrow_exception(failure);
        if (!placeError.isEmpty())
            throw platform::AppError(QStringLiteral("Cannot replace %1: %2").arg(path, placeError));
        platform::consoleLine(QStringLiteral("Database decrypted from rest: ") + path);
    } else if (QFileInfo(path).size() > 0 && m_busy != Busy::Replacing) {
        // A file that an import has just put in place is plain by design, not left open by a run.
        platform::consoleLine(QStringLiteral("Database found decrypted (the last run did not close it); opened as "
                                             "it is: ") +
                              path);
    }

    std::exception_ptr failure;
    sqlite::Database db;
    try {
        db = co_await openAndPrepare(path, false, false);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (decrypted) {
            // Put the encryption back: nothing is open that a close would encrypt.
            try {
                co_await encryptDatabaseFile(path, passphrase);
            } catch (const std::exception& error) {
                platform::consoleLine(QStringLiteral("Error encrypting DB file at rest: ") +
                                      platform::describeError(error));
            }
        }
        std::rethrow_exception(failure);
    }
    co_return Opened{db, path, true};
}

void AppDatabase::noteOpenFailure(std::exception_ptr failure)
{
    OpenFailure noted;
    noted.path = m_openingPath;
    try {
        std::rethrow_exception(failure);
    } catch (const DatabaseFolderError& error) {
        noted.reason = error.message();
        noted.path = error.databasePath();
    } catch (const platform::AppError& error) {
        noted.reason = error.message();
    } catch (const sqlite::DatabaseError& error) {
        noted.reason = error.message();
    } catch (const std::exception& error) {
        noted.reason = QString::fromUtf8(error.what());
    } catch (...) {
        noted.reason = QStringLiteral("Unknown error");
    }
    switch (m_stage) {
    case Stage::Locating:
        noted.advice = QStringLiteral("Check that the drive holding the Larkmend folder is connected and that the "
                                      "folder can be written, then press Retry. Larkmend never replaces an existing "
                                      "database with an empty one.");
        break;
    case Stage::Locking:
        noted.advice = QStringLiteral("Another copy of Larkmend is using this database. Close it, then press Retry.");
        break;
    case Stage::Decrypting:
        noted.advice = QStringLiteral("The file could not be decrypted: the database passphrase may differ from the "
                                      "one that encrypted it, or the file is damaged. Check the passphrase or restore "
                                      "a backup, then press Retry. The file was left as it was.");
        break;
    case Stage::Opening:
        noted.advice = QStringLiteral("The file may be damaged, from a newer version, or in use by another program. "
                                      "Close other programs that use it, check the drive has free space, or restore "
                                      "a backup, then press Retry. The file was left encrypted.");
        break;
    }
    m_openFailure = noted;
}

QCoro::Task<sqlite::Database> AppDatabase::openAppDatabase()
{
    const Opened opened = co_await openFile();
    co_return opened.database;
}

QCoro::Task<sqlite::Database> AppDatabase::getDatabase()
{
    for (;;) {
        if (m_restoring) {
            m_openFailure = OpenFailure{kRestoring, m_lockedPath,
                                        QStringLiteral("A backup is replacing the database. Wait until it has "
                                                       "finished, then press Retry.")};
            throw platform::AppError(kRestoring);
        }
        if (m_shutDown)
            throw platform::AppError(QStringLiteral("The application is closing."));
        // A copy: QCoro's co_return of an lvalue moves from it, which would empty the kept handle.
        if (m_cached)
            co_return sqlite::Database(m_cached->database);
        if (m_busy == Busy::No)
            break;
        const quint64 attempt = m_openAttempts;
        const bool joiningOpen = m_busy == Busy::Opening;
        co_await qCoro(this, &AppDatabase::settled);
        // Callers that waited for an open share its failure rather than starting another open at once.
        if (joiningOpen && !m_cached && attempt == m_openAttempts && m_lastOpenFailure)
            std::rethrow_exception(m_lastOpenFailure);
    }

    m_busy = Busy::Opening;
    auto opening = openAndKeep();
    const sqlite::Database db = co_await opening;
    co_return db;
}

QCoro::Task<sqlite::Database> AppDatabase::openAndKeep()
{
    ++m_openAttempts;
    m_lastOpenFailure = nullptr;
    std::optional<Opened> opened;
    try {
        opened = co_await openFile();
    } catch (...) {
        m_lastOpenFailure = std::current_exception();
    }
    if (m_lastOpenFailure)
        noteOpenFailure(m_lastOpenFailure);
    else
        m_openFailure.reset();
    m_cached = opened;
    m_busy = Busy::No;
    const std::exception_ptr failure = m_lastOpenFailure;
    emit settled();
    if (failure)
        std::rethrow_exception(failure);
    co_return opened->database;
}

QCoro::Task<void> AppDatabase::closeAndEncryptDatabase()
{
    while (m_busy == Busy::Opening || m_busy == Busy::Replacing)
        co_await qCoro(this, &AppDatabase::settled);
    // A second close while one is under way has nothing left to do.
    if (m_busy == Busy::Closing || !m_cached)
        co_return;

    m_busy = Busy::Closing;
    m_encryptionFailure.reset();
    auto closing = closeKept();
    const auto [opened, closeFailure] = co_await closing;
    if (!closeFailure && opened.encryptedAtRest) {
        try {
            const QString passphrase = co_await databasePassphrase();
            co_await encryptDatabaseFile(opened.path, passphrase);
        } catch (const std::exception& error) {
            platform::consoleLine(QStringLiteral("Error encrypting DB file at rest: ") +
                                  platform::describeError(error));
            m_encryptionFailure = platform::describeError(error);
        }
    }
    m_busy = Busy::No;
    emit settled();
    if (closeFailure)
        std::rethrow_exception(closeFailure);
}

QCoro::Task<std::pair<AppDatabase::Opened, std::exception_ptr>> AppDatabase::closeKept()
{
    const Opened opened = *m_cached;
    m_cached.reset();
    std::exception_ptr failure;
    try {
        co_await opened.database.close();
    } catch (...) {
        failure = std::current_exception();
    }
    co_return std::pair(opened, failure);
}

QCoro::Task<void> AppDatabase::closeForReplacing()
{
    while (m_busy != Busy::No)
        co_await qCoro(this, &AppDatabase::settled);
    m_busy = Busy::Replacing;
    if (!m_cached)
        co_return;
    auto closing = closeKept();
    const std::exception_ptr closeFailure = (co_await closing).second;
    if (closeFailure) {
        m_busy = Busy::No;
        emit settled();
        std::rethrow_exception(closeFailure);
    }
}

QCoro::Task<sqlite::Database> AppDatabase::reopenAfterReplacing()
{
    auto opening = openAndKeep();
    const sqlite::Database db = co_await opening;
    co_return db;
}

QCoro::Task<std::optional<QString>> AppDatabase::closeForShutdown()
{
    m_shutDown = true;
    m_encryptionFailure.reset();
    co_await closeAndEncryptDatabase();
    releaseLock();
    const std::optional<QString> failure = m_encryptionFailure;
    co_return failure;
}

void AppDatabase::encryptOnAppPause(platform::AppLifecycleState state)
{
    if (state == platform::AppLifecycleState::Detached)
        closeAndEncryptDatabase(); // started, not awaited
    else if (state == platform::AppLifecycleState::Paused)
        encryptUnlessHosting(); // started, not awaited
}

QCoro::Task<void> AppDatabase::encryptUnlessHosting()
{
    const platform::Preferences* preferences = co_await platform::Preferences::instance();
    // Paired PCs work on the plain file through the share, and cannot open it encrypted: a host that only pauses
    // keeps it open for them. Its real exit encrypts it.
    if (hostsPairedPcs(*preferences))
        co_return;
    co_await closeAndEncryptDatabase();
}

} // namespace larkmend::data
