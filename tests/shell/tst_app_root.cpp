/*
 * Starts the application inside the test process, on a test database and a fake window manager,
 * and follows it from its arguments to its shutdown. start() runs the startup; the tests then
 * reach the program through AppRoot::instance(), the recorded window calls and the message boxes
 * on screen. The first bytes of the database file tell how a shutdown went: "LMENC" means
 * encrypted, "SQLite format 3" still plain. Some tests change process-wide state, such as the sync
 * services or the restoring flag, which cleanup() sets back.
 */
#include "await.h"
#include "database_fixture.h"
#include "fake_window_manager.h"
#include "file_contents.h"
#include "test_registry.h"

#include "data/app_database.h"
#include "data/clients_state.h"
#include "data/company_repository.h"
#include "data/database_encryption.h"
#include "platform/drive_roots.h"
#include "platform/instance_channel.h"
#include "platform/preferences.h"
#include "shell/app_root.h"
#include "shell/app_start.h"
#include "shell/app_state.h"
#include "shell/home_gate.h"
#include "shell/sync_services.h"

#include <QLabel>
#include <QLockFile>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <csignal>

using namespace larkmend;
using larkmend::test::await;
using larkmend::test::fileHead;
using larkmend::test::readFile;

namespace {

// Stands in for the real services: the two tasks finish at once without starting anything, and
// only the requests for a backup check are counted.
class CountingSyncServices : public shell::SyncServices {
public:
    int backupChecks = 0;
    QCoro::Task<void> startPairingHost(QString) override { co_return; }
    QCoro::Task<void> startLocalSyncServer() override { co_return; }
    void scheduleAutoBackupCheck() override { ++backupChecks; }
};

// Finds a message box that the application opened by itself, for which the test has no pointer.
// Hidden widgets are passed over and null means not there yet, so callers repeat the search.
template<typename Widget>
Widget* findTopLevel(const QString& name)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<Widget*>(widget); found && found->objectName() == name && found->isVisible())
            return found;
    }
    return nullptr;
}

} // namespace

class AppRootTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_db = std::make_unique<test::DatabaseFixture>();
        m_windows = std::make_unique<test::FakeWindowManager>();
        m_surface = std::make_unique<QWidget>();
        // QtTest uses one object for all the tests, so the count would otherwise carry over from
        // the test before.
        m_firstFrames = 0;
    }

    void cleanup()
    {
        // Reset here rather than in the tests alone, because a failed check leaves its test early
        // and would pass the flag on to the next one.
        data::AppDatabase::instance().setRestoring(false);
        // The counting services are local variables of their tests, so the pointer to them must
        // not stay installed.
        shell::SyncServices::install(nullptr);
        m_surface.reset();
        m_windows.reset();
        m_db.reset();
    }

    void startsTheMainWindowAndTheRoot()
    {
        // The first drive cannot hold a folder; the second can.
        const QString blocked = m_db->environment().filePath("blocked");
        // A plain file takes the place of the first drive's root, so no folder can be made below
        // it and the start has to move on to the second.
        QFile file(blocked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QString writable = m_db->environment().filePath("writable");
        QDir().mkpath(writable);
        platform::DriveRoots::setRootsForTests({blocked, writable});
        // A different default is set first, so that "en_US" below can only come from the start
        // itself.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

        start({});
        QCOMPARE(QLocale().name(), QStringLiteral("en_US"));
        QVERIFY(QFileInfo(writable + "/Larkmend/LarkmendImages").isDir());
        QCOMPARE(m_windows->options.size, QSize(1200, 680));
        QCOMPARE(m_windows->options.minimumSize, QSize(800, 600));
        QVERIFY(m_windows->options.centered);
        QCOMPARE(m_windows->options.title, QStringLiteral("Welcome to Larkmend"));
        // Options are applied before the window is shown, and focus comes last.
        QCOMPARE(m_windows->calls, (QStringList{"apply", "show", "focus"}));
        QVERIFY(m_windows->preventClose);
        // The first frame may come after start() has returned, so it is waited for.
        QTRY_COMPARE(m_firstFrames, 1);
        QVERIFY(shell::AppRoot::instance());
    }

    void titleBarProcessStartsNothing()
    {
        const QStringList drives = m_db->environment().makeDrives(1);
        // With this first argument the process does nothing of the normal start: no image folder,
        // no window call, no root and no first frame.
        start({"web_view_title_bar", "3"});
        QVERIFY(!QFileInfo::exists(drives[0] + "/Larkmend/LarkmendImages"));
        QVERIFY(m_windows->calls.isEmpty());
        QVERIFY(!shell::AppRoot::instance());
        QCOMPARE(m_firstFrames, 0);
    }

    void closeButtonEncryptsThenDestroys()
    {
        start({});
        // Waits until the state has loaded, so that the close meets a program that has finished
        // starting.
        QTRY_VERIFY(!shell::AppRoot::instance()->scope().appState().isLoading());
        const QString path = m_db->database().path();
        // Drops the calls made by the start, so that the list below holds only those of the
        // shutdown.
        m_windows->calls.clear();
        m_windows->pressClose();
        QTRY_COMPARE(m_windows->calls, (QStringList{"hide", "destroy"}));
        // Read without a retry: once "destroy" has been recorded, the file must already be
        // encrypted.
        QCOMPARE(fileHead(path), QByteArray("LMENC"));
    }

    void restartBuildsAFreshGeneration()
    {
        start({});
        shell::AppRoot* root = shell::AppRoot::instance();
        // These pointers turn null when their objects are destroyed, which is how the test sees
        // that the old generation is gone.
        QPointer<shell::AppState> before = &root->scope().appState();
        QPointer<data::ClientsState> clients = &root->scope().clients();
        QVERIFY(clients == &root->scope().clients()); // one instance per generation
        QPointer<ui::Navigator> navigator = &root->navigator();
        shell::restartApp();
        // Only this check waits. The clients' state and the navigator must have gone by the same
        // moment.
        QTRY_VERIFY(!before);
        QVERIFY(!clients);
        QVERIFY(!navigator);
        QVERIFY(&root->scope().appState() != nullptr);
        // The root itself outlives the restart and is still used here; its scope and navigator are
        // the new ones, and the global navigator must point to the same one.
        QCOMPARE(ui::appNavigator().data(), &root->navigator());
    }

    void backupTickNeedsACurrentCompany()
    {
        CountingSyncServices sync;
        shell::SyncServices::install(&sync);
        data::Company shop;
        shop.name = "Sharma Repairs";
        shop.username = "owner";
        shop.password = "pw";
        shop.createdAt = {QDateTime::currentDateTime()};
        // Stored before the start, so a company exists while nobody is logged in yet. The first
        // tick must still ask for nothing.
        await(data::CompanyRepository().insertCompany(shop));

        start({});
        shell::AppRoot* root = shell::AppRoot::instance();
        shell::AppState& state = root->scope().appState();
        QTRY_VERIFY(!state.isLoading());
        root->autoBackupTick();
        QCOMPARE(sync.backupChecks, 0);
        QVERIFY(await(state.session().login("Sharma Repairs", "owner", "pw")));
        // Taken after the login, so that the difference of one below comes from the tick alone.
        const int afterLogin = sync.backupChecks; // the login's own check comes 2 s later
        root->autoBackupTick();
        QCOMPARE(sync.backupChecks, afterLogin + 1);
    }

    void gateShowsWhyTheDatabaseCannotOpen()
    {
        // While this flag is set the database refuses to open, which gives the gate an error to
        // show.
        data::AppDatabase::instance().setRestoring(true);
        start({});
        shell::HomeGate* gate = homeGateAfterSplash();
        QVERIFY(gate);
        QTRY_COMPARE(gate->face(), shell::HomeGate::Face::DatabaseError);
        QCOMPARE(gate->findChild<QLabel*>("databaseError")->text(),
                 QStringLiteral("Database is currently being restored. Please wait."));
        QVERIFY(gate->findChild<QLabel*>("databaseAdvice")->text().contains("Retry"));

        // Clearing the flag and pressing the button is enough to reach the login; the application
        // is not started again.
        data::AppDatabase::instance().setRestoring(false);
        gate->findChild<QPushButton*>("retry")->click();
        QTRY_COMPARE(gate->face(), shell::HomeGate::Face::Login);
    }

    void gateNamesTheFileTheReasonAndWhatToTry()
    {
        // The shop's database lies in a folder that cannot be written.
        const QString path = m_db->database().path();
        // Closes and encrypts the file first, so that the start has to open it anew and meets the
        // blocked folder.
        await(data::AppDatabase::instance().closeAndEncryptDatabase());
        // A folder with this name keeps a file of the same name from being created, which the
        // program reports as a read-only folder. Unlike permission bits, this also works for a
        // user whom they do not stop.
        const QString blocker = QFileInfo(path).absolutePath() + "/.test_write";
        QVERIFY(QDir().mkpath(blocker));

        start({});
        shell::HomeGate* gate = homeGateAfterSplash();
        QVERIFY(gate);
        QTRY_COMPARE(gate->face(), shell::HomeGate::Face::DatabaseError);
        const auto* reason = gate->findChild<QLabel*>("databaseError");
        QVERIFY2(reason->text().startsWith("The database folder is read-only"), qPrintable(reason->text()));
        QVERIFY(gate->findChild<QLabel*>("databasePath")->text().contains(QDir::toNativeSeparators(path)));
        // The texts must wrap and can be selected with the mouse, so that a user can copy the path
        // or the reason.
        for (const char* name : {"databaseError", "databasePath", "databaseAdvice"}) {
            const auto* label = gate->findChild<QLabel*>(name);
            QVERIFY(label->wordWrap());
            QVERIFY(label->textInteractionFlags() & Qt::TextSelectableByMouse);
        }
        // The failed start must leave the file as it was, still encrypted.
        QCOMPARE(fileHead(path), QByteArray("LMENC"));
        pageTextsFitAt(gate, {QSize(1200, 680), QSize(700, 680)});

        // Another try that fails again says so, with its time, rather than looking as if nothing ran.
        auto* retry = gate->findChild<QPushButton*>("retry");
        retry->click();
        // The button is disabled as soon as it is pressed, so a second try cannot begin while the
        // first one runs.
        QVERIFY(!retry->isEnabled());
        QTRY_VERIFY(gate->findChild<QLabel*>("databaseRetried") &&
                    gate->findChild<QLabel*>("databaseRetried")->isVisible());
        QVERIFY(gate->findChild<QLabel*>("databaseRetried")->text().startsWith("Tried again at "));
        QCOMPARE(gate->face(), shell::HomeGate::Face::DatabaseError);
        pageTextsFitAt(gate, {QSize(700, 680)});

        // The folder is empty, so rmdir() can remove it, and the next try finds nothing in its
        // way.
        QVERIFY(QDir().rmdir(blocker));
        gate->findChild<QPushButton*>("retry")->click();
        QTRY_COMPARE(gate->face(), shell::HomeGate::Face::Login);
    }

    void aTerminateSignalClosesAndEncrypts()
    {
        start({});
        QTRY_VERIFY(!shell::AppRoot::instance()->scope().appState().isLoading());
        const QString path = m_db->database().path();
        m_windows->calls.clear();
        // The signal goes to the test's own process. The start must have installed a handler by
        // now, or the default action would end the whole test run.
        std::raise(SIGTERM);
        QTRY_COMPARE(m_windows->calls, (QStringList{"hide", "destroy"}));
        QCOMPARE(fileHead(path), QByteArray("LMENC"));
    }

    void aFailedEncryptionIsShownBeforeTheEnd()
    {
        start({});
        QTRY_VERIFY(!shell::AppRoot::instance()->scope().appState().isLoading());
        const QString path = m_db->database().path();
        m_windows->calls.clear();
        // Makes writing the database file fail as on a full disk, so the encryption at the close
        // cannot finish.
        data::setDatabaseFileWriteLimitForTests(100);
        m_windows->pressClose();
        QMessageBox* box = nullptr;
        QTRY_VERIFY((box = findTopLevel<QMessageBox>("encryptionFailure")));
        // Lifted as soon as the box is up and before the next check, which could leave the test
        // early with the limit still set.
        data::setDatabaseFileWriteLimitForTests(std::nullopt);
        QVERIFY2(box->text().contains("No space left on device"), qPrintable(box->text()));
        // The window is hidden but not yet destroyed: the program waits until the message has been
        // acknowledged.
        QCOMPARE(m_windows->calls, QStringList{"hide"});
        box->button(QMessageBox::Ok)->click();
        QTRY_COMPARE(m_windows->calls, (QStringList{"hide", "destroy"}));
        // The failed attempt must leave the plain file whole. The text is 15 characters long, and
        // the header's sixteenth byte is a zero.
        QCOMPARE(fileHead(path, 15), QByteArray("SQLite format 3"));
    }

    // A host's paired PCs lose the database at its end: whoever closes the window is told before it goes.
    void aHostWarnsBeforeItsEnd()
    {
        CountingSyncServices services;
        shell::SyncServices::install(&services);
        // The inner await fetches the preferences and the outer one waits for the write, so the
        // setting is stored before the start.
        await(await(platform::Preferences::instance())->setBool("isLanHost", true));
        start({});
        QTRY_VERIFY(!shell::AppRoot::instance()->scope().appState().isLoading());
        const QString path = m_db->database().path();
        m_windows->calls.clear();
        m_windows->pressClose();
        QMessageBox* box = nullptr;
        QTRY_VERIFY((box = findTopLevel<QMessageBox>("hostClosing")));
        QCOMPARE(box->text(), QStringLiteral("This PC hosts the shop's database for other PCs. When Larkmend closes "
                                             "here, the database is encrypted and the paired PCs cannot use it until "
                                             "Larkmend runs on this PC again."));
        // Not even "hide" has been called: the warning comes before the shutdown begins, so the
        // file is still plain as well.
        QVERIFY(m_windows->calls.isEmpty());
        QCOMPARE(fileHead(path, 15), QByteArray("SQLite format 3"));
        box->button(QMessageBox::Ok)->click();
        QTRY_COMPARE(m_windows->calls, (QStringList{"hide", "destroy"}));
        QCOMPARE(fileHead(path), QByteArray("LMENC"));
    }

    void aSecondStartBringsTheFirstWindowForward()
    {
        start({});
        const QString path = m_db->database().path();
        m_windows->calls.clear();
        // The key is made from the path of the database, so the request reaches the copy that uses
        // the same file. The result is true when it was answered.
        QVERIFY(await(platform::InstanceChannel::askToComeForward(platform::InstanceChannel::keyFor(path))));
        QTRY_COMPARE(m_windows->calls, (QStringList{"show", "focus"}));
    }

    void aSecondStartEndsWithoutTouchingTheFile()
    {
        // Another copy holds the database.
        const QString path = m_db->database().path();
        // Lets go of the file so that another holder can take it. The next line undoes the
        // shutdown state, which would otherwise carry over into the start below.
        QVERIFY(!await(data::AppDatabase::instance().closeForShutdown()));
        data::AppDatabase::instance().resetShutdownForTests();
        const QByteArray before = readFile(path);
        // Plays the other copy by holding the lock file beside the database. With a timeout of
        // zero, tryLock() answers at once instead of waiting.
        QLockFile otherCopy(path + ".lock");
        QVERIFY(otherCopy.tryLock(0));

        // Kept as a running task instead of using start(), which would wait for the end of a
        // startup that itself waits for the box to be answered.
        auto starting = shell::startApplication({}, m_surface.get(), [this] { ++m_firstFrames; });
        QMessageBox* box = nullptr;
        QTRY_VERIFY((box = findTopLevel<QMessageBox>("alreadyRunning")));
        QCOMPARE(box->text(), QStringLiteral("Larkmend is already running"));
        QVERIFY(!shell::AppRoot::instance());
        QVERIFY(m_windows->calls.isEmpty());
        box->button(QMessageBox::Ok)->click();
        await(std::move(starting));
        // Byte for byte the same as before, so the refused start has neither opened nor encrypted
        // the file.
        QCOMPARE(readFile(path), before);
        QCOMPARE(m_firstFrames, 0);
    }

private:
    // The splash hands over to the home gate after its 2 s and the update check.
    static shell::HomeGate* homeGateAfterSplash()
    {
        shell::HomeGate* gate = nullptr;
        // The cast gives null as long as another page is current, so the wait ends when the gate
        // is reached. After ten seconds the function gives up and returns null, which callers
        // check.
        const bool shown = QTest::qWaitFor(
            [&gate] {
                gate = qobject_cast<shell::HomeGate*>(shell::AppRoot::instance()->navigator().currentPage());
                return gate != nullptr;
            },
            10000);
        return shown ? gate : nullptr;
    }

    // Every text of the page gets the height its wrapped lines need, wide and narrow; the long path wraps.
    static void pageTextsFitAt(QWidget* gate, const QList<QSize>& sizes)
    {
        // The window must be shown for its layout to be worked out and for the labels to count as
        // visible.
        gate->window()->show();
        for (const QSize& size : sizes) {
            gate->window()->resize(size);
            QApplication::processEvents();
            QTRY_COMPARE(gate->window()->size(), size);
            for (const QLabel* label : gate->findChildren<QLabel*>()) {
                // Labels that do not belong to the current state are hidden and have no layout
                // worth measuring.
                if (!label->isVisible())
                    continue;
                // Compares the height a label has with the height its text needs at its present
                // width. A label 40 px high whose wrapped text needs 60 would be cut off and
                // fails.
                QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                         qPrintable(QStringLiteral("%1 at %2 px: %3 < %4")
                                        .arg(label->objectName())
                                        .arg(size.width())
                                        .arg(label->height())
                                        .arg(label->heightForWidth(label->width()))));
                // A long path that did not wrap would push its label beyond the window's width.
                QVERIFY(label->width() <= size.width());
            }
        }
    }

    // Returns when startApplication() has finished. The first frame is only counted, as it may
    // come later.
    void start(const QStringList& arguments)
    {
        await(shell::startApplication(arguments, m_surface.get(), [this] { ++m_firstFrames; }));
    }

    // Declared in this order so that the surface goes first and the database last, the same as in
    // cleanup().
    std::unique_ptr<test::DatabaseFixture> m_db;
    std::unique_ptr<test::FakeWindowManager> m_windows;
    std::unique_ptr<QWidget> m_surface;
    int m_firstFrames = 0;
};

LARKMEND_TEST_MAIN(AppRootTest)
#include "tst_app_root.moc"
