/*
 * Runs the webcam capture page against fake cameras, covering start-up failures, the choice of
 * camera, taking a picture and switching. The page is pushed onto a navigator above a blank page,
 * so a depth of 1 tells that it has closed. The fake holds the cameras and failures a test sets
 * up, and records which cameras were opened and released and how many pictures were taken.
 * Opening, capturing and releasing finish asynchronously, so tests either poll or await the page's
 * task. A fixed clock and a temporary drive make the path of the saved photo predictable.
 */
#include "await.h"
#include "fake_cameras.h"
#include "test_environment.h"
#include "test_registry.h"
#include "widget_lookup.h"

#include "jobs/webcam_capture_screen.h"
#include "platform/clock.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/theme.h"

#include <QApplication>
#include <QComboBox>
#include <QSignalSpy>
#include <QtTest>

using namespace larkmend;

namespace {

// The milliseconds of this instant become part of the photo's file name.
const QDateTime kNow = QDateTime::fromMSecsSinceEpoch(1765432100123);

} // namespace

class WebcamCaptureTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ui::applyTheme(*qApp); }

    void init()
    {
        m_env = std::make_unique<test::TestEnvironment>();
        // One drive is made, and photos are expected in this folder below it.
        m_imagesFolder = m_env->makeDrives(1).constFirst() + "/Larkmend/LarkmendImages";
        platform::Clock::setForTests([] { return kNow; });
        m_cameras = std::make_unique<test::FakeCameras>();
        m_navigator = std::make_unique<ui::Navigator>();
        m_navigator->resize(900, 640);
        // With this page at the bottom the depth is 1 before a capture page opens and again after
        // it closes.
        m_navigator->push(new QWidget); // the job editor below
        m_navigator->show();
    }

    void cleanup()
    {
        // The order matters: the pages hold a reference to m_cameras and release their camera as
        // they go, so the navigator is destroyed first and the fake only after the event loop has
        // handled deferred deletions.
        m_navigator.reset();
        QTest::qWait(20); // the released pages go
        m_cameras.reset();
        // The test clock is set through a static call and would outlast this test, so the fixed
        // time is replaced by an empty function.
        platform::Clock::setForTests({});
        m_env.reset();
    }

    void showsWhyThereIsNoPicture_data()
    {
        QTest::addColumn<int>("cameraCount");
        QTest::addColumn<QString>("listFailure");
        QTest::addColumn<QString>("openFailure");
        QTest::addColumn<QString>("message");
        QTest::newRow("no camera") << 0 << QString() << QString() << "No webcam found on this device.";
        // This row has a camera, so the message can come only from the failed listing and not from
        // an empty list.
        QTest::newRow("cameras cannot be listed")
            << 1 << "no camera service" << QString() << "Failed to initialize webcam: Exception: no camera service";
        QTest::newRow("camera cannot be opened") << 1 << QString() << "camera in use"
                                                 << "Failed to initialize webcam: Exception: camera in use";
    }

    void showsWhyThereIsNoPicture()
    {
        QFETCH(int, cameraCount);
        QFETCH(QString, listFailure);
        QFETCH(QString, openFailure);
        QFETCH(QString, message);
        for (int i = 0; i < cameraCount; ++i)
            m_cameras->cameras.append(test::FakeCameras::camera("cam0", "Front"));
        // A failure is set only where the row names one; an empty column leaves the fake working.
        if (!listFailure.isEmpty())
            m_cameras->listFailure = listFailure;
        if (!openFailure.isEmpty())
            m_cameras->openFailure = openFailure;

        auto* page = openPage();
        // The page looks for cameras after it has been pushed, so the error arrives later.
        QTRY_VERIFY(page->errorMessage().has_value());
        QCOMPARE(*page->errorMessage(), message);
        QCOMPARE(page->findChild<QLabel*>("errorMessage")->text(), message);
        QVERIFY(page->findChild<QLabel*>("errorMessage")->isVisible());

        // "Go Back" closes the page without a photo.
        QSignalSpy saved(page, &jobs::WebcamCaptureScreen::photoSaved);
        test::buttonLabelled(page, "Go Back")->click();
        QCOMPARE(m_navigator->depth(), 1);
        QCOMPARE(saved.count(), 0);
    }

    void offersAChoiceOnlyWhenThereAreSeveralCameras()
    {
        m_cameras->cameras = {test::FakeCameras::camera("cam0", "Front")};
        auto* single = openPage();
        QTRY_VERIFY(single->isInitialized());
        QVERIFY(!single->findChild<QComboBox*>("cameraChooser")->isVisible());
        QVERIFY(!single->findChild<QLabel*>("webcamCount")->isVisible());
        // Closes the first page, so that the second one starts from the same blank page with a new
        // camera list.
        m_navigator->pop();

        // The second camera has no name and is listed by its index, counted from 0: "Camera 1".
        m_cameras->cameras = {test::FakeCameras::camera("cam0", "Front"), test::FakeCameras::camera("cam1", "")};
        auto* page = openPage();
        QTRY_VERIFY(page->isInitialized());
        auto* chooser = page->findChild<QComboBox*>("cameraChooser");
        QVERIFY(chooser->isVisible());
        QCOMPARE(page->findChild<QLabel*>("webcamCount")->text(), "Webcams (2):");
        QCOMPARE(chooser->count(), 2);
        QCOMPARE(chooser->itemText(0), "Front");
        QCOMPARE(chooser->itemText(1), "Camera 1");
        QCOMPARE(chooser->currentIndex(), 0);
        QVERIFY(page->findChild<QWidget*>("preview")->isVisible());
    }

    void twoQuickPressesTakeOnePictureSavedInTheImagesFolder()
    {
        m_cameras->cameras = {test::FakeCameras::camera("cam0", "Front")};
        auto* page = openPage();
        QTRY_VERIFY(page->isInitialized());
        QSignalSpy saved(page, &jobs::WebcamCaptureScreen::photoSaved);

        auto* button = page->findChild<QAbstractButton*>("captureButton");
        button->click();
        // The second click comes before the event loop has run again, while the first capture is
        // still under way, and must be ignored.
        button->click();
        QTRY_COMPARE(saved.count(), 1);
        QCOMPARE(m_cameras->picturesTaken, 1);

        const QString expected = m_imagesFolder + "/webcam_" + QString::number(kNow.toMSecsSinceEpoch()) + ".jpg";
        QCOMPARE(saved.at(0).at(0).toString(), expected);
        QFile file(expected);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file holds exactly the bytes the fake camera delivered, so the picture is not
        // encoded again on its way to the disk.
        QCOMPARE(file.readAll(), m_cameras->picture);
        // The page has closed and let go of its camera.
        QCOMPARE(m_navigator->depth(), 1);
        // The camera is let go when the closed page is deleted, which may be a little later than
        // the drop in depth.
        QTRY_COMPARE(m_cameras->released, QByteArrayList{"cam0"});
    }

    void aFailedCaptureIsShownAndThePageStays()
    {
        m_cameras->cameras = {test::FakeCameras::camera("cam0", "Front")};
        m_cameras->captureFailure = "sensor busy";
        auto* page = openPage();
        QTRY_VERIFY(page->isInitialized());
        QSignalSpy saved(page, &jobs::WebcamCaptureScreen::photoSaved);

        // Awaiting the task means that the failure has been handled by the time the checks run.
        test::await(page->captureWebcamPhoto());
        // The message is searched for from the window down, since it need not be a child of the
        // page.
        auto* bar = m_navigator->window()->findChild<ui::MessageBar*>();
        QVERIFY(bar);
        QCOMPARE(bar->text(), "Failed to capture: Exception: sensor busy");
        QCOMPARE(bar->tone(), ui::Tone::Failure);
        // If this flag stayed set, the second attempt below would be taken for a press during a
        // running capture.
        QVERIFY(!page->isCapturing());
        QCOMPARE(saved.count(), 0);
        QCOMPARE(m_navigator->currentPage(), page);
        QVERIFY(QDir(m_imagesFolder).entryList(QDir::Files).isEmpty());

        // The user may try again.
        m_cameras->captureFailure.reset();
        test::await(page->captureWebcamPhoto());
        QCOMPARE(saved.count(), 1);
    }

    void switchingReleasesTheCameraAndOpensTheChosenOne()
    {
        m_cameras->cameras = {test::FakeCameras::camera("cam0", "Front"), test::FakeCameras::camera("cam1", "Back")};
        auto* page = openPage();
        QTRY_VERIFY(page->isInitialized());
        auto* chooser = page->findChild<QComboBox*>("cameraChooser");

        // The camera in use chosen again changes nothing.
        emit chooser->activated(0);
        QVERIFY(page->isInitialized());
        QVERIFY(m_cameras->released.isEmpty());

        emit chooser->activated(1);
        // The old camera is given up before the new one is ready, so for a moment the page has
        // none.
        QVERIFY(!page->isInitialized());
        QTRY_VERIFY(page->isInitialized());
        QCOMPARE(m_cameras->released, QByteArrayList{"cam0"});
        QCOMPARE(m_cameras->opened, (QByteArrayList{"cam0", "cam1"}));
        QCOMPARE(page->selectedCamera(), 1);
        QCOMPARE(chooser->currentIndex(), 1);
        // The entry of the camera in use is marked with an amber background.
        QCOMPARE(chooser->itemData(1, Qt::BackgroundRole).value<QColor>(), QColor(255, 193, 7));

        // Closing the page releases the camera it holds.
        m_navigator->pop();
        QTRY_COMPARE(m_cameras->released, (QByteArrayList{"cam0", "cam1"}));
    }

    void noSwitchWhileAPictureIsTaken()
    {
        m_cameras->cameras = {test::FakeCameras::camera("cam0", "Front"), test::FakeCameras::camera("cam1", "Back")};
        auto* page = openPage();
        QTRY_VERIFY(page->isInitialized());
        // The task is not awaited. It runs up to its first suspension, which leaves the page
        // capturing while the switch is tried.
        page->captureWebcamPhoto();
        QVERIFY(page->isCapturing());
        page->switchCamera(1);
        QCOMPARE(page->selectedCamera(), 0);
        QVERIFY(m_cameras->released.isEmpty());
        // Lets the capture finish and close the page, so that it does not run into cleanup().
        QTRY_COMPARE(m_navigator->depth(), 1);
    }

    void aSwitchBeyondAShrunkListOpensTheFirstCamera()
    {
        m_cameras->cameras = {test::FakeCameras::camera("cam0", "Front"), test::FakeCameras::camera("cam1", "Back"),
                              test::FakeCameras::camera("cam2", "Side")};
        auto* page = openPage();
        QTRY_VERIFY(page->isInitialized());
        // The page still knows three cameras while only one is left. The switch lists them again,
        // finds that index 2 is out of range and falls back to index 0, so "cam0" is opened twice.
        m_cameras->cameras = {test::FakeCameras::camera("cam0", "Front")};

        test::await(page->switchCamera(2));
        QTRY_VERIFY(page->isInitialized());
        QCOMPARE(page->selectedCamera(), 0);
        QCOMPARE(m_cameras->opened, (QByteArrayList{"cam0", "cam0"}));
        QVERIFY(!page->findChild<QComboBox*>("cameraChooser")->isVisible());
    }

private:
    // The navigator takes over the page, so the returned pointer is valid only until the page is
    // closed.
    jobs::WebcamCaptureScreen* openPage()
    {
        auto* page = new jobs::WebcamCaptureScreen(*m_cameras);
        m_navigator->push(page);
        return page;
    }

    std::unique_ptr<test::TestEnvironment> m_env;
    std::unique_ptr<test::FakeCameras> m_cameras;
    std::unique_ptr<ui::Navigator> m_navigator;
    QString m_imagesFolder;
};

LARKMEND_TEST_MAIN(WebcamCaptureTest)
#include "tst_webcam_capture.moc"
