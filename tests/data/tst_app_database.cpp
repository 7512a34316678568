#include "await.h"
#include "file_contents.h"
#include "memory_secret_store.h"
#include "test_environment.h"
#include "test_registry.h"

#include "data/app_database.h"
#include "data/database_encryption.h"
#include "data/database_location.h"
#include "data/database_passphrase.h"
#include "data/database_schema.h"
#include "platform/app_error.h"
#include "platform/console.h"
#include "platform/drive_roots.h"
#include "platform/host_share.h"
#include "platform/preferences.h"
#include "platform/sqlite/database_error.h"

#include <QLockFile>
#include <QtTest>

using namespace larkmend;
using larkmend::test::await;
using larkmend::test::readFile;

namespace {

QByteArray head(const QString& path, int bytes)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(bytes) : QByteArray();
}

int intValue(const sqlite::Database& db, const QString& sql)
{
    return await(db.rawQuery(sql)).first().values().first().toInt();
}

// Writes an encrypted database at `path` made by `statements`, as another version or a damaged copy left it.
void writeEncryptedDatabase(const QString& path, const QStringList& statements)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const sqlite::Database db = await(sqlite::Database::open(path));
    for (const QString& statement : statements)
        await(db.execute(statement));
    await(db.close());
    await(data::encryptDatabaseFile(path, await(data::databasePassphrase())));
}

// The files in the database's folder, the database itself and the folder of images left out.
QStringList filesBeside(const QString& path)
{
    QStringList files = QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden);
    files.removeAll(QFileInfo(path).fileName());
    return files;
}

} // namespace

class AppDatabaseTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_env = std::make_unique<test::TestEnvironment>();
        m_secrets = std::make_unique<test::MemorySecretStore>();
        m_drives = m_env->makeDrives(1);
        m_path = m_drives[0] + "/Larkmend/larkmend.db";
        m_database = std::make_unique<data::AppDatabase>();
        m_lines.clear();
        platform::setConsoleSink([this](const QString& line) { m_lines << line; });
    }

    void cleanup()
    {
        await(m_database->closeForShutdown());
        platform::setConsoleSink({});
        platform::HostShare::setRootForTests({});
        m_database.reset();
        m_secrets.reset();
        m_env.reset();
    }

    void newFileIsCreatedAndKeptOpen()
    {
        auto first = m_database->getDatabase();
        auto second = m_database->getDatabase();
        const sqlite::Database a = await(std::move(first));
        const sqlite::Database b = await(std::move(second));
        QVERIFY(a == b);
        // Later calls keep getting the kept handle, not one emptied by an earlier answer.
        QVERIFY(await(m_database->getDatabase()) == a);
        QVERIFY(await(m_database->getDatabase()) == a);
        QCOMPARE(intValue(a, "PRAGMA user_version"), data::kDatabaseVersion);
        QCOMPARE(intValue(a, "PRAGMA foreign_keys"), 1);
        QCOMPARE(intValue(a, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"),
                 25);
    }

    void closeEncryptsAndTheNextUseReopens()
    {
        const sqlite::Database before = await(m_database->getDatabase());
        await(before.execute("INSERT INTO companies (name, username, password, created_at) VALUES ('Sharma Repairs', "
                             "'owner', 'x', '2026-12-17T10:00:00.000')"));

        // A second close arriving while the first runs does nothing.
        auto closing = m_database->closeAndEncryptDatabase();
        auto again = m_database->closeAndEncryptDatabase();
        await(std::move(closing));
        await(std::move(again));
        QCOMPARE(head(m_path, 5), QByteArray("LMENC"));
        QCOMPARE(m_lines, QStringList{"Database encrypted at rest: " + m_path});
        QVERIFY_THROWS_EXCEPTION(sqlite::DatabaseError, await(before.rawQuery("SELECT 1")));

        // Two callers during the reopen share one decryption.
        auto first = m_database->getDatabase();
        auto second = m_database->getDatabase();
        const sqlite::Database after = await(std::move(first));
        QVERIFY(after == await(std::move(second)));
        QCOMPARE(m_lines.count("Database decrypted from rest: " + m_path), 1);
        QCOMPARE(intValue(after, "SELECT COUNT(*) FROM companies"), 1);
    }

    void closeWithNothingOpenTouchesNothing()
    {
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("plain bytes");
        file.close();
        await(m_database->closeAndEncryptDatabase());
        QCOMPARE(readFile(m_path), QByteArray("plain bytes"));
        QVERIFY(m_lines.isEmpty());
    }

    void restoringRefusesEvenACachedHandle()
    {
        await(m_database->getDatabase());
        m_database->setRestoring(true);
        try {
            await(m_database->getDatabase());
            QFAIL("getDatabase should fail while restoring");
        } catch (const platform::AppError& error) {
            QCOMPARE(platform::describeError(error),
                     QStringLiteral("Exception: Database is currently being restored. Please wait."));
        }
        m_database->setRestoring(false);
        await(m_database->getDatabase());
    }

    void failedOpenLeavesTheFileAndIsRetried()
    {
        await(m_database->getDatabase());
        await(m_database->closeAndEncryptDatabase());
        const QByteArray encrypted = readFile(m_path);

        await(m_secrets->write("databasePassphrase", "a different passphrase"));
        QVERIFY_THROWS_EXCEPTION(std::exception, await(m_database->getDatabase()));
        QCOMPARE(readFile(m_path), encrypted);

        await(m_secrets->write("databasePassphrase", ""));
        QVERIFY_THROWS_EXCEPTION(platform::AppError, await(m_database->getDatabase()));

        await(m_secrets->remove("databasePassphrase"));
        const sqlite::Database db = await(m_database->getDatabase());
        QCOMPARE(intValue(db, "PRAGMA user_version"), data::kDatabaseVersion);
    }

    void newerFileIsNotRestamped()
    {
        sqlite::Database db = await(m_database->getDatabase());
        await(db.execute("PRAGMA user_version = 27"));
        await(m_database->closeAndEncryptDatabase());
        m_lines.clear();

        db = await(m_database->getDatabase());
        QCOMPARE(intValue(db, "PRAGMA user_version"), 27);
        QCOMPARE(m_lines.filter("newer").size(), 1);
    }

    void closeEncryptsTheFileThatWasOpened()
    {
        // A drive that appears earlier in the order while the database is open does not redirect the close.
        // The drive is missing (a plain file stands in its place, so nothing can be created there) until the
        // database is open.
        const QString laterDrive = m_env->filePath("inserted");
        QFile missing(laterDrive);
        QVERIFY(missing.open(QIODevice::WriteOnly));
        missing.close();
        platform::DriveRoots::setRootsForTests({laterDrive, m_drives[0]});
        await(m_database->getDatabase());
        QVERIFY(QFile::remove(laterDrive));
        QVERIFY(QDir().mkpath(laterDrive));
        await(m_database->closeAndEncryptDatabase());
        QCOMPARE(head(m_path, 5), QByteArray("LMENC"));
        QVERIFY(!QFileInfo::exists(laterDrive + "/Larkmend/larkmend.db"));
    }

    void pairedClientUsesTheHostsFileAsItIs()
    {
        platform::HostShare::setRootForTests(m_env->filePath("shares"));
        platform::Preferences* prefs = await(platform::Preferences::instance());
        await(prefs->setBool("isPairedClient", true));
        await(prefs->setString("pairedHostIp", "10.0.0.5"));
        const QString hostFile = m_env->filePath("shares") + "/10.0.0.5/Larkmend/larkmend.db";

        // A share that is not there: no empty database is created on it.
        QVERIFY_THROWS_EXCEPTION(sqlite::DatabaseError, await(m_database->getDatabase()));
        QVERIFY(!QFileInfo::exists(hostFile));

        // The host has its file closed and encrypted: the client says so and leaves the file as it is.
        QDir().mkpath(QFileInfo(hostFile).absolutePath());
        QFile file(hostFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("LMENC0123456789abcdef");
        file.close();
        QString refusal;
        try {
            await(m_database->getDatabase());
        } catch (const platform::AppError& error) {
            refusal = error.message();
        }
        QCOMPARE(refusal, QStringLiteral(
                              "The host PC has closed the shared database. Start Larkmend on the host and try again."));
        QCOMPARE(readFile(hostFile), QByteArray("LMENC0123456789abcdef"));
        QCOMPARE(QDir(QFileInfo(hostFile).absolutePath()).entryList(QDir::Files), QStringList{"larkmend.db"});
        QVERIFY(QFile::remove(hostFile));

        // A plain host file (the host has it open) is used and left plain at the close.
        sqlite::Database hostDatabase = await(sqlite::Database::open(hostFile));
        await(hostDatabase.close());
        await(m_database->getDatabase());
        await(m_database->closeAndEncryptDatabase());
        QCOMPARE(head(hostFile, 15), QByteArray("SQLite format 3"));
    }

    void nothingReopensAfterTheShutdownClose()
    {
        await(m_database->getDatabase());
        auto late = m_database->getDatabase(); // work still under way when the window closes
        await(m_database->closeForShutdown());
        await(std::move(late));
        QVERIFY_THROWS_EXCEPTION(platform::AppError, await(m_database->getDatabase()));
        QCOMPARE(head(m_path, 5), QByteArray("LMENC"));
    }

    void aSecondCopyLeavesTheDatabaseAlone()
    {
        await(m_database->getDatabase());
        await(m_database->closeAndEncryptDatabase());
        const QByteArray encrypted = readFile(m_path);

        // The first copy still runs (its database closed while it is paused): the lock stays.
        data::AppDatabase second;
        QVERIFY(!await(second.claimDatabase()).claimed);
        QVERIFY_THROWS_EXCEPTION(data::DatabaseInUseError, await(second.getDatabase()));
        QCOMPARE(readFile(m_path), encrypted);
        QCOMPARE(second.lastOpenFailure()->path, m_path);

        // Once the first copy has ended, the next start opens it.
        QVERIFY(!await(m_database->closeForShutdown()));
        QVERIFY(!QFileInfo::exists(m_path + ".lock"));
        const sqlite::Database db = await(second.getDatabase());
        QCOMPARE(intValue(db, "PRAGMA user_version"), data::kDatabaseVersion);
        await(second.closeForShutdown());
    }

    void theLockOfADeadCopyIsTakenOver_data()
    {
        QTest::addColumn<bool>("complete");
        QTest::newRow("killed while running") << true;
        QTest::newRow("killed while writing its lock") << false;
    }

    void theLockOfADeadCopyIsTakenOver()
    {
        QFETCH(bool, complete);
        // The lock a copy writes, with the number of a process that has ended in place of ours.
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        QByteArray contents;
        {
            QLockFile ours(m_path + ".lock");
            QVERIFY(ours.tryLock(0));
            contents = readFile(m_path + ".lock");
        }
        QProcess gone;
        gone.start("true");
        QVERIFY(gone.waitForFinished());
        contents = QByteArray::number(gone.processId()) + contents.mid(contents.indexOf('\n'));
        QFile lock(m_path + ".lock");
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(complete ? contents : QByteArray());
        lock.close();

        QVERIFY(await(m_database->claimDatabase()).claimed);
        await(m_database->getDatabase());
        QVERIFY(readFile(m_path + ".lock").startsWith(QByteArray::number(QCoreApplication::applicationPid())));
    }

    void aFailedOpenLeavesTheFileEncrypted_data()
    {
        QTest::addColumn<QStringList>("statements");
        // The list indexes are made after the version check; a table of another shape makes them fail.
        QTest::newRow("index creation") << QStringList{"CREATE TABLE invoices (id INTEGER PRIMARY KEY)",
                                                       "PRAGMA user_version = 26"};
        QTest::newRow("migration") << QStringList{"CREATE TABLE unrelated (id INTEGER)", "PRAGMA user_version = 20"};
    }

    void aFailedOpenLeavesTheFileEncrypted()
    {
        QFETCH(QStringList, statements);
        writeEncryptedDatabase(m_path, statements);
        const QByteArray encrypted = readFile(m_path);
        m_lines.clear();

        QVERIFY_THROWS_EXCEPTION(std::exception, await(m_database->getDatabase()));
        QCOMPARE(readFile(m_path), encrypted);
        QCOMPARE(filesBeside(m_path), QStringList{"larkmend.db.lock"});
        QVERIFY(m_lines.filter("decrypted").isEmpty());
        QCOMPARE(m_database->lastOpenFailure()->path, m_path);
        QVERIFY(!m_database->lastOpenFailure()->reason.isEmpty());

        // Nothing holds the file: the shop can put a good copy in its place and retry.
        QVERIFY(QFile::remove(m_path));
        const sqlite::Database db = await(m_database->getDatabase());
        QCOMPARE(intValue(db, "PRAGMA user_version"), data::kDatabaseVersion);
        QVERIFY(!m_database->lastOpenFailure());
    }

    void aFailedOpenOfAPlainFileClosesItsConnection()
    {
        // A crash left the file plain, and its open fails after the connection was made.
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        sqlite::Database broken = await(sqlite::Database::open(m_path));
        await(broken.execute("CREATE TABLE invoices (id INTEGER PRIMARY KEY)"));
        await(broken.execute("PRAGMA user_version = 26"));
        await(broken.close());
        QVERIFY_THROWS_EXCEPTION(std::exception, await(m_database->getDatabase()));

        // A connection left open would be handed out again by the single-instance rule, configured as the
        // application configures its connections.
        const sqlite::Database fresh = await(sqlite::Database::open(m_path));
        QCOMPARE(intValue(fresh, "PRAGMA foreign_keys"), 0);
        await(fresh.close());
    }

    void aFileACrashLeftPlainOpensWithOneLine()
    {
        // The process died with the database open: the file is plain and nothing closed it.
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        const sqlite::Database left = await(
            sqlite::Database::open(m_path, {.version = data::kDatabaseVersion, .onCreate = data::onCreateDatabase}));
        await(left.execute("INSERT INTO companies (name, username, password, created_at) VALUES ('Sharma Repairs', "
                           "'owner', 'x', '2026-12-17T10:00:00.000')"));
        await(left.close());

        const sqlite::Database db = await(m_database->getDatabase());
        QCOMPARE(intValue(db, "SELECT COUNT(*) FROM companies"), 1);
        QCOMPARE(m_lines.filter("found decrypted").size(), 1);
        QVERIFY(m_lines.filter("found decrypted").first().endsWith(m_path));
        await(m_database->closeAndEncryptDatabase());
        QCOMPARE(head(m_path, 5), QByteArray("LMENC"));
    }

    void whatAKilledOpenLeftBesideIsRemoved()
    {
        writeEncryptedDatabase(m_path, {"CREATE TABLE shop (id INTEGER)"});
        // A run killed while it decrypted, or while it opened the decrypted copy.
        for (const char* name : {"larkmend.db.opening", "larkmend.db.opening-journal", "larkmend.db.opening.a1B2c3"}) {
            QFile left(QFileInfo(m_path).absolutePath() + "/" + QString::fromLatin1(name));
            QVERIFY(left.open(QIODevice::WriteOnly));
            left.write("SQLite format 3");
        }
        await(m_database->getDatabase());
        QCOMPARE(filesBeside(m_path), QStringList{"larkmend.db.lock"});
    }

    void aCloseDuringTheFirstOpenWaitsThenEncrypts()
    {
        writeEncryptedDatabase(m_path, {"CREATE TABLE early (id INTEGER)"});
        auto opening = m_database->getDatabase();
        QVERIFY(!await(m_database->closeForShutdown()));
        await(std::move(opening));
        QCOMPARE(head(m_path, 5), QByteArray("LMENC"));
        QCOMPARE(filesBeside(m_path), QStringList());
    }

    void aReadOnlyDatabaseFolderIsReportedNotReplaced()
    {
        // Two drives; the shop's database is on the second, whose data folder cannot be written.
        const QStringList drives = m_env->makeDrives(2);
        const QString path = drives[1] + "/Larkmend/larkmend.db";
        writeEncryptedDatabase(path, {"CREATE TABLE shop (id INTEGER)"});
        const QByteArray encrypted = readFile(path);
        QVERIFY(QDir().mkpath(drives[1] + "/Larkmend/.test_write")); // a folder where the probe writes its file

        QVERIFY_THROWS_EXCEPTION(data::DatabaseFolderError, await(m_database->getDatabase()));
        QVERIFY(!QFileInfo::exists(drives[0] + "/Larkmend/larkmend.db"));
        QCOMPARE(readFile(path), encrypted);
        const data::OpenFailure failure = *m_database->lastOpenFailure();
        QVERIFY2(failure.reason.startsWith("The database folder is read-only"), qPrintable(failure.reason));
        QCOMPARE(failure.path, QDir::toNativeSeparators(path));
        QVERIFY(failure.advice.contains("Retry"));

        // Writable again: the same file opens.
        QVERIFY(QDir().rmdir(drives[1] + "/Larkmend/.test_write"));
        const sqlite::Database db = await(m_database->getDatabase());
        QCOMPARE(db.path(), path);
    }

    void aFailedEncryptionAtShutdownIsReported()
    {
        const sqlite::Database db = await(m_database->getDatabase());
        await(db.execute("INSERT INTO companies (name, username, password, created_at) VALUES ('Sharma Repairs', "
                         "'owner', 'x', '2026-12-17T10:00:00.000')"));
        data::setDatabaseFileWriteLimitForTests(100);
        const std::optional<QString> failure = await(m_database->closeForShutdown());
        data::setDatabaseFileWriteLimitForTests(std::nullopt);
        QVERIFY(failure);
        QVERIFY2(failure->contains("No space left on device"), qPrintable(*failure));

        // The file stays a whole database.
        const sqlite::Database plain = await(sqlite::Database::open(m_path));
        QCOMPARE(await(plain.rawQuery("PRAGMA integrity_check")).first().values().first().toString(), "ok");
        QCOMPARE(intValue(plain, "SELECT COUNT(*) FROM companies"), 1);
        await(plain.close());
    }

    void lifecycleClosesOnlyWhenPausedOrDetached()
    {
        await(m_database->getDatabase());
        m_database->encryptOnAppPause(platform::AppLifecycleState::Inactive);
        m_database->encryptOnAppPause(platform::AppLifecycleState::Resumed);
        QTest::qWait(50);
        QCOMPARE(head(m_path, 15), QByteArray("SQLite format 3"));
        // The close has ended, not only written the file, before the next test takes the helper away.
        QSignalSpy closed(m_database.get(), &data::AppDatabase::settled);
        m_database->encryptOnAppPause(platform::AppLifecycleState::Paused);
        QTRY_COMPARE(closed.count(), 1);
        QCOMPARE(head(m_path, 5), QByteArray("LMENC"));
        QCOMPARE(m_database->allowAppExit(), platform::AppExitAnswer::Exit);
    }

    // Paired PCs use a host's file through the share: a host that only pauses keeps it plain; its end encrypts it.
    void aHostEncryptsOnlyAtItsEnd()
    {
        await(await(platform::Preferences::instance())->setBool("isLanHost", true));
        await(m_database->getDatabase());
        m_database->encryptOnAppPause(platform::AppLifecycleState::Paused);
        QTest::qWait(100);
        QCOMPARE(head(m_path, 15), QByteArray("SQLite format 3"));
        QVERIFY(await(m_database->getDatabase()).isOpen());
        QSignalSpy closed(m_database.get(), &data::AppDatabase::settled);
        m_database->encryptOnAppPause(platform::AppLifecycleState::Detached);
        QTRY_COMPARE(closed.count(), 1);
        QCOMPARE(head(m_path, 5), QByteArray("LMENC"));
    }

private:
    std::unique_ptr<test::TestEnvironment> m_env;
    std::unique_ptr<test::MemorySecretStore> m_secrets;
    std::unique_ptr<data::AppDatabase> m_database;
    QStringList m_drives;
    QString m_path;
    QStringList m_lines;
};

LARKMEND_TEST_GUILESS_MAIN(AppDatabaseTest)
#include "tst_app_database.moc"
