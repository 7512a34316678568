#include "await.h"
#include "memory_secret_store.h"
#include "test_environment.h"

#include "data/app_database.h"
#include "data/database_schema.h"
#include "platform/app_error.h"
#include "platform/console.h"
#include "platform/drive_roots.h"
#include "platform/host_share.h"
#include "platform/preferences.h"
#include "platform/sqlite/database_error.h"

#include <QtTest>

using namespace larkmend;
using larkmend::test::await;

namespace {

QByteArray head(const QString& path, int bytes)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(bytes) : QByteArray();
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int intValue(const sqlite::Database& db, const QString& sql)
{
    return await(db.rawQuery(sql)).first().values().first().toInt();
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
        await(m_database->closeAndEncryptDatabase());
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
        QCOMPARE(readAll(m_path), QByteArray("plain bytes"));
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
        const QByteArray encrypted = readAll(m_path);

        await(m_secrets->write("databasePassphrase", "a different passphrase"));
        QVERIFY_THROWS_EXCEPTION(std::exception, await(m_database->getDatabase()));
        QCOMPARE(readAll(m_path), encrypted);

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

        // The host has its file closed and encrypted.
        QDir().mkpath(QFileInfo(hostFile).absolutePath());
        QFile file(hostFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("LMENC0123456789abcdef");
        file.close();
        QVERIFY_THROWS_EXCEPTION(platform::AppError, await(m_database->getDatabase()));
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

    void lifecycleClosesOnlyWhenPausedOrDetached()
    {
        await(m_database->getDatabase());
        m_database->encryptOnAppPause(platform::AppLifecycleState::Inactive);
        m_database->encryptOnAppPause(platform::AppLifecycleState::Resumed);
        QTest::qWait(50);
        QCOMPARE(head(m_path, 15), QByteArray("SQLite format 3"));
        m_database->encryptOnAppPause(platform::AppLifecycleState::Paused);
        QTRY_COMPARE(head(m_path, 5), QByteArray("LMENC"));
        QCOMPARE(m_database->allowAppExit(), platform::AppExitAnswer::Exit);
    }

private:
    std::unique_ptr<test::TestEnvironment> m_env;
    std::unique_ptr<test::MemorySecretStore> m_secrets;
    std::unique_ptr<data::AppDatabase> m_database;
    QStringList m_drives;
    QString m_path;
    QStringList m_lines;
};

QTEST_GUILESS_MAIN(AppDatabaseTest)
#include "tst_app_database.moc"
