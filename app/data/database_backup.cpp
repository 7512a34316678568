#include "data/database_backup.h"

#include "data/database_encryption.h"
#include "data/database_location.h"
#include "data/database_migrations.h"
#include "data/database_passphrase.h"
#include "data/database_schema.h"
#include "platform/app_error.h"
#include "platform/background_task.h"
#include "platform/console.h"
#include "platform/file_write.h"
#include "platform/preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace larkmend::data {

namespace {

// Beside the database: the snapshot of an export, the backup an import checks, the file an import replaces
// while the backup is being opened.
QString exportStagingPath(const QString& databasePath)
{
    return databasePath + QStringLiteral(".export");
}

QString importStagingPath(const QString& databasePath)
{
    return databasePath + QStringLiteral(".import");
}

QString replacedPath(const QString& databasePath)
{
    return databasePath + QStringLiteral(".previous");
}

void copyReplacing(const QString& from, const QString& to)
{
    QFile::remove(to);
    QFile source(from);
    if (!source.copy(to))
        throw platform::AppError(QStringLiteral("Cannot copy %1: %2").arg(from, source.errorString()));
}

// Whether the two names lead to one file, existing or not: links and ".." resolved, and letter case ignored
// where the file system ignores it.
bool isSameFile(const QString& one, const QString& other)
{
    const auto resolved = [](const QString& name) {
        std::error_code error;
        const std::filesystem::path full = std::filesystem::weakly_canonical(name.toStdU16String(), error);
        return error ? QFileInfo(name).absoluteFilePath() : QString::fromStdU16String(full.u16string());
    };
#ifdef Q_OS_WIN
    constexpr Qt::CaseSensitivity kCase = Qt::CaseInsensitive;
#else
    constexpr Qt::CaseSensitivity kCase = Qt::CaseSensitive;
#endif
    return resolved(one).compare(resolved(other), kCase) == 0;
}

QCoro::Task<void> inBackground(std::function<void()> work)
{
    auto running = platform::runInBackground<bool>([work = std::move(work)] {
        work();
        return true;
    });
    co_await running;
}

// Removes what a failed step left, then lets its failure through.
QCoro::Task<void> removeThenRethrow(QString file, std::exception_ptr failure)
{
    auto removing = inBackground([file] { QFile::remove(file); });
    co_await removing;
    std::rethrow_exception(failure);
}

// What keeps the file from holding exactly the tables and columns of this version; empty when nothing does.
QString schemaMismatch(sqlite::Executor& db)
{
    const QStringList schemaTables = tableNames();
    QStringList held;
    for (const sqlite::Row& row : db.rawQuery(QStringLiteral(
             "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'")))
        held.append(row.value(QStringLiteral("name")).toString());
    for (const QString& table : schemaTables) {
        if (!held.contains(table))
            return QStringLiteral("it holds no table \"%1\"").arg(table);
    }
    for (const QString& table : std::as_const(held)) {
        if (!schemaTables.contains(table))
            return QStringLiteral("its table \"%1\" is not one of Larkmend's").arg(table);
    }
    for (const QString& table : schemaTables) {
        const QStringList expected = columnNames(table);
        QStringList columns;
        // The table's name comes from the schema, not from the file.
        for (const sqlite::Row& row : db.rawQuery(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
            columns.append(row.value(QStringLiteral("name")).toString());
        for (const QString& column : expected) {
            if (!columns.contains(column))
                return QStringLiteral("its table \"%1\" has no column \"%2\"").arg(table, column);
        }
        for (const QString& column : std::as_const(columns)) {
            if (!expected.contains(column))
                return QStringLiteral("its table \"%1\" has a column \"%2\" that is not Larkmend's").arg(table, column);
        }
    }
    return {};
}

// Brings the checked copy to this version with the migrations that an open would run, then compares it with
// this version's schema: what a file of its version may lack, the migrations add, and whatever is still missing
// or foreign refuses the file before it replaces anything.
QCoro::Task<void> checkBackupSchema(QString path)
{
    const sqlite::OpenOptions options{
        .version = kDatabaseVersion,
        .onUpgrade = onUpgradeDatabase,
        .createIfMissing = false,
        .singleInstance = false,
    };
    auto opening = sqlite::Database::open(path, options);
    const sqlite::Database db = co_await opening;
    std::exception_ptr failure;
    try {
        auto comparing = db.run(schemaMismatch);
        const QString mismatch = co_await comparing;
        if (!mismatch.isEmpty())
            throw platform::AppError(QStringLiteral("The file is not a Larkmend database backup: ") + mismatch +
                                     QLatin1Char('.'));
    } catch (...) {
        failure = std::current_exception();
    }
    co_await db.close();
    if (failure)
        std::rethrow_exception(failure);
}

// A file fit to become the database: an SQLite file that passes its integrity check, is not of a newer
// version than this application and, migrated like an open would, holds exactly this version's tables.
QCoro::Task<void> checkBackupFile(QString path)
{
    auto reading = platform::runInBackground<QByteArray>([path] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw platform::AppError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
        return file.read(kSqliteHeader.size());
    });
    const QByteArray header = co_await reading;
    if (header != kSqliteHeader)
        throw platform::AppError(QStringLiteral("The file is not a Larkmend database backup."));

    sqlite::OpenOptions options;
    options.readOnly = true;
    options.createIfMissing = false;
    options.singleInstance = false;
    auto opening = sqlite::Database::open(path, options);
    const sqlite::Database db = co_await opening;
    std::exception_ptr failure;
    try {
        auto checking = db.rawQuery(QStringLiteral("PRAGMA quick_check"));
        const sqlite::Rows check = co_await checking;
        const QString verdict =
            check.isEmpty() ? QString() : check.first().value(QStringLiteral("quick_check")).toString();
        if (verdict != QLatin1String("ok"))
            throw platform::AppError(QStringLiteral("The backup is damaged: ") + verdict);
        auto versioning = db.rawQuery(QStringLiteral("PRAGMA user_version"));
        const sqlite::Rows version = co_await versioning;
        const int stored = version.isEmpty() ? 0 : version.first().value(QStringLiteral("user_version")).toInt();
        if (stored > kDatabaseVersion)
            throw platform::AppError(QStringLiteral("The backup comes from a newer version of Larkmend (database "
                                                    "version %1). Update Larkmend before importing it.")
                                         .arg(stored));
    } catch (...) {
        failure = std::current_exception();
    }
    co_await db.close();
    if (failure)
        std::rethrow_exception(failure);
    auto comparing = checkBackupSchema(path);
    co_await comparing;
}

// Copies the backup beside the database and makes it a plain, checked database file there.
QCoro::Task<void> prepareBackup(QString source, QString staging)
{
    auto copying = inBackground([source, staging] { copyReplacing(source, staging); });
    co_await copying;
    auto testing = isEncryptedDatabaseFile(staging);
    const bool encrypted = co_await testing;
    if (encrypted) {
        const QString passphrase = co_await databasePassphrase();
        auto decrypting = decryptDatabaseFile(staging, passphrase);
        co_await decrypting;
    }
    auto checking = checkBackupFile(staging);
    co_await checking;
}

// Keeps the replaced database as `kept`, encrypted like the database at rest.
QCoro::Task<void> keepReplacedFile(QString replaced, QString kept)
{
    try {
        auto keeping = inBackground([replaced, kept] { platform::renameFileReplacing(replaced, kept); });
        co_await keeping;
        const QString passphrase = co_await databasePassphrase();
        auto encrypting = encryptDatabaseFile(kept, passphrase);
        co_await encrypting;
    } catch (const std::exception& error) {
        platform::consoleLine(QStringLiteral("Error keeping the replaced database: ") + platform::describeError(error));
    }
}

} // namespace

QString previousDatabasePath(const QString& databasePath)
{
    return databasePath + QStringLiteral(".bak");
}

QCoro::Task<void> exportDatabaseSnapshot(AppDatabase& database, QString target)
{
    const QString path = co_await resolveDatabasePath();
    for (const QString& own : {path, previousDatabasePath(path), lockFilePath(path), stagingFilePath(path)}) {
        if (isSameFile(target, own))
            throw platform::AppError(
                QStringLiteral("A backup cannot be written over the database or the files kept beside it: %1")
                    .arg(QDir::toNativeSeparators(target)));
    }
    const QString staging = exportStagingPath(path);
    auto clearing = inBackground([staging] { QFile::remove(staging); });
    co_await clearing;
    std::exception_ptr failure;
    try {
        const sqlite::Database db = co_await database.getDatabase();
        // The snapshot is taken by SQLite itself, on the database's worker between other calls: whole and
        // consistent, whatever else is writing.
        auto snapshot =
            db.run([staging](sqlite::Executor& e) { e.execute(QStringLiteral("VACUUM INTO ?"), {staging}); });
        co_await snapshot;
        const QString passphrase = co_await databasePassphrase();
        auto encrypting = encryptDatabaseFile(staging, passphrase);
        co_await encrypting;
        auto moving = inBackground([staging, target] { platform::moveFileReplacing(staging, target); });
        co_await moving;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        auto removing = removeThenRethrow(staging, failure);
        co_await removing;
    }
}

QCoro::Task<void> importDatabaseFile(AppDatabase& database, QString source, QString keptSuffix)
{
    const platform::Preferences* preferences = co_await platform::Preferences::instance();
    if (pairedHostIp(*preferences))
        throw platform::AppError(
            QStringLiteral("This PC uses the host PC's database. Import the backup on the host PC."));

    const QString path = co_await resolveDatabasePath();
    const QString staging = importStagingPath(path);
    const QString replaced = replacedPath(path);
    std::exception_ptr failure;
    try {
        auto preparing = prepareBackup(source, staging);
        co_await preparing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        auto removing = removeThenRethrow(staging, failure);
        co_await removing;
    }

    try {
        co_await database.closeForReplacing();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        auto removing = removeThenRethrow(staging, failure);
        co_await removing;
    }
    // From here until a reopen, every other use of the database waits.
    bool reopenTried = false;
    bool hadDatabase = false;
    try {
        auto swapping = platform::runInBackground<bool>([path, staging, replaced] {
            QFile::remove(replaced);
            const bool existed = QFile::exists(path);
            if (existed)
                platform::renameFileReplacing(path, replaced);
            platform::renameFileReplacing(staging, path);
            return existed;
        });
        hadDatabase = co_await swapping;
        reopenTried = true;
        co_await database.reopenAfterReplacing();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        if (hadDatabase) {
            auto keeping = keepReplacedFile(replaced, path + keptSuffix);
            co_await keeping;
        }
        co_return;
    }

    // The previous file goes back in its place, as it was, and is opened again.
    try {
        if (reopenTried)
            co_await database.closeForReplacing();
        auto restoring = inBackground([path, staging, replaced] {
            QFile::remove(staging);
            if (QFile::exists(replaced)) {
                QFile::remove(path);
                platform::renameFileReplacing(replaced, path);
            }
        });
        co_await restoring;
    } catch (const std::exception& error) {
        platform::consoleLine(QStringLiteral("Error putting the database back after a failed import: ") +
                              platform::describeError(error));
    }
    try {
        co_await database.reopenAfterReplacing();
    } catch (const std::exception& error) {
        platform::consoleLine(QStringLiteral("Error reopening the database after a failed import: ") +
                              platform::describeError(error));
    }
    std::rethrow_exception(failure);
}

} // namespace larkmend::data
