/*
 * Drives the Google Drive backup page through its own buttons and dialogs, with a fake Drive and a
 * fresh database behind it, and judges the outcome by what the page shows and by what reaches the
 * preferences, the secrets, the activity log and the fake. The database and the fake are set up
 * before each test; a test then opens the page either signed out, or with tokens stored beforehand
 * so that it starts connected. The page works asynchronously, so results are mostly polled for,
 * while a plain check right after a click demands that the effect is immediate.
 */
#include "await.h"
#include "company_session.h"
#include "database_fixture.h"
#include "fake_google_drive.h"
#include "test_registry.h"
#include "widget_lookup.h"

#include "data/user_repository.h"
#include "platform/clock.h"
#include "platform/preferences.h"
#include "shell/app_scope.h"
#include "shell/app_state.h"
#include "shell/password_hash.h"
#include "shell/sync_services.h"
#include "sync/backup_settings_screen.h"
#include "sync/drive_backup_service.h"
#include "sync/drive_credentials.h"

#include <QTimeEdit>
#include <QToolButton>
#include <QtTest>

using namespace larkmend;
using larkmend::test::await;
using larkmend::test::shownLabel;

namespace {

const QString kTimesKey = QStringLiteral("gdrive_auto_backup_times");

// Reads the preference itself, not the page's copy, so a match proves that the change was stored.
// A missing key gives an empty list, which lets callers poll this before the first time has been
// written.
QStringList storedTimes()
{
    const platform::Preferences* preferences = await(platform::Preferences::instance());
    return preferences->getStringList(kTimesKey).value_or(QStringList());
}

} // namespace

class BackupSettingsScreenTest : public QObject {
    Q_OBJECT

private slots:
    void sizesAndDatesReadAsTheListShowsThem_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("sizeText");
        // A null string stands for an entry without a size; the test then leaves the field unset.
        QTest::newRow("none") << QString() << "Unknown size";
        QTest::newRow("not a number") << "many"
                                      << "0 B";
        QTest::newRow("1023") << "1023"
                              << "1023 B";
        QTest::newRow("1024") << "1024"
                              << "1.0 KB";
        // The unit is chosen before rounding: 1048575 is below 1048576, so it stays in KB, and
        // 1023.999 rounds to 1024.0 there.
        QTest::newRow("1048575") << "1048575"
                                 << "1024.0 KB";
        QTest::newRow("1048576") << "1048576"
                                 << "1.00 MB";
    }

    // One entry is filled step by step: no date, then a created time, then a modified time as
    // well, which takes precedence. The times are given in UTC and the expected text is converted
    // to local time, so the test holds in whatever time zone it runs.
    void sizesAndDatesReadAsTheListShowsThem()
    {
        QFETCH(QString, size);
        QFETCH(QString, sizeText);
        sync::DriveFileEntry entry;
        if (!size.isNull())
            entry.size = size;
        QCOMPARE(sync::backupSizeText(entry), sizeText);

        QCOMPARE(sync::backupDateText(entry), QStringLiteral("Unknown date"));
        const QDateTime created(QDate(2026, 1, 5), QTime(3, 4), Qt::UTC);
        entry.createdTime = created.toString(Qt::ISODateWithMs);
        QCOMPARE(sync::backupDateText(entry), created.toLocalTime().toString("yyyy-MM-dd HH:mm"));
        const QDateTime modified(QDate(2026, 11, 25), QTime(17, 45), Qt::UTC);
        entry.modifiedTime = modified.toString(Qt::ISODateWithMs);
        QCOMPARE(sync::backupDateText(entry), modified.toLocalTime().toString("yyyy-MM-dd HH:mm"));
    }

    void init()
    {
        shell::SyncServices::install(nullptr);
        m_db = std::make_unique<test::DatabaseFixture>();
        m_google = std::make_unique<test::FakeGoogleDrive>();
    }

    // Runs after a failed test too. The clock is put back here because the keyboard test leaves
    // its fixed time set, and the screen goes before the session whose scope it was built on.
    // Tests that opened no screen merely reset empty pointers.
    void cleanup()
    {
        platform::Clock::setForTests({});
        m_screen.reset();
        m_session.reset();
        m_google.reset();
        m_db.reset();
    }

    void notConnectedShowsOnlyTheStatusAndSignIn()
    {
        // With a time stored, the missing chip further down shows that the page hides the times
        // while signed out, not that there were none.
        await(sync::saveAutoBackupTimes({{9, 0}}));
        openScreen();
        QTRY_VERIFY(shownLabel(m_screen.get(), "Not Connected"));
        QTRY_VERIFY(shownLabel(m_screen.get(), "Sign in to Google Drive to enable cloud backups."));
        QVERIFY(test::buttonLabelled(m_screen.get(), "Sign In")->isVisible());
        // The button exists but is hidden: the lookup result is dereferenced, so it must not be
        // null here.
        QVERIFY(!test::buttonLabelled(m_screen.get(), "Backup Now")->isVisible());
        QVERIFY(!test::visibleChild<QLabel>(m_screen.get(), "timeChipText"));
    }

    void signingInConnectsAndBackupNowListsTheBackup()
    {
        openScreen();
        test::buttonLabelled(m_screen.get(), "Sign In")->click();
        QTRY_COMPARE(test::lastMessage(m_screen.get()), QStringLiteral("green: Connected to Google Drive!"));
        QVERIFY(!m_screen->isBusy());
        QTRY_VERIFY(shownLabel(m_screen.get(), "Connected to Google Drive"));
        QTRY_VERIFY(shownLabel(m_screen.get(), "No backups found in Google Drive."));
        QVERIFY(test::buttonLabelled(m_screen.get(), "Sign Out")->isVisible());

        test::buttonLabelled(m_screen.get(), "Backup Now")->click();
        // Checked before the event loop runs again, so the page has to become busy within the
        // click itself; otherwise a second click could start another backup.
        QVERIFY(m_screen->isBusy());
        QVERIFY(!test::buttonLabelled(m_screen.get(), "Backup Now")->isEnabled());
        QTRY_COMPARE(test::lastMessage(m_screen.get()), QStringLiteral("green: Backup successful!"));
        QCOMPARE(m_screen->backups().size(), 1);
        QTRY_VERIFY(shownLabel(m_screen.get(), "larkmend.db"));
        QCOMPARE(activity("TAKE_BACKUP"), QStringList{"Manual Google Drive backup taken"});

        test::buttonLabelled(m_screen.get(), "Sign Out")->click();
        QTRY_VERIFY(!m_screen->isBusy());
        QVERIFY(m_screen->backups().isEmpty());
        QVERIFY(test::buttonLabelled(m_screen.get(), "Sign In")->isVisible());
        // Signing out has to remove the stored tokens as well, or the next page opened would find
        // itself connected.
        QVERIFY(!m_db->secrets().values().contains("google_drive_credentials"));
    }

    void aFailedBackupSaysSo()
    {
        connectedScreen();
        // Set after the page has connected, so that opening it succeeds and the backup is what
        // meets the failure.
        m_google->failing = true;
        QCOMPARE(runAndRead(m_screen->takeManualBackup()), QStringLiteral("red: Failed to backup database."));
        QVERIFY(activity("TAKE_BACKUP").isEmpty());
    }

    void deletingAsksFirst_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("cancelled") << "Cancel";
        QTest::newRow("deleted") << "Delete";
    }

    void deletingAsksFirst()
    {
        QFETCH(QString, answer);
        connectedScreen();
        // A second service, using the tokens that connectedScreen() stored, uploads behind the
        // page's back.
        sync::DriveBackupService service;
        await(service.restoreDriveCredentials());
        QVERIFY(await(service.backupToDrive()));
        // The backup taken elsewhere shows on the open page.
        QTRY_COMPARE(m_screen->backups().size(), 1);

        QToolButton* remove = nullptr;
        // The search is repeated inside the macro because the row's button may appear later than
        // the entry in backups().
        QTRY_VERIFY((remove = buttonWithTip("Delete this backup")) != nullptr);
        remove->click();
        QVERIFY(test::answerDialog(*m_screen, "Delete Backup",
                                   "Are you sure you want to delete this backup from Google Drive? This cannot be "
                                   "undone.",
                                   answer));
        if (answer == "Cancel") {
            // Gives a deletion that was sent despite the cancel time to reach the fake; without
            // the wait the file count would prove nothing.
            QTest::qWait(50);
            QCOMPARE(m_google->filesNamed("larkmend.db").size(), 1);
            return;
        }
        QTRY_COMPARE(test::lastMessage(m_screen.get()), QStringLiteral("green: Backup deleted successfully."));
        QVERIFY(m_google->filesNamed("larkmend.db").isEmpty());
        QVERIFY(m_screen->backups().isEmpty());
        QCOMPARE(activity("DELETE_BACKUP"), QStringList{"Deleted Google Drive backup: larkmend.db"});
    }

    void upToThreeTimesAreKept()
    {
        // Two times leave room for one more: the duplicate 13:30 must not use it up, 18:05 fills
        // it and hides "Add Time", and removing a time brings the button back.
        await(sync::saveAutoBackupTimes({{9, 0}, {13, 30}}));
        connectedScreen();
        QCOMPARE(m_screen->autoBackupTimes().size(), 2);
        QVERIFY(test::buttonLabelled(m_screen.get(), "Add Time")->isVisible());

        // The picker opens; a time already set is refused and nothing is stored.
        pickTime(QTime(13, 30));
        QTRY_COMPARE(test::lastMessage(m_screen.get()), QStringLiteral("red: Time already added."));
        // Times are stored as hour and minute without leading zeros, so 09:00 reads "9:0" and
        // 18:05 reads "18:5".
        QCOMPARE(storedTimes(), (QStringList{"9:0", "13:30"}));

        pickTime(QTime(18, 5));
        QTRY_COMPARE(storedTimes(), (QStringList{"9:0", "13:30", "18:5"}));
        QVERIFY(!test::buttonLabelled(m_screen.get(), "Add Time")->isVisible());

        QToolButton* removeFirst = nullptr;
        QTRY_VERIFY((removeFirst = buttonWithTip("Remove")) != nullptr);
        removeFirst->click();
        QTRY_COMPARE(storedTimes(), (QStringList{"13:30", "18:5"}));
        QVERIFY(test::buttonLabelled(m_screen.get(), "Add Time")->isVisible());
    }

    void aTimeIsAddedWithTheKeyboardOnly()
    {
        // The seconds are there on purpose: 7:45:30 has to be stored as "7:45".
        const QDateTime now(QDate(2026, 1, 5), QTime(7, 45, 30));
        platform::Clock::setForTests([now] { return now; });
        connectedScreen();
        QPushButton* add = test::buttonLabelled(m_screen.get(), "Add Time");
        add->setFocus();
        QTest::keyClick(add, Qt::Key_Space);
        auto* picker = test::openedDialog<sync::TimePickerDialog>(m_screen.get());
        QVERIFY(picker);
        // It opens at the present time, with the focus in the time; Enter takes it.
        QWidget* edit = picker->focusWidget();
        QVERIFY(qobject_cast<QTimeEdit*>(edit));
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_COMPARE(storedTimes(), QStringList{"7:45"});
    }

    void anotherUserThanAnAdministratorGetsANotice()
    {
        const qint64 companyId = test::addOwnedCompany("Sharma Repairs");
        data::User tech;
        tech.companyId = companyId;
        tech.fullName = tech.username = "tech";
        tech.password = await(shell::hashPassword("tech-pass"));
        tech.role = "Technician";
        tech.permissions = {"inwards"};
        tech.createdAt = {QDateTime::currentDateTime()};
        await(data::UserRepository().insertUser(tech));
        // Valid tokens are stored, so it is the user's role and not a missing sign-in that keeps
        // the page from calling Drive.
        await(sync::storeCredentials(m_google->grantedTokens()));
        auto scope = test::loggedInScope("Sharma Repairs", "tech", "tech-pass");
        // Declared after the scope it refers to, so it is destroyed first. It is not shown, which
        // is why labels are looked up without asking whether they are visible.
        sync::BackupSettingsScreen screen(*scope);
        QVERIFY(screen.findChild<QLabel*>() != nullptr);
        bool noticed = false;
        for (const QLabel* label : screen.findChildren<QLabel*>())
            noticed = noticed || label->text() == "Only an administrator can manage Google Drive backups.";
        QVERIFY(noticed);
        QVERIFY(!test::buttonLabelled(&screen, "Sign Out"));
        QTest::qWait(50);
        QVERIFY(m_google->requests().isEmpty());
    }

private:
    // The first shown icon button with this tooltip; null when none is shown.
    QToolButton* buttonWithTip(const QString& tip) const
    {
        for (QToolButton* button : m_screen->findChildren<QToolButton*>())
            if (button->isVisible() && button->toolTip() == tip)
                return button;
        return nullptr;
    }

    // Shows the page because child widgets do not count as visible in a hidden window, and waits
    // until it has finished loading, so callers can check its state at once.
    void openScreen()
    {
        m_session = std::make_unique<test::CompanySession>();
        m_screen = std::make_unique<sync::BackupSettingsScreen>(m_session->scope());
        m_screen->resize(1200, 680);
        m_screen->show();
        QTRY_VERIFY(m_screen->isReady());
    }

    // The tokens must be stored before the page is built, as it learns of the connection while it
    // loads.
    void connectedScreen()
    {
        await(sync::storeCredentials(m_google->grantedTokens()));
        openScreen();
        QVERIFY(m_screen->isConnected());
    }

    // Awaiting the task before reading means the message belongs to this operation and no polling
    // is needed.
    QString runAndRead(QCoro::Task<void> task)
    {
        await(std::move(task));
        return test::lastMessage(m_screen.get());
    }

    // Sets the time on the dialog directly and accepts it. The page handles the result later, so
    // callers poll for the outcome.
    void pickTime(QTime time)
    {
        test::buttonLabelled(m_screen.get(), "Add Time")->click();
        auto* picker = test::openedDialog<sync::TimePickerDialog>(m_screen.get());
        QVERIFY(picker);
        picker->setTime(time);
        picker->accept();
    }

    // Details of the logged actions of one type, oldest first; an empty list means that none was
    // logged.
    QStringList activity(const QString& type)
    {
        QStringList details;
        const sqlite::Rows rows = await(
            m_db->database().rawQuery("SELECT details FROM activity_logs WHERE action_type = ? ORDER BY id", {type}));
        for (const sqlite::Row& row : rows)
            details << row.value("details").toString();
        return details;
    }

    std::unique_ptr<test::DatabaseFixture> m_db;
    std::unique_ptr<test::FakeGoogleDrive> m_google;
    std::unique_ptr<test::CompanySession> m_session;
    std::unique_ptr<sync::BackupSettingsScreen> m_screen;
};

LARKMEND_TEST_MAIN(BackupSettingsScreenTest)
#include "tst_backup_settings_screen.moc"
