#include "await.h"
#include "canned_http_server.h"
#include "console_capture.h"
#include "database_fixture.h"
#include "file_contents.h"
#include "test_registry.h"
#include "widget_lookup.h"

#include "data/app_database.h"
#include "platform/package_signature.h"
#include "platform/process_runner.h"
#include "shell/splash_screen.h"
#include "shell/update_available_dialog.h"
#include "shell/update_check.h"
#include "ui/navigator.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

using namespace larkmend;
using larkmend::test::await;

namespace {

// 65536 equal bytes with no installer structure: the tests compare content only, so a package that
// passes does so because the verifier in use says so.
const QByteArray kPackage = QByteArray(64 * 1024, 'p');

// The second enclosure is a decoy with a higher version, 9.9.9, so a parser that takes the last or
// the highest entry fails the tests. The first download address is relative, which shows that the
// parser hands it on unresolved. Without the description the feed is still well-formed XML but
// makes no offer.
QByteArray appcast(const QString& version, bool withDescription = true)
{
    QByteArray document = "<?xml version=\"1.0\"?>\n"
                          "<rss xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel><item>";
    if (withDescription)
        document += "<description>Faster bills.\nFixed the job slip.</description>";
    document += "<enclosure url=\"/download/setup.msi\" sparkle:version=\"" + version.toUtf8() +
                "\" length=\"1\"/><enclosure url=\"/other.msi\" sparkle:version=\"9.9.9\"/>";
    document += "</item></channel></rss>";
    return document;
}

// Records what would have run; starts nothing and ends nothing.
class RecordingRunner : public platform::ProcessRunner {
public:
    QString program;
    QStringList arguments;
    QByteArray databaseHead; // the database file's first bytes when the installer started
    QString databasePath;
    // Empty means that no exit was requested, which a plain int could not tell apart from exit
    // code 0.
    std::optional<int> exitCode;

    QCoro::Task<void> startDetached(QString started, QStringList with) override
    {
        program = started;
        arguments = with;
        // The file is read at the moment of the start, not at the end of the test, so the result
        // proves that the encryption came before the installer. Five bytes are just enough for the
        // expected "LMENC".
        databaseHead = test::readFile(databasePath).left(5);
        co_return;
    }
    void exitApplication(int code) override { exitCode = code; }
};

// Answers as told, and notes the package it was shown while it was there.
class TellingVerifier : public platform::PackageVerifier {
public:
    // Left empty, the package is accepted; a text refuses it and turns up in the dialog's error
    // message.
    std::optional<QString> refusal;
    mutable QString checked;
    mutable QByteArray checkedBytes;
    mutable QString publisher;

    QCoro::Task<std::optional<QString>> verify(QString path, QString signer) const override
    {
        checked = path;
        // A refused package is gone by the time the test can look, so its bytes have to be kept
        // here. The fields are mutable because this method is const.
        checkedBytes = test::readFile(path);
        publisher = signer;
        const std::optional<QString> answer = refusal;
        co_return answer;
    }
};

// Finds the first visible top-level widget of the given type, or null. The visibility test matters
// because a closed dialog that still exists stays in Qt's list.
template<typename Dialog>
Dialog* shownDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<Dialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

} // namespace

class UpdateCheckTest : public QObject {
    Q_OBJECT

private slots:
    // Compared as text, "1.2.10" would sort before this "1.2.9", so the feed's version is offered
    // only if the parts are compared as numbers.
    void initTestCase() { QCoreApplication::setApplicationVersion("1.2.9"); }

    void init()
    {
        m_db = std::make_unique<test::DatabaseFixture>();
        m_server = std::make_unique<test::CannedHttpServer>();
        QVERIFY(m_server->isListening());
        // The variable outlives a test, but it is written again before each one, so a test may
        // change it without restoring it.
        qputenv("LARKMEND_VENDOR_SITE", m_server->address().toString().toUtf8());
        platform::ProcessRunner::setInstanceForTests(&m_runner);
        // Assigning resets the recorded values in place. The object keeps its address, so the
        // pointer registered on the line before stays valid.
        m_runner = RecordingRunner();
        m_runner.databasePath = m_db->database().path();
        m_parent = std::make_unique<QWidget>();
        m_parent->show();
    }

    void cleanup()
    {
        // A failed check returns from the test early and can leave a dialog open. The search
        // starts afresh after each deletion, because deleting one dialog also deletes its children
        // and would spoil a list made beforehand.
        while (QWidget* dialog = shownDialog<QDialog>())
            delete dialog;
        m_parent.reset();
        // The verifier was a local variable of the test and no longer exists here, so its pointer
        // must not stay registered for the next test.
        platform::PackageVerifier::setInstanceForTests(nullptr);
        platform::ProcessRunner::setInstanceForTests(nullptr);
        m_server.reset();
        m_db.reset();
    }

    void versionsCompareByTheirFirstThreeNumbers_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("latest");
        QTest::addColumn<bool>("newer");
        QTest::newRow("tenth patch") << "1.2.9"
                                     << "1.2.10" << true;
        QTest::newRow("same") << "1.2.9"
                              << "1.2.9" << false;
        QTest::newRow("older") << "1.3.0"
                               << "1.2.10" << false;
        QTest::newRow("missing part is 0") << "1.2"
                                           << "1.2.0" << false;
        QTest::newRow("missing part is behind") << "1.2"
                                                << "1.2.1" << true;
        // Expected to be false although 1.3.0 is above 1.2.9: a suffixed version is not offered.
        QTest::newRow("pre-release") << "1.2.9"
                                     << "1.3.0-beta" << false;
        // With no current version there is nothing to compare with, so the answer is no rather
        // than an offer.
        QTest::newRow("empty") << ""
                               << "1.0.0" << false;
        // Both sides shorten to 1.2.9 and so count as equal, although 7 is above 1.
        QTest::newRow("fourth number ignored") << "1.2.9.1"
                                               << "1.2.9.7" << false;
    }

    void versionsCompareByTheirFirstThreeNumbers()
    {
        QFETCH(QString, current);
        QFETCH(QString, latest);
        QFETCH(bool, newer);
        QCOMPARE(shell::isNewerVersion(current, latest), newer);
    }

    void theFeedGivesItsFirstEnclosureAndDescription()
    {
        const std::optional<shell::AppcastOffer> offer = shell::parseAppcast(appcast("1.2.10"));
        QVERIFY(offer);
        QCOMPARE(offer->latestVersion, "1.2.10");
        QCOMPARE(offer->downloadAddress, "/download/setup.msi");
        QCOMPARE(offer->releaseNotes, "Faster bills.\nFixed the job slip.");
        // Two kinds of failure are kept apart: a readable feed without a description gives an
        // empty result, while XML that breaks off inside a tag throws.
        QVERIFY(!shell::parseAppcast(appcast("1.2.10", false)));
        QVERIFY_THROWS_EXCEPTION(platform::AppError, shell::parseAppcast("<rss><channel><enclosure"));
    }

    void aMissingFeedIsOneConsoleLine()
    {
        test::ConsoleCapture console;
        // No answer was set up for the feed, so the server replies 404. The single request checked
        // below also shows that the check does not retry.
        await(shell::checkForUpdate(m_parent.get()));
        QCOMPARE(console.lines(), QStringList{"Appcast not found (HTTP 404), skipping update check."});
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(m_server->requests().at(0).path, "/appcast.xml");
    }

    void aFeedOverPlainHttpElsewhereIsNotRead()
    {
        qputenv("LARKMEND_VENDOR_SITE", "http://updates.larkmend.example");
        test::ConsoleCapture console;
        await(shell::checkForUpdate(m_parent.get()));
        QCOMPARE(console.lines().size(), 1);
        QVERIFY(console.lines().first().startsWith("Windows custom auto updater error: "));
        // A failed name lookup could log a line with the same prefix. The word HTTPS shows that
        // the address was refused for its scheme.
        QVERIFY(console.lines().first().contains("HTTPS"));
    }

    void aSilentFeedIsGivenUpAfterFiveSeconds()
    {
        m_server->answer("/appcast.xml", {.silent = true});
        test::ConsoleCapture console;
        QElapsedTimer clock;
        clock.start();
        await(shell::checkForUpdate(m_parent.get()));
        // The window around five seconds leaves 500 ms below for coarse timers and four seconds
        // above for a slow machine.
        QVERIFY2(clock.elapsed() >= 4500 && clock.elapsed() < 9000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(console.lines().size(), 1);
        QVERIFY(console.lines().first().startsWith("Windows custom auto updater error: "));
    }

    void aNewerVersionIsOfferedUntilTheDialogCloses()
    {
        m_server->answer("/appcast.xml", {.body = appcast("1.2.10")});
        // The task is kept instead of awaited, because it finishes only once the dialog closes.
        // Awaiting it here would block before the test could click anything.
        auto checking = shell::checkForUpdate(m_parent.get());
        shell::UpdateAvailableDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = shownDialog<shell::UpdateAvailableDialog>()));
        QStringList texts;
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            texts << label->text();
        QVERIFY(texts.contains("Update Available!"));
        QVERIFY(texts.contains("Version 1.2.10"));
        QVERIFY(texts.contains("Faster bills.\nFixed the job slip."));
        // This must come before the click: it proves that the check is still waiting for the open
        // dialog.
        QVERIFY(!checking.isReady());
        test::buttonLabelled(dialog, "Remind me later")->click();
        await(std::move(checking));
    }

    void aFailedDownloadBringsTheOfferBackWithTheError()
    {
        m_server->answer("/download/setup.msi", {.status = 500, .body = "boom"});
        shell::UpdateAvailableDialog& dialog = offer();
        await(dialog.downloadAndInstallUpdate());
        QCOMPARE(dialog.statusText(), "Error: Failed to download: HTTP 500");
        QVERIFY(!dialog.isDownloading());
        QVERIFY(test::buttonLabelled(&dialog, "Install Update")->isVisible());
        QVERIFY(dialog.findChild<QLabel*>("updateError")->isVisible());
        // A failed download must not end the application, since nothing was installed.
        QVERIFY(!m_runner.exitCode);
    }

    void anUnverifiedPackageIsDeletedAndNeverStarted()
    {
        // Without a length the bar moves without an end until the package is complete.
        m_server->answer("/download/setup.msi", {.body = kPackage, .withContentLength = false, .pieces = 6});
        TellingVerifier verifier;
        verifier.refusal = "the package carries no valid signature";
        platform::PackageVerifier::setInstanceForTests(&verifier);
        shell::UpdateAvailableDialog& dialog = offer();
        // The task runs up to its first suspension before returning, so the next checks see the
        // download state without turning the event loop.
        auto installing = dialog.downloadAndInstallUpdate();
        QVERIFY(dialog.isDownloading());
        QCOMPARE(dialog.statusText(), "Downloading update...");
        // A maximum of 0 is how Qt shows a busy bar, used here because the total size is unknown.
        QCOMPARE(dialog.findChild<QProgressBar*>()->maximum(), 0);
        dialog.reject(); // nothing dismisses it while downloading
        QVERIFY(dialog.isVisible());
        await(std::move(installing));

        QCOMPARE(verifier.checkedBytes, kPackage);
        QCOMPARE(QFileInfo(verifier.checked).fileName(), "LarkmendUpdate.msi");
        QVERIFY(!QFile::exists(verifier.checked));
        // The folder goes as well as the file, so a refused download leaves nothing behind.
        QVERIFY(!QFileInfo::exists(QFileInfo(verifier.checked).absolutePath()));
        QCOMPARE(dialog.statusText(), "Error: The downloaded update could not be verified (the package carries no "
                                      "valid signature), so it was deleted.");
        QVERIFY(m_runner.program.isEmpty());
        QVERIFY(!m_runner.exitCode);
    }

    void withoutASignatureCheckNothingIsEverInstalled()
    {
        m_server->answer("/download/setup.msi", {.body = kPackage});
        shell::UpdateAvailableDialog& dialog = offer();
        await(dialog.downloadAndInstallUpdate());
        // No verifier is registered here, so the application's own default has to refuse. Only the
        // start of the message is compared, which leaves the reason open.
        QVERIFY(dialog.statusText().startsWith("Error: The downloaded update could not be verified"));
        QVERIFY(m_runner.program.isEmpty());
    }

    void aVerifiedPackageIsInstalledWithTheDatabaseEncrypted()
    {
        m_server->answer("/download/setup.msi", {.body = kPackage, .pieces = 4});
        TellingVerifier verifier;
        platform::PackageVerifier::setInstanceForTests(&verifier);
        shell::UpdateAvailableDialog& dialog = offer();
        auto installing = dialog.downloadAndInstallUpdate();
        // Catches the download midway, with some but not all pieces received; this needs the
        // content length that the server sends here.
        QTRY_VERIFY(dialog.progress() > 0 && dialog.progress() < 1);
        QVERIFY(dialog.findChild<QProgressBar*>()->maximum() > 0);
        await(std::move(installing));
        QCOMPARE(dialog.progress(), 1.0);
        QCOMPARE(verifier.publisher, platform::updatePublisher());
        QCOMPARE(m_runner.program, "msiexec");
        QCOMPARE(m_runner.arguments, (QStringList{"/i", QDir::toNativeSeparators(verifier.checked)}));
        QCOMPARE(m_runner.databaseHead, QByteArray("LMENC"));
        QCOMPARE(m_runner.exitCode, 0);
        QCOMPARE(dialog.statusText(), "Installing update...");
        // An accepted package must stay on disk, because the detached installer still has to read
        // it. That is why the test removes the folder itself.
        QCOMPARE(test::readFile(verifier.checked), kPackage);
        QDir(QFileInfo(verifier.checked).absolutePath()).removeRecursively();
    }

    void theSplashEntersThenHandsOverAfterTheCheck()
    {
        m_server->answer("/appcast.xml", {.body = appcast("1.2.10")});
        ui::Navigator navigator;
        navigator.resize(900, 600);
        navigator.show();
        auto* next = new QLabel("home");
        auto* splash = new shell::SplashScreen([next] { return next; });
        navigator.push(splash);
        // Checked before the event loop runs again, so these are the starting values of the
        // entrance animation.
        QCOMPARE(splash->entranceOpacity(), 0.0);
        QCOMPARE(splash->entranceScale(), 0.8);
        QTRY_COMPARE_WITH_TIMEOUT(splash->entranceOpacity(), 1.0, 2000);
        QCOMPARE(splash->entranceScale(), 1.0);

        // The update dialog holds the splash until it is closed.
        shell::UpdateAvailableDialog* dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = shownDialog<shell::UpdateAvailableDialog>()), 5000);
        QCOMPARE(navigator.currentPage(), splash);
        test::buttonLabelled(dialog, "Remind me later")->click();
        QTRY_COMPARE(navigator.currentPage(), next);
    }

private:
    // Goes round the feed, so the address must be absolute here. The parent window owns the
    // dialog, which keeps the reference valid until the teardown.
    shell::UpdateAvailableDialog& offer()
    {
        const QString address = m_server->address("/download/setup.msi").toString();
        auto* dialog = new shell::UpdateAvailableDialog({"1.2.10", address, "Notes"}, m_parent.get());
        dialog->show();
        return *dialog;
    }

    std::unique_ptr<test::DatabaseFixture> m_db;
    std::unique_ptr<test::CannedHttpServer> m_server;
    std::unique_ptr<QWidget> m_parent;
    RecordingRunner m_runner;
};

LARKMEND_TEST_MAIN(UpdateCheckTest)
#include "tst_update_check.moc"
