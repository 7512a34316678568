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

#include <QCoroSignal>

namespace larkmend::data {

namespace {

const QString kRestoring = QStringLiteral("Database is currently being restored. Please wait.");

void enableForeignKeys(sqlite::Executor& db)
{
    db.execute(QStringLiteral("PRAGMA foreign_keys = ON;"));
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
        .onConfigure = enableForeignKeys,
        .onCreate = onCreateDatabase,
        .onUpgrade = onUpgradeDatabase,
        // Stamping a newer file with our version would make that newer version run its migrations again.
        .stampNewerVersion = false,
        // A share that is not mounted must never get an empty database created on it.
        .createIfMissing = !pairedClient,
    };
}

QCoro::Task<AppDatabase::Opened> AppDatabase::openFile()
{
    const platform::Preferences* preferences = co_await platform::Preferences::instance();
    const bool pairedClient = pairedHostIp(*preferences).has_value();
    const QString path = co_await resolveDatabasePath();

    // A paired client uses the host's file as it is; only the host encrypts and decrypts it.
    if (pairedClient) {
        const bool encrypted = co_await isEncryptedDatabaseFile(path);
        if (encrypted)
            throw platform::AppError(QStringLiteral("The host's database is closed and encrypted. Start Larkmend "
                                                    "on the host PC, then try again."));
    } else {
        const QString passphrase = co_await databasePassphrase();
        co_await decryptDatabaseFile(path, passphrase);
    }

    sqlite::Database db = co_await sqlite::Database::open(path, openOptions(pairedClient));
    const sqlite::Rows version = co_await db.rawQuery(QStringLiteral("PRAGMA user_version"));
    const int stored = version.isEmpty() ? 0 : version.first().value(QStringLiteral("user_version")).toInt();
    if (stored > kDatabaseVersion) {
        platform::consoleLine(QStringLiteral("Database version %1 is newer than this application's %2: opened "
                                             "without changes")
                                  .arg(stored)
                                  .arg(kDatabaseVersion));
    } else {
        auto indexing = db.run(createListIndexes);
        co_await indexing;
    }
    co_return Opened{db, path, !pairedClient};
}

QCoro::Task<sqlite::Database> AppDatabase::openAppDatabase()
{
    const Opened opened = co_await openFile();
    co_return opened.database;
}

QCoro::Task<sqlite::Database> AppDatabase::getDatabase()
{
    for (;;) {
        if (m_restoring)
            throw platform::AppError(kRestoring);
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
    ++m_openAttempts;
    m_lastOpenFailure = nullptr;
    std::optional<Opened> opened;
    try {
        opened = co_await openFile();
    } catch (...) {
        m_lastOpenFailure = std::current_exception();
    }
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
    while (m_busy == Busy::Opening)
        co_await qCoro(this, &AppDatabase::settled);
    // A second close while one is under way has nothing left to do.
    if (m_busy == Busy::Closing || !m_cached)
        co_return;

    m_busy = Busy::Closing;
    const Opened opened = *m_cached;
    m_cached.reset();
    std::exception_ptr closeFailure;
    try {
        co_await opened.database.close();
    } catch (...) {
        closeFailure = std::current_exception();
    }
    if (!closeFailure && opened.encryptedAtRest) {
        try {
            const QString passphrase = co_await databasePassphrase();
            co_await encryptDatabaseFile(opened.path, passphrase);
        } catch (const std::exception& error) {
            platform::consoleLine(QStringLiteral("Error encrypting DB file at rest: ") +
                                  platform::describeError(error));
        }
    }
    m_busy = Busy::No;
    emit settled();
    if (closeFailure)
        std::rethrow_exception(closeFailure);
}

QCoro::Task<void> AppDatabase::closeForShutdown()
{
    m_shutDown = true;
    co_await closeAndEncryptDatabase();
}

void AppDatabase::encryptOnAppPause(platform::AppLifecycleState state)
{
    if (state == platform::AppLifecycleState::Paused || state == platform::AppLifecycleState::Detached)
        closeAndEncryptDatabase(); // started, not awaited
}

} // namespace larkmend::data
