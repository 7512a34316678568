/*
 * Checks where the shop's database and images folder end up, using made-up drives, user folders
 * and host shares that belong to a test environment. Tests arrange files or preferences first,
 * then await the two resolve calls, and last look at the disk for what was created, copied or left
 * alone. Console lines are gathered in a member while a test runs, so a copy of the old database
 * can be told from a plain lookup. The environment, the console sink and the share root are set up
 * and undone around each test, so no test sees another's drives.
 */
#include "await.h"
#include "file_contents.h"
#include "test_environment.h"
#include "test_registry.h"

#include "data/database_location.h"
#include "platform/console.h"
#include "platform/host_share.h"
#include "platform/preferences.h"
#include "platform/standard_folders.h"

#include <QtTest>

using namespace larkmend;
using larkmend::test::await;
using larkmend::test::readFile;

namespace {

// Parent folders are made first because QFile::open does not create them. WriteOnly empties an
// existing file, so a second call replaces the content. By default a failing QVERIFY leaves only
// this helper, and the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class DatabaseLocationTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_env = std::make_unique<test::TestEnvironment>();
        m_lines.clear();
        platform::setConsoleSink([this](const QString& line) { m_lines << line; });
    }

    void cleanup()
    {
        // The sink captures this object and the share root may point into the environment's
        // folder, so both are taken away before the environment goes.
        platform::setConsoleSink({});
        platform::HostShare::setRootForTests({});
        m_env.reset();
    }

    void firstWritableDriveHoldsTheData()
    {
        // The first "drive" is a plain file: nothing can be created under it.
        QStringList drives = m_env->makeDrives(2);
        // The folder must go before a file can take its name; rmdir removes it only while it is
        // empty.
        QDir().rmdir(drives[0]);
        writeFile(drives[0], "not a folder");

        const QString path = await(data::resolveDatabasePath());
        QCOMPARE(path, drives[1] + "/Larkmend/larkmend.db");
        QVERIFY(QFileInfo(drives[1] + "/Larkmend/LarkmendImages").isDir());
        // The file written to try out the drive must be gone again once the path is resolved.
        QVERIFY(!QFileInfo::exists(drives[1] + "/Larkmend/LarkmendImages/.test_write"));
        QCOMPARE(await(data::resolveImagesFolder()), drives[1] + "/Larkmend/LarkmendImages");
    }

    void noDriveFallsBackToTheUsersFolders()
    {
        QCOMPARE(await(data::resolveDatabasePath()), platform::StandardFolders::applicationSupport() + "/larkmend.db");
        // Without a drive the images go straight into the documents folder, with no LarkmendImages
        // below it.
        QCOMPARE(await(data::resolveImagesFolder()), platform::StandardFolders::documents());
        QVERIFY(m_lines.isEmpty());
    }

    void aDriveHoldingTheDatabaseIsNeverPassedOver_data()
    {
        QTest::addColumn<QString>("blocked");
        QTest::addColumn<bool>("refused");
        // The images folder cannot be made (a file stands in its place): the database itself is fine.
        QTest::newRow("images folder blocked") << "Larkmend/LarkmendImages" << false;
        // Nothing can be written in the data folder (the probe's name is taken by a folder).
        QTest::newRow("data folder read-only") << "Larkmend/.test_write/" << true;
    }

    void aDriveHoldingTheDatabaseIsNeverPassedOver()
    {
        QFETCH(QString, blocked);
        QFETCH(bool, refused);
        // The database stands on the second drive while the first is empty and writable, so
        // passing over the second would show up as a new file on the first.
        const QStringList drives = m_env->makeDrives(2);
        const QString path = drives[1] + "/Larkmend/larkmend.db";
        writeFile(path, "shop data");
        // A trailing slash asks for a folder: "Larkmend/.test_write/" becomes a folder, while
        // "Larkmend/LarkmendImages" becomes a file that blocks the folder of that name.
        if (blocked.endsWith('/'))
            QVERIFY(QDir().mkpath(drives[1] + "/" + blocked));
        else
            writeFile(drives[1] + "/" + blocked, "in the way");

        if (refused) {
            try {
                await(data::resolveDatabasePath());
                QFAIL("a read-only database folder must be reported");
            } catch (const data::DatabaseFolderError& error) {
                QVERIFY2(error.message().startsWith("The database folder is read-only"), qPrintable(error.message()));
                QCOMPARE(error.databasePath(), QDir::toNativeSeparators(path));
            }
        } else {
            QCOMPARE(await(data::resolveDatabasePath()), path);
        }
        QVERIFY(!QFileInfo::exists(drives[0] + "/Larkmend/larkmend.db"));
        QCOMPARE(readFile(path), QByteArray("shop data"));
    }

    void drivesThatAlreadyHoldTheDatabaseWin()
    {
        // A memory stick took the first letter; the shop's data is on the second drive.
        const QStringList drives = m_env->makeDrives(3);
        writeFile(drives[1] + "/Larkmend/larkmend.db", "shop data");
        QCOMPARE(await(data::resolveDatabasePath()), drives[1] + "/Larkmend/larkmend.db");
        QCOMPARE(await(data::resolveImagesFolder()), drives[1] + "/Larkmend/LarkmendImages");
        // Not even a folder may appear on the first drive, so existing databases have to be looked
        // for before anything is created.
        QVERIFY(!QFileInfo::exists(drives[0] + "/Larkmend"));
    }

    void oldDatabaseIsCopiedOnce()
    {
        const QString old = platform::StandardFolders::applicationSupport() + "/larkmend.db";
        writeFile(old, "old data");
        const QStringList drives = m_env->makeDrives(1);
        const QString target = drives[0] + "/Larkmend/larkmend.db";

        QCOMPARE(await(data::resolveDatabasePath()), target);
        QCOMPARE(readFile(target), QByteArray("old data"));
        // The old file is copied and not moved, so it must still be there.
        QVERIFY(QFileInfo::exists(old));
        QCOMPARE(m_lines, QStringList{"Successfully migrated database to " + QDir::toNativeSeparators(target)});

        // The drive's file is never overwritten by the old one.
        writeFile(target, "newer data");
        QCOMPARE(await(data::resolveDatabasePath()), target);
        QCOMPARE(readFile(target), QByteArray("newer data"));
        // The count stays at one because the second call copies nothing and so reports nothing.
        QCOMPARE(m_lines.size(), 1);
    }

    void pairedClientUsesTheHostsShare_data()
    {
        QTest::addColumn<bool>("paired");
        QTest::addColumn<QString>("hostIp");
        QTest::addColumn<bool>("usesShare");
        QTest::newRow("paired with host") << true << "192.168.1.20" << true;
        QTest::newRow("paired without host") << true << "" << false;
        QTest::newRow("not paired") << false << "192.168.1.20" << false;
    }

    void pairedClientUsesTheHostsShare()
    {
        QFETCH(bool, paired);
        QFETCH(QString, hostIp);
        QFETCH(bool, usesShare);
        platform::HostShare::setRootForTests(m_env->filePath("shares"));
        platform::Preferences* prefs = await(platform::Preferences::instance());
        await(prefs->setBool("isPairedClient", paired));
        await(prefs->setString("pairedHostIp", hostIp));
        const QStringList drives = m_env->makeDrives(1);

        const QString share = m_env->filePath("shares") + "/" + hostIp + "/Larkmend";
        QCOMPARE(await(data::resolveDatabasePath()),
                 usesShare ? share + "/larkmend.db" : drives[0] + "/Larkmend/larkmend.db");
        QCOMPARE(await(data::resolveImagesFolder()),
                 usesShare ? share + "/LarkmendImages" : drives[0] + "/Larkmend/LarkmendImages");
        // A paired client probes no drive.
        QCOMPARE(QFileInfo::exists(drives[0] + "/Larkmend"), !usesShare);
    }

private:
    std::unique_ptr<test::TestEnvironment> m_env;
    QStringList m_lines;
};

LARKMEND_TEST_GUILESS_MAIN(DatabaseLocationTest)
#include "tst_database_location.moc"
