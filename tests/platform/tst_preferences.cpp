/*
 * Checks that preferences are kept on disk, keep their types and report failed writes. Each test
 * gets a fresh environment, and a restart is imitated by resetting the shared instance and asking
 * for it again, so that the values have to come from the file. Two tests prepare the configuration
 * path by hand before the first request: one with an unreadable file, one with a plain file where
 * the folder belongs.
 */
#include "await.h"
#include "test_environment.h"
#include "test_registry.h"

#include "platform/app_error.h"
#include "platform/preferences.h"
#include "platform/standard_folders.h"

#include <QtTest>

using namespace larkmend;
using larkmend::test::await;

class PreferencesTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test, so values stored by one test cannot be seen by the next.
    void init() { m_env = std::make_unique<test::TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    void valuesSurviveARestart()
    {
        platform::Preferences* prefs = await(platform::Preferences::instance());
        QCOMPARE(await(platform::Preferences::instance()), prefs);
        await(prefs->setString("syncMode", "localWifi"));
        await(prefs->setBool("isLanHost", true));
        await(prefs->setInt("loggedInCompanyId", 7));
        await(prefs->setDouble("defaultGstRate", 18.0));
        await(prefs->setStringList("gdrive_auto_backup_times", {"09:00", "18:30"}));
        await(prefs->setString("removed", "x"));
        await(prefs->remove("removed"));

        // The instance is fetched again after the reset; the earlier pointer must not be used
        // beyond this line.
        platform::Preferences::resetForTests();
        prefs = await(platform::Preferences::instance());
        QCOMPARE(prefs->getString("syncMode"), std::optional<QString>("localWifi"));
        QCOMPARE(prefs->getBool("isLanHost"), std::optional<bool>(true));
        QCOMPARE(prefs->getInt("loggedInCompanyId"), std::optional<qint64>(7));
        QCOMPARE(prefs->getDouble("defaultGstRate"), std::optional<double>(18.0));
        QCOMPARE(prefs->getStringList("gdrive_auto_backup_times"), std::optional<QStringList>({"09:00", "18:30"}));
        QVERIFY(!prefs->contains("removed"));
        QVERIFY(!prefs->getString("missing"));

        // Only the files we wrote are in the folder: the write went through a temporary file and a rename.
        QCOMPARE(QDir(platform::StandardFolders::configuration()).entryList(QDir::Files),
                 QStringList{"preferences.json"});
    }

    void wrongTypeReadsAsAbsent()
    {
        platform::Preferences* prefs = await(platform::Preferences::instance());
        await(prefs->setInt("count", 3));
        await(prefs->setString("flag", "true"));
        // Types are matched strictly: the integer 3 is not widened to a double, and the text
        // "true" does not count as a bool.
        QVERIFY(!prefs->getDouble("count"));
        QVERIFY(!prefs->getString("count"));
        QVERIFY(!prefs->getBool("flag"));
        QVERIFY(!prefs->getStringList("flag"));
    }

    void damagedFileStartsEmpty()
    {
        // QFile does not create folders, so the folder has to exist before the damaged file can be
        // written.
        QDir().mkpath(platform::StandardFolders::configuration());
        QFile file(platform::StandardFolders::configuration() + "/preferences.json");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{ not json");
        file.close();
        platform::Preferences* prefs = await(platform::Preferences::instance());
        QVERIFY(prefs->keys().isEmpty());
        // A damaged file must not block later saves, so a new value is stored and read back after
        // another reset.
        await(prefs->setBool("ok", true));
        platform::Preferences::resetForTests();
        QCOMPARE(await(platform::Preferences::instance())->getBool("ok"), std::optional<bool>(true));
    }

    void failedWriteIsReported()
    {
        // The configuration folder cannot be created where a plain file stands.
        QFile blocker(platform::StandardFolders::configuration());
        // Opening for writing creates the file, which then occupies the folder's path.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        platform::Preferences* prefs = await(platform::Preferences::instance());
        QVERIFY_THROWS_EXCEPTION(platform::AppError, await(prefs->setBool("x", true)));
    }

private:
    std::unique_ptr<test::TestEnvironment> m_env;
};

LARKMEND_TEST_GUILESS_MAIN(PreferencesTest)
#include "tst_preferences.moc"
