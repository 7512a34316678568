/*
 * Drives the job images tab inside a real navigator, with the picker, the cameras, the clock and
 * the console replaced by fakes that the tests control. `init` makes a drive with an images
 * folder, installs the fakes and pushes a new tab; `cleanup` takes these down in the reverse
 * order. The tests act through buttons and dialogs or await the tab's own tasks, then check its
 * references, the files in the folder and the console lines. Tiles are found in the widget tree by
 * object name and read by position on screen. One test also starts a local https server, so that
 * fetching runs over a real connection.
 */
#include "await.h"
#include "fake_cameras.h"
#include "file_contents.h"
#include "test_environment.h"
#include "test_registry.h"
#include "widget_lookup.h"

#include "jobs/job_images_tab.h"
#include "jobs/webcam_capture_screen.h"
#include "platform/app_error.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/image_picker.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/theme.h"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpSocket>
#include <QToolButton>
#include <QtTest>

using namespace larkmend;

namespace {

// The time goes into the names of added photos, so with the clock stopped here a picked file is
// expected as local_1765432100123.jpg.
const qint64 kNowMs = 1765432100123;

// Answers the file a test chose, or a cancel.
class FakeImagePicker : public platform::ImagePicker {
public:
    // Empty stands for a cancelled pick, which is also the state each test starts from.
    std::optional<QString> picked;
    QList<platform::ImagePickRequest> requests;

    // The request is recorded before the answer, so a test can tell a cancelled pick from a picker
    // that was never asked. Nothing is awaited here, so the answer is ready when the call returns.
    QCoro::Task<std::optional<QString>> pickImage(platform::ImagePickRequest request) override
    {
        requests.append(request);
        const std::optional<QString> answer = picked;
        co_return answer;
    }
};

// Makes a real JPEG, for the tests where a tile has to decode its picture.
QByteArray jpegBytes(const QColor& colour)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    // The buffer writes straight into `bytes`, which is declared first so that it outlives the
    // buffer.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// A web server on 127.0.0.1 that speaks https with a certificate made for the test and answers every path with
// the picture, but "missing" paths with 404. The test process trusts the certificate while the server lives.
class PictureServer {
public:
    // A step that fails returns early and leaves `m_listening` false, so a test has to check
    // `isListening()` before it uses the address.
    explicit PictureServer(const QString& folder)
    {
        const QString key = folder + "/key.pem";
        const QString cert = folder + "/cert.pem";
        QProcess openssl;
        // "-nodes" leaves the key without a passphrase, so it can be read below without one. The
        // subjectAltName has to name the IP address, because the client checks the host it
        // connects to against the certificate.
        openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                                  "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
        // The wait also fails when openssl cannot be started, so a machine without it ends here.
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
            return;
        const QList<QSslCertificate> certificates = QSslCertificate::fromPath(cert);
        QFile keyFile(key);
        if (certificates.isEmpty() || !keyFile.open(QIODevice::ReadOnly))
            return;
        QSslConfiguration server = QSslConfiguration::defaultConfiguration();
        server.setLocalCertificate(certificates.constFirst());
        server.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
        m_server.setSslConfiguration(server);
        // Kept before the certificate is added, so that the destructor can put the default
        // configuration back.
        m_previousClient = QSslConfiguration::defaultConfiguration();
        QSslConfiguration client = m_previousClient;
        // The certificate signs itself, so the client accepts it only once it is listed as an
        // authority. This has to happen before the tab opens a connection.
        client.addCaCertificate(certificates.constFirst());
        QSslConfiguration::setDefaultConfiguration(client);
        // With QSslServer this signal comes when the encrypted connection is queued, so `answer()`
        // finds sockets that are ready to talk.
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, &m_server, [this] { answer(); });
        // No port is given, so the system picks a free one; `address()` is meaningful only after
        // this call.
        m_listening = m_server.listen(QHostAddress::LocalHost);
    }
    ~PictureServer() { QSslConfiguration::setDefaultConfiguration(m_previousClient); }

    bool isListening() const { return m_listening; }
    QString address() const { return "https://127.0.0.1:" + QString::number(m_server.serverPort()); }
    // Read when a request arrives, so it has to be set before the tab is given its references.
    QByteArray picture;
    QStringList paths; // requested, in order

private:
    void answer()
    {
        // Takes connections until the queue is empty, since several may be waiting when the signal
        // is handled.
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                // "GET /a.jpg HTTP/1.1" splits at the spaces into three parts, and part 1 is the
                // path with its percent encoding untouched. `value(1)` gives an empty array for a
                // shorter line, where an index would be out of range.
                const QList<QByteArray> requestLine = socket->readLine().split(' ');
                socket->readAll();
                const QString path = QString::fromUtf8(requestLine.value(1));
                paths.append(path);
                const bool found = !path.contains("missing");
                const QByteArray body = found ? picture : QByteArray("not here");
                socket->write(QByteArray(found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") +
                              "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" +
                              body);
                // Closes only after the pending bytes are written, so the answer is not cut off.
                socket->disconnectFromHost();
            });
        }
    }

    QSslServer m_server;
    QSslConfiguration m_previousClient;
    bool m_listening = false;
};

} // namespace

class JobImagesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ui::applyTheme(*qApp); }

    void init()
    {
        // Comes first, because the images folder lies on a drive that it makes.
        m_env = std::make_unique<test::TestEnvironment>();
        m_folder = m_env->makeDrives(1).constFirst() + "/Larkmend/LarkmendImages";
        QDir().mkpath(m_folder);
        platform::Clock::setForTests([] { return QDateTime::fromMSecsSinceEpoch(kNowMs); });
        platform::ImagePicker::setInstanceForTests(&m_picker);
        platform::CameraService::setInstanceForTests(&m_cameras);
        m_lines.clear();
        platform::setConsoleSink([this](const QString& line) { m_lines << line; });
        m_navigator = std::make_unique<ui::Navigator>();
        m_navigator->resize(720, 520);
        // The test never deletes the tab itself; this plain pointer is set anew for each test.
        m_tab = new jobs::JobImagesTab;
        m_navigator->push(m_tab);
        // A widget counts as visible only when its window is shown, and several tests ask
        // `isVisible()`.
        m_navigator->show();
    }

    void cleanup()
    {
        // The pages go first, while the fakes are still installed, so that whatever they do on the
        // way out does not meet the real services.
        m_navigator.reset();
        // Lets the event loop run deferred deletions and queued work before the fakes are
        // withdrawn.
        QTest::qWait(20);
        // Unset here and not in the test that sets it, since a failed check leaves that test
        // early.
        qunsetenv("LARKMEND_CLOUD_STORAGE");
        platform::setConsoleSink({});
        platform::CameraService::setInstanceForTests(nullptr);
        platform::ImagePicker::setInstanceForTests(nullptr);
        platform::Clock::setForTests({});
        // The fakes are members and outlive a single test, so recorded requests and chosen answers
        // would otherwise reach the next one.
        m_picker = {};
        m_cameras = {};
        m_env.reset();
    }

    // Five photos are the limit: the button goes off at five and comes back when a removal leaves
    // four.
    void addPhotoIsOfferedBelowFivePhotosOnly()
    {
        auto* add = test::buttonLabelled(m_tab, "Add Photo");
        QVERIFY(add->isEnabled());
        QVERIFY(m_tab->findChild<QLabel*>("noImages")->isVisible());

        m_tab->setReferences(storedPhotos(5));
        QVERIFY(!add->isEnabled());
        QVERIFY(!m_tab->findChild<QLabel*>("noImages")->isVisible());
        QCOMPARE(tiles().size(), 5);

        // Buttons come in reading order, so index 2 belongs to local_2.jpg, whose absence is
        // checked below.
        removeButtons().at(2)->click();
        QVERIFY(add->isEnabled());
        QCOMPARE(m_tab->references().size(), 4);
        QVERIFY(!m_tab->references().contains(m_folder + "/local_2.jpg"));
    }

    void aReadOnlyTabShowsPhotosButChangesNothing()
    {
        m_tab->setReferences(storedPhotos(2));
        m_tab->setReadOnly(true);
        QVERIFY(!test::buttonLabelled(m_tab, "Add Photo")->isEnabled());
        QCOMPARE(tiles().size(), 2);
        for (QToolButton* remove : removeButtons())
            QVERIFY(!remove->isEnabled());
        // Calls the tab directly, as the disabled buttons alone would not show that its methods
        // refuse too. Nobody answers a source dialog here, so `pickJobImage` has to end without
        // waiting for one.
        m_tab->removeImage(0);
        test::await(m_tab->pickJobImage());
        QCOMPARE(m_tab->references().size(), 2);
        QVERIFY(m_picker.requests.isEmpty());
    }

    void aPhotoPickedFromThePcIsCopiedIntoTheImagesFolder()
    {
        // The bytes are no real image and the name ends in .png, which shows that the file is
        // copied byte for byte and stored under a .jpg name.
        const QString picked = m_env->filePath("holiday.png");
        QVERIFY(test::writeFile(picked, "the picked image's bytes"));
        m_picker.picked = picked;

        // Not awaited, because the task waits for the source dialog that `choose` answers below.
        // The task runs up to that dialog before the call returns.
        m_tab->pickJobImage();
        QVERIFY(!test::buttonLabelled(m_tab, "Add Photo")->isEnabled()); // one addition at a time
        choose("Pick from Local PC");

        const QString expected = m_folder + "/local_" + QString::number(kNowMs) + ".jpg";
        // Polled, because the copy may finish after the click has returned.
        QTRY_COMPARE(m_tab->references(), QStringList{expected});
        QCOMPARE(test::readFile(expected), QByteArray("the picked image's bytes"));
        QCOMPARE(m_picker.requests.size(), 1);
        QCOMPARE(m_picker.requests[0].source, platform::ImageSource::Gallery);
        QCOMPARE(m_picker.requests[0].imageQuality, 70);
        QTRY_VERIFY(test::buttonLabelled(m_tab, "Add Photo")->isEnabled());
    }

    void aQualityOutsideZeroToHundredIsRefusedBeforeThePickerIsAsked_data()
    {
        // Both ends of the range are accepted: 0 and 100 reach the picker, -1 and 101 do not.
        QTest::addColumn<int>("quality");
        QTest::addColumn<bool>("asked");
        QTest::newRow("below") << -1 << false;
        QTest::newRow("lowest") << 0 << true;
        QTest::newRow("highest") << 100 << true;
        QTest::newRow("above") << 101 << false;
    }

    void aQualityOutsideZeroToHundredIsRefusedBeforeThePickerIsAsked()
    {
        QFETCH(int, quality);
        QFETCH(bool, asked);
        bool refused = false;
        try {
            // Awaiting passes on the exception thrown inside the task. The fake answers with a
            // cancel, which does not count as a refusal.
            test::await(platform::pickPhoto(m_picker, platform::ImageSource::Camera, quality));
        } catch (const platform::AppError&) {
            refused = true;
        }
        QCOMPARE(refused, !asked);
        QCOMPARE(m_picker.requests.size(), asked ? 1 : 0);
    }

    void nothingChangesWhenTheChoiceIsDismissedOrThePickCancelled()
    {
        m_tab->pickJobImage();
        m_tab->findChild<QDialog*>("imageSourceDialog")->reject();
        // The next pick has to wait for this, as the tab takes one addition at a time.
        QTRY_VERIFY(test::buttonLabelled(m_tab, "Add Photo")->isEnabled());
        QVERIFY(m_picker.requests.isEmpty());

        m_tab->pickJobImage();
        choose("Pick from Local PC");
        QTRY_COMPARE(m_picker.requests.size(), 1);
        QTRY_VERIFY(test::buttonLabelled(m_tab, "Add Photo")->isEnabled());
        QVERIFY(m_tab->references().isEmpty());
        QVERIFY(QDir(m_folder).entryList(QDir::Files).isEmpty());
    }

    void aFileThatCannotBeReadIsReportedAndNothingAdded()
    {
        // The file was never written. The await still returns normally: the failure goes to the
        // message bar and the console, each with its own wording.
        test::await(m_tab->saveJobImage(m_env->filePath("gone.jpg"), "local"));
        QVERIFY(m_tab->references().isEmpty());
        auto* bar = m_navigator->findChild<ui::MessageBar*>();
        QVERIFY(bar);
        QVERIFY2(bar->text().startsWith("Error saving image: "), qPrintable(bar->text()));
        QCOMPARE(m_lines.size(), 1);
        QVERIFY(m_lines[0].startsWith("Error handling picked image: "));
    }

    void aWebcamPhotoIsAddedWhenThePageReturnsIt()
    {
        m_cameras.cameras = {test::FakeCameras::camera("cam0", "Front")};
        m_tab->pickJobImage();
        choose("Pick from WebCam");
        // The capture page lies on top of the tab, and depth 1 after the capture shows that it
        // closed itself.
        QTRY_COMPARE(m_navigator->depth(), 2);
        auto* page = qobject_cast<jobs::WebcamCaptureScreen*>(m_navigator->currentPage());
        QVERIFY(page);
        // The camera starts after the page opens, and the test captures only once it is ready.
        QTRY_VERIFY(page->isInitialized());
        test::await(page->captureWebcamPhoto());

        QCOMPARE(m_navigator->depth(), 1);
        QCOMPARE(m_tab->references(), QStringList{m_folder + "/webcam_" + QString::number(kNowMs) + ".jpg"});
    }

    // A photo removed during an edit keeps its file until the job is saved; one added during an edit loses it
    // when the edit is left unsaved.
    void photoFilesFollowTheSavedJob_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("deleted");
        const QString added = "local_" + QString::number(kNowMs) + ".jpg";
        QTest::newRow("saved") << true << QStringList{"local_1.jpg", added} << QStringList{"local_0.jpg"};
        QTest::newRow("left unsaved") << false << QStringList{"local_0.jpg", "local_1.jpg"} << QStringList{added};
    }

    void photoFilesFollowTheSavedJob()
    {
        QFETCH(bool, saved);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, deleted);
        // The list is local_0, local_1, the web photo, then the added one at index 3. Removing
        // index 2 and then 0 leaves local_1 and the added photo. Saving deletes the file of
        // local_0; leaving unsaved deletes the added file and keeps the two stored ones.
        m_tab->setReferences(storedPhotos(2) << "https://example.com/shop/a.jpg");
        const QString picked = m_env->filePath("picked.jpg");
        QVERIFY(test::writeFile(picked, "new"));
        test::await(m_tab->saveJobImage(picked, "local"));
        m_tab->removeImage(2); // the web photo: no file to touch
        m_tab->removeImage(0);
        QCOMPARE(m_tab->references().size(), 2);
        for (const QString& name : QStringList{"local_0.jpg", "local_1.jpg"})
            QVERIFY(QFileInfo::exists(m_folder + "/" + name)); // nothing deleted before the save or the leave

        test::await(saved ? m_tab->commitChanges() : m_tab->discardChanges());
        for (const QString& name : kept)
            QVERIFY2(QFileInfo::exists(m_folder + "/" + name), qPrintable(name));
        for (const QString& name : deleted) {
            QVERIFY2(!QFileInfo::exists(m_folder + "/" + name), qPrintable(name));
            QVERIFY(m_lines.contains("Deleted image from disk: " + m_folder + "/" + name));
        }
        // One line for each deleted file, so the web photo and the kept files are not reported.
        QCOMPARE(m_lines.size(), deleted.size());

        // Once committed or discarded, a second call has nothing left to do.
        test::await(saved ? m_tab->commitChanges() : m_tab->discardChanges());
        QCOMPARE(m_lines.size(), deleted.size());
    }

    // The job refers to this file neither before nor after the edit, so the commit has to delete
    // it.
    void aPhotoAddedAndRemovedInOneSavedEditIsDeleted()
    {
        const QString picked = m_env->filePath("picked.jpg");
        QVERIFY(test::writeFile(picked, "new"));
        test::await(m_tab->saveJobImage(picked, "camera"));
        const QString path = m_tab->references().constFirst();
        m_tab->removeImage(0);
        test::await(m_tab->commitChanges());
        QVERIFY(!QFileInfo::exists(path));
    }

    void tilesShowPicturesAndFetchOnlyFromTheCloudStorage()
    {
        QVERIFY(test::writeFile(m_folder + "/local_1.jpg", jpegBytes(Qt::darkGreen)));
        QVERIFY(test::writeFile(m_folder + "/local_2.jpg", "not a picture"));
        m_tab->setReferences({m_folder + "/local_1.jpg", m_folder + "/local_2.jpg", m_folder + "/local_3.jpg",
                              "http://example.com/a.jpg", "https://example.com/a.jpg"});
        // local_2.jpg exists but cannot be decoded and local_3.jpg was never written; both count
        // as broken. The web addresses lie outside the cloud storage and are left alone.
        QTRY_COMPARE(tileStates(), (QStringList{"loaded", "broken", "broken", "not fetched", "not fetched"}));
        QVERIFY(!m_tab->findChild<QNetworkAccessManager*>()); // nothing was asked of the web
    }

    void cloudStorageImagesAreFetchedOverHttps()
    {
        // Has to exist before the references are set, since its constructor changes the SSL
        // defaults that new connections use.
        PictureServer server(m_env->path());
        QVERIFY(server.isListening());
        server.picture = jpegBytes(Qt::darkRed);
        const QString storage = server.address() + "/v0/b/shop/o";
        // Set before `setReferences`, so that the tab knows the storage when it decides what to
        // fetch.
        qputenv("LARKMEND_CLOUD_STORAGE", storage.toUtf8());
        m_tab->setReferences(
            {storage + "/jobs%2Fa.jpg?alt=media", storage + "/missing.jpg", server.address() + "/v0/b/other/o/b.jpg"});
        QTRY_COMPARE_WITH_TIMEOUT(tileStates(), (QStringList{"loaded", "broken", "not fetched"}), 10000);
        // The two requests may arrive in either order. The third address is on the same server but
        // under another bucket, and its absence here shows that it was not requested.
        server.paths.sort();
        QCOMPARE(server.paths, (QStringList{"/v0/b/shop/o/jobs%2Fa.jpg?alt=media", "/v0/b/shop/o/missing.jpg"}));
    }

private:
    // Stored photos local_0.jpg ... in the images folder.
    QStringList storedPhotos(int count)
    {
        QStringList references;
        for (int i = 0; i < count; ++i) {
            const QString path = m_folder + "/local_" + QString::number(i) + ".jpg";
            // The content is not a picture, which is enough for tests that look at references,
            // tile counts and files.
            test::writeFile(path, "stored");
            references.append(path);
        }
        return references;
    }

    // Call it once the source dialog is open. A failed check returns from this helper only, and
    // the calling test goes on.
    void choose(const QString& entry)
    {
        auto* dialog = m_tab->findChild<QDialog*>("imageSourceDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), "Select Image Source");
        QPushButton* button = test::buttonLabelled(dialog, entry);
        QVERIFY(button);
        button->click();
    }

    QList<QWidget*> tiles() const
    {
        QList<QWidget*> shown;
        for (QWidget* tile : m_tab->findChildren<QWidget*>("imageTile"))
            if (tile->isVisible())
                shown.append(tile);
        // `findChildren` follows the object tree and not the layout, so tiles are ordered by row
        // and then by column to match the order of the references.
        std::sort(shown.begin(), shown.end(),
                  [](QWidget* a, QWidget* b) { return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x()); });
        return shown;
    }

    // Same order as `tiles()`, so an index here means the same photo as in the references.
    QList<QToolButton*> removeButtons() const
    {
        QList<QToolButton*> buttons;
        for (QWidget* tile : tiles())
            buttons.append(tile->findChild<QToolButton*>("removeImage"));
        return buttons;
    }

    // The tab publishes each tile's state as a "picture" property; the tests expect "loaded",
    // "broken" or "not fetched".
    QStringList tileStates() const
    {
        QStringList states;
        for (QWidget* tile : tiles())
            states.append(tile->property("picture").toString());
        return states;
    }

    std::unique_ptr<test::TestEnvironment> m_env;
    FakeImagePicker m_picker;
    test::FakeCameras m_cameras;
    std::unique_ptr<ui::Navigator> m_navigator;
    jobs::JobImagesTab* m_tab = nullptr;
    QString m_folder;
    QStringList m_lines;
};

LARKMEND_TEST_MAIN(JobImagesTest)
#include "tst_job_images.moc"
