/*
 * Checks the functions that name, write, resolve and delete job photo files, and the rule that
 * decides which web images may be fetched, without showing a widget. Several rules are tables: a
 * `_data` function fills the rows and the test of the same name runs once for each. `init` gives
 * each test a temporary drive with an empty images folder and catches the console lines, because
 * deletion reports there what it did or declined to do.
 */
#include "await.h"
#include "file_contents.h"
#include "test_environment.h"
#include "test_registry.h"

#include "jobs/job_photo_files.h"
#include "platform/app_error.h"
#include "platform/clock.h"
#include "platform/console.h"

#include <QtTest>

using namespace larkmend;

namespace {

} // namespace

class JobImageFilesTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_env = std::make_unique<test::TestEnvironment>();
        m_folder = m_env->makeDrives(1).constFirst() + "/Larkmend/LarkmendImages";
        QDir().mkpath(m_folder);
        m_lines.clear();
        platform::setConsoleSink([this](const QString& line) { m_lines << line; });
    }

    void cleanup()
    {
        platform::setConsoleSink({});
        // Only one test sets the clock, but resetting it here also covers that test failing
        // halfway.
        platform::Clock::setForTests({});
        m_env.reset();
    }

    // Of a stored path only the file name counts: D:\Larkmend\LarkmendImages\local_17.jpg becomes
    // local_17.jpg in the folder on E:. Web addresses come back unchanged, with their query.
    void aStoredReferenceIsFoundInTodaysImagesFolder_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("expected");
        const QString folder = "E:\\Larkmend\\LarkmendImages";
        QTest::newRow("another drive") << "D:\\Larkmend\\LarkmendImages\\local_17.jpg" << folder + "/local_17.jpg";
        QTest::newRow("doubled separators") << "D:\\\\Larkmend\\\\camera_2.jpg" << folder + "/camera_2.jpg";
        QTest::newRow("the paired host") << "//192.168.1.5/Larkmend/LarkmendImages/webcam_3.jpg"
                                         << folder + "/webcam_3.jpg";
        QTest::newRow("a bare name") << "gallery_4.jpg" << folder + "/gallery_4.jpg";
        QTest::newRow("web, kept") << "https://firebasestorage.googleapis.com/v0/b/a/o/x.jpg?alt=media"
                                   << "https://firebasestorage.googleapis.com/v0/b/a/o/x.jpg?alt=media";
        QTest::newRow("plain web, kept") << "http://example.com/x.jpg"
                                         << "http://example.com/x.jpg";
    }

    void aStoredReferenceIsFoundInTodaysImagesFolder()
    {
        QFETCH(QString, reference);
        QFETCH(QString, expected);
        // The folder is passed in as text, and nothing here creates a drive E:.
        QCOMPARE(jobs::imagePathIn("E:\\Larkmend\\LarkmendImages", reference), expected);
    }

    void referencesResolveAgainstTheDrivesImagesFolder()
    {
        // No folder is passed here, so the function has to find the one on the drive that `init`
        // made.
        QCOMPARE(test::await(jobs::resolveImagePath("D:\\Larkmend\\LarkmendImages\\local_17.jpg")),
                 m_folder + "/local_17.jpg");
        const QStringList resolved =
            test::await(jobs::resolveImagePaths({"/old/place/camera_1.jpg", "https://example.com/a.jpg"}));
        // The results keep the order of the input, with the web address in its place.
        QCOMPARE(resolved, (QStringList{m_folder + "/camera_1.jpg", "https://example.com/a.jpg"}));
    }

    void aTakenNameGivesWayToTheNextFreeOne()
    {
        QVERIFY(test::writeFile(m_folder + "/local_500.jpg", "first"));
        QVERIFY(test::writeFile(m_folder + "/local_501.jpg", "second"));
        // The number is a starting point: 500 and 501 are taken, so the photo goes to 502 and the
        // two files already there keep their bytes.
        QCOMPARE(jobs::writeNewPhoto(m_folder, "local", 500, "third"), m_folder + "/local_502.jpg");
        QCOMPARE(test::readFile(m_folder + "/local_500.jpg"), QByteArray("first"));
        QCOMPARE(test::readFile(m_folder + "/local_501.jpg"), QByteArray("second"));
        QCOMPARE(test::readFile(m_folder + "/local_502.jpg"), QByteArray("third"));
    }

    void twoPhotosOfOneMillisecondKeepBothFiles()
    {
        // With the clock stopped, both photos ask for the same name, and the second moves on by
        // one: ...000.jpg, then ...001.jpg.
        platform::Clock::setForTests([] { return QDateTime::fromMSecsSinceEpoch(1700000000000); });
        const QString firstPath = test::await(jobs::saveNewPhoto("camera", "one"));
        const QString secondPath = test::await(jobs::saveNewPhoto("camera", "two"));
        QCOMPARE(firstPath, m_folder + "/camera_1700000000000.jpg");
        QCOMPARE(secondPath, m_folder + "/camera_1700000000001.jpg");
        QCOMPARE(test::readFile(firstPath), QByteArray("one"));
        QCOMPARE(test::readFile(secondPath), QByteArray("two"));
        QCOMPARE(QDir(m_folder).entryList(QDir::Files),
                 (QStringList{"camera_1700000000000.jpg", "camera_1700000000001.jpg"}));
    }

    void aPhotoThatCannotBeWrittenRaises()
    {
        // The folder is missing and is not made on the way; the caller gets an exception and no
        // path.
        QVERIFY_THROWS_EXCEPTION(platform::AppError,
                                 jobs::writeNewPhoto(m_env->filePath("no/such/folder"), "local", 1, "x"));
    }

    void onlyTheApplicationsOwnPhotosAreDeleted_data()
    {
        // An own photo lies directly in the folder and is named local, camera, gallery or webcam,
        // an underscore, digits and .jpg, in lower case. A trailing "/" or "@" in a row is a mark
        // for the test to make a folder or a link.
        QTest::addColumn<QString>("reference"); // relative to the images folder
        QTest::addColumn<bool>("deleted");
        QTest::newRow("local") << "local_1.jpg" << true;
        QTest::newRow("camera") << "camera_2.jpg" << true;
        QTest::newRow("gallery") << "gallery_3.jpg" << true;
        QTest::newRow("webcam") << "webcam_1765432100123.jpg" << true;
        QTest::newRow("another word") << "scan_1.jpg" << false;
        QTest::newRow("not digits") << "local_1a.jpg" << false;
        QTest::newRow("no digits") << "local_.jpg" << false;
        QTest::newRow("another ending") << "local_1.jpeg" << false;
        QTest::newRow("letter case") << "LOCAL_1.JPG" << false;
        QTest::newRow("a folder") << "local_9.jpg/" << false;
        QTest::newRow("outside, through ..") << "../local_5.jpg" << false;
        QTest::newRow("a sub-folder") << "old/local_6.jpg" << false;
        QTest::newRow("the folder itself") << "." << false;
        QTest::newRow("a link out of the folder") << "local_7.jpg@" << false;
    }

    void onlyTheApplicationsOwnPhotosAreDeleted()
    {
        QFETCH(QString, reference);
        QFETCH(bool, deleted);
        QString path = m_folder + "/" + reference;
        // The file whose survival is checked. It differs from `path` only for the link, where it
        // is the file that the link points to.
        QString target = path;
        if (reference.endsWith('/')) {
            QDir().mkpath(path);
        } else if (reference.endsWith('@')) {
            // The "@" is only the table's mark and must not end up in the file name.
            path.chop(1);
            // The file has a name that would pass inside the images folder, so the refusal has to
            // come from where the link leads.
            target = m_env->filePath("elsewhere/local_7.jpg");
            QVERIFY(test::writeFile(target, "not ours"));
            QVERIFY(QFile::link(target, path));
        } else if (reference != ".") {
            QVERIFY(test::writeFile(path, "photo"));
        }

        // The predicate and the deletion are checked on the same path, so that they cannot drift
        // apart.
        QCOMPARE(jobs::isOwnPhotoFile(path, m_folder), deleted);
        test::await(jobs::deletePhotoFiles({path}));
        QCOMPARE(QFileInfo::exists(target), !deleted);
        // A refusal is reported too, with another wording, so each row gives exactly one line.
        QCOMPARE(m_lines.size(), 1);
        QCOMPARE(m_lines[0].startsWith("Deleted image from disk: "), deleted);
    }

    void webAddressesAndMissingFilesAreLeftAlone()
    {
        // Unlike a refused file, a web address or a missing file is passed over without a console
        // line. The address ends in an own photo's name, which does not make it a file.
        test::await(jobs::deletePhotoFiles({"https://example.com/local_1.jpg", m_folder + "/local_404.jpg"}));
        QVERIFY(m_lines.isEmpty());
    }

    void onlyHttpsImagesOfTheCloudStorageAreFetched_data()
    {
        QTest::addColumn<QString>("storage");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("fetched");
        const QString cloud = "https://firebasestorage.googleapis.com";
        const QString bucket = "https://storage.example.com/v0/b/shop/o";
        QTest::newRow("cloud storage") << cloud << cloud + "/v0/b/shop/o/jobs%2Fa.jpg?alt=media" << true;
        // Host names do not depend on letter case, and 443 is the default port of https, so this
        // row and the next name the same server as the storage.
        QTest::newRow("host in capitals") << cloud << "https://FirebaseStorage.googleapis.com/v0/a.jpg" << true;
        QTest::newRow("explicit port 443") << cloud << "https://firebasestorage.googleapis.com:443/v0/a.jpg" << true;
        QTest::newRow("plain http") << cloud << "http://firebasestorage.googleapis.com/v0/a.jpg" << false;
        QTest::newRow("another host") << cloud << "https://example.com/v0/a.jpg" << false;
        QTest::newRow("a look-alike host")
            << cloud << "https://firebasestorage.googleapis.com.evil.test/a.jpg" << false;
        QTest::newRow("a sub-domain") << cloud << "https://x.firebasestorage.googleapis.com/a.jpg" << false;
        QTest::newRow("another port") << cloud << "https://firebasestorage.googleapis.com:8443/a.jpg" << false;
        // What stands before the "@" is user info, so the host of this address is evil.test.
        QTest::newRow("user info naming the host")
            << cloud << "https://firebasestorage.googleapis.com@evil.test/a.jpg" << false;
        QTest::newRow("under the bucket") << bucket << bucket + "/a.jpg" << true;
        QTest::newRow("beside the bucket") << bucket << "https://storage.example.com/v0/b/other/o/a.jpg" << false;
        // Starts with the bucket's address, but the dots lead to /v0/b/other/o/a.jpg, so the path
        // has to be resolved before it is compared.
        QTest::newRow("out of the bucket by ..") << bucket << bucket + "/../../other/o/a.jpg" << false;
        // As plain text this path starts with /v0/b/shop/o, so a match has to end at a whole path
        // segment: "other" is not "o".
        QTest::newRow("a bucket's name prefix")
            << bucket << "https://storage.example.com/v0/b/shop/other/a.jpg" << false;
        QTest::newRow("not a web address") << cloud << "file:///etc/passwd" << false;
        // The address matches the storage here, yet plain http is refused even when the storage
        // itself is set to it.
        QTest::newRow("a storage set to http") << "http://storage.example.com"
                                               << "http://storage.example.com/a.jpg" << false;
    }

    void onlyHttpsImagesOfTheCloudStorageAreFetched()
    {
        QFETCH(QString, storage);
        QFETCH(QString, url);
        QFETCH(bool, fetched);
        QCOMPARE(jobs::isCloudStorageImage(QUrl(url), QUrl(storage)), fetched);
    }

private:
    std::unique_ptr<test::TestEnvironment> m_env;
    QString m_folder;
    QStringList m_lines;
};

LARKMEND_TEST_MAIN(JobImageFilesTest)
#include "tst_job_images_files.moc"
