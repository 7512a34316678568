/*
 * Checks the automatic backup from its time and day keys up to a whole run against a fake Google
 * Drive. Each case starts with a logged-in owner, a clock fixed at 15:00 on 5 January 2026 and
 * backups set for 9:00 and 13:00, so both times are already due. The cases call the check
 * themselves, then look at the stored marks, the fake drive's files and requests, the activity log
 * and the messages on screen.
 */
#include "await.h"
#include "company_session.h"
#include "console_capture.h"
#include "database_fixture.h"
#include "fake_google_drive.h"
#include "test_registry.h"
#include "widget_lookup.h"

#include "data/app_database.h"
#include "platform/clock.h"
#include "platform/preferences.h"
#include "shell/app_root.h"
#include "shell/app_state.h"
#include "shell/sync_services.h"
#include "sync/auto_backup.h"
#include "sync/drive_backup_service.h"
#include "sync/drive_credentials.h"
#include "ui/navigator.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QtTest>

using namespace larkmend;
using larkmend::test::await;

namespace {

// The preference that holds a JSON object from time key to the day it was last marked, such as
// {"9:0": "2026-1-5"}.
const QString kLastRunsKey = QStringLiteral("gdrive_last_auto_backup_dates");
const QString kRestoring = QStringLiteral("Database is currently being restored. Please wait.");

QDateTime at(int hour, int minute, const QDate& day = QDate(2026, 1, 5))
{
    return QDateTime(day, QTime(hour, minute));
}

// Each key must be readable, as the parse result is dereferenced unchecked; use it for valid keys
// only.
QList<sync::TimeOfDay> timesOf(const QStringList& keys)
{
    QList<sync::TimeOfDay> times;
    for (const QString& key : keys)
        times.append(*sync::parseTimeKey(key));
    return times;
}

} // namespace

class AutoBackupTest : public QObject {
    Q_OBJECT

private slots:
    void timesAndDaysAreWrittenWithoutLeadingZeros()
    {
        QCOMPARE(sync::timeKey({9, 5}), QStringLiteral("9:5"));
        QCOMPARE(sync::timeKey({0, 0}), QStringLiteral("0:0"));
        QCOMPARE(sync::dayKey(QDate(2026, 1, 5)), QStringLiteral("2026-1-5"));
        QCOMPARE(sync::parseTimeKey("13:30"), std::optional<sync::TimeOfDay>({13, 30}));
        // In turn: nothing, no minute, no digits, an hour above 23, a minute above 59 and a third
        // part.
        for (const char* unreadable : {"", "9", "a:b", "24:0", "9:60", "9:5:1"})
            QVERIFY2(!sync::parseTimeKey(QString::fromLatin1(unreadable)), unreadable);
    }

    void dueTimesAreMarkedWithToday_data()
    {
        QTest::addColumn<QStringList>("times");
        QTest::addColumn<QString>("lastRuns");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QStringList>("due");
        QTest::newRow("two passed while closed")
            << QStringList{"9:0", "13:0"} << "" << at(15, 0) << QStringList{"9:0", "13:0"};
        // The limit is inclusive: a time is due from its own minute on, here and in the next row,
        // while 15:1 at 15:00 is not.
        QTest::newRow("midnight from midnight on") << QStringList{"0:0"} << "" << at(0, 0) << QStringList{"0:0"};
        QTest::newRow("the very minute") << QStringList{"15:0"} << "" << at(15, 0) << QStringList{"15:0"};
        QTest::newRow("not yet") << QStringList{"15:1"} << "" << at(15, 0) << QStringList{};
        QTest::newRow("ran today") << QStringList{"9:0", "13:0"} << R"({"9:0": "2026-1-5"})" << at(15, 0)
                                   << QStringList{"13:0"};
        // Only a mark with today's date holds a time back, so yesterday's leaves 9:0 due.
        QTest::newRow("ran yesterday") << QStringList{"9:0"} << R"({"9:0": "2026-1-4"})" << at(15, 0)
                                       << QStringList{"9:0"};
        // 9:0 still carries today's mark, so nothing is due, and the mark of 7:0, which is not
        // among the set times, has to survive.
        QTest::newRow("removed and added again the same day")
            << QStringList{"9:0"} << R"({"9:0": "2026-1-5", "7:0": "2026-1-5"})" << at(15, 0) << QStringList{};
    }

    void dueTimesAreMarkedWithToday()
    {
        QFETCH(QStringList, times);
        QFETCH(QString, lastRuns);
        QFETCH(QDateTime, now);
        QFETCH(QStringList, due);
        // An empty text is not valid JSON and gives an empty object, which stands for no earlier
        // runs.
        const QJsonObject before = QJsonDocument::fromJson(lastRuns.toUtf8()).object();
        const sync::DueTimes marked = sync::markDueTimes(timesOf(times), before, now);
        QCOMPARE(marked.dueKeys, due);
        for (const QString& key : due)
            QCOMPARE(marked.lastRuns.value(key).toString(), sync::dayKey(now.date()));
        // Keys of times no longer set stay as they were.
        for (const QString& key : before.keys())
            if (!due.contains(key))
                QCOMPARE(marked.lastRuns.value(key), before.value(key));
    }

    // Qt Test calls this before every case and every data row, so the cases that only compute get
    // the whole setup too.
    void init()
    {
        shell::SyncServices::install(nullptr); // no check but the test's own
        m_db = std::make_unique<test::DatabaseFixture>();
        test::addOwnedCompany("Sharma Repairs");
        m_google = std::make_unique<test::FakeGoogleDrive>();
        m_root = std::make_unique<shell::AppRoot>([](shell::AppScope&) { return new QWidget; });
        m_root->resize(1200, 680);
        m_root->show();
        // The login waits until the application state has finished loading.
        QTRY_VERIFY(!m_root->scope().appState().isLoading());
        QVERIFY(await(m_root->scope().session().login("Sharma Repairs", "owner", test::kOwnerPassword)));
        const QDateTime now = at(15, 0);
        // The clock is fixed before any check runs; without it the due times would depend on when
        // the test is run.
        platform::Clock::setForTests([now] { return now; });
        await(sync::saveAutoBackupTimes(timesOf({"9:0", "13:0"})));
        // The failure notice appears once per start, so this makes each case begin as a new start.
        sync::resetAutoBackupNoticeForTests();
    }

    // A failed check leaves its case at once, so the restoring flag is cleared here even for the
    // case that clears it itself. The window goes before the fake drive and the database it works
    // with.
    void cleanup()
    {
        platform::Clock::setForTests({});
        data::AppDatabase::instance().setRestoring(false);
        m_root.reset();
        m_google.reset();
        m_db.reset();
    }

    void aCheckMarksTheTimesTakesOneBackupAndLogsIt()
    {
        await(sync::storeCredentials(m_google->grantedTokens()));
        // What the preferences hold while the backup runs, and the dialog shown meanwhile.
        QString marksDuringBackup;
        QString dialogTitle;
        // An interval of 0 makes the timer fire whenever the event loop is free, so it can look in
        // while runCheck() waits for the backup.
        QTimer probe;
        connect(&probe, &QTimer::timeout, this, [&] {
            if (auto* dialog = m_root->findChild<sync::AutoBackupProgressDialog*>(); dialog && dialog->isVisible()) {
                dialogTitle = dialog->windowTitle();
                // Read while the progress dialog is up, which shows that the times are marked
                // before the backup ends and not after it.
                marksDuringBackup = lastRuns();
            }
        });
        probe.start(0);
        runCheck();
        probe.stop();

        // QJsonObject keeps its keys sorted as text, so "13:0" comes before "9:0".
        const QString marks = R"({"13:0":"2026-1-5","9:0":"2026-1-5"})";
        QCOMPARE(dialogTitle, QStringLiteral("Auto Backup"));
        QCOMPARE(marksDuringBackup, marks);
        QCOMPARE(lastRuns(), marks);
        // Two due times give one uploaded file, and the log entry below names the later of them,
        // 13:0.
        QCOMPARE(m_google->filesNamed("larkmend.db").size(), 1);
        QVERIFY(m_google->filesNamed("larkmend.db").first().content.startsWith("LMENC"));
        QCOMPARE(activity("AUTO_BACKUP"), QStringList{"Auto backup triggered for 13:0"});
        // The dialog may go a little after the check returns, so its end is waited for.
        QTRY_VERIFY(!m_root->findChild<sync::AutoBackupProgressDialog*>());

        // The next check of the day finds nothing due.
        const qsizetype requests = m_google->requests().size();
        // Both times now carry today's mark, so the unchanged request count shows that the drive
        // was not contacted again.
        runCheck();
        QCOMPARE(m_google->requests().size(), requests);
    }

    // Both times have passed at 15:00, so it is the missing credentials that keep the marks empty,
    // and the times stay due.
    void withoutCredentialsNothingIsMarked()
    {
        runCheck();
        QVERIFY(lastRuns().isEmpty());
        QVERIFY(m_google->requests().isEmpty());
    }

    void aFailedBackupIsShownNowAndAtTheNextStart()
    {
        await(sync::storeCredentials(m_google->grantedTokens()));
        // Capturing starts before the check, so that its console line is caught.
        test::ConsoleCapture console;
        // A check during a restore fails its backup with the restore's message and still marks its times.
        data::AppDatabase::instance().setRestoring(true);
        runCheck();
        data::AppDatabase::instance().setRestoring(false);
        const QString notice = "red: The last automatic backup failed: " + kRestoring;
        QVERIFY(console.lines().contains("Auto backup failed."));
        QCOMPARE(lastRuns(), QStringLiteral(R"({"13:0":"2026-1-5","9:0":"2026-1-5"})"));
        QCOMPARE(test::lastMessage(m_root.get()), notice);
        QVERIFY(activity("AUTO_BACKUP").isEmpty());

        // The next start says it once.
        test::clearMessages(m_root.get());
        // Stands for a restart. The times are already marked for today and the restore is over, so
        // the notice that follows comes from the earlier failure and not from a new backup.
        sync::resetAutoBackupNoticeForTests();
        runCheck();
        QCOMPARE(test::lastMessage(m_root.get()), notice);
        test::clearMessages(m_root.get());
        sync::resetAutoBackupNoticeForTests();
        // The second start used the notice up, so a third one shows nothing.
        runCheck();
        QCOMPARE(test::lastMessage(m_root.get()), QString());
    }

private:
    // Runs one whole check and returns when it has finished. The event loop keeps running
    // meanwhile, which lets the probe timer and the dialogs work.
    void runCheck()
    {
        await(sync::runAutoBackupCheck(std::make_shared<sync::DriveBackupService>(),
                                       QPointer<QWidget>(ui::appNavigator().data())));
    }

    // A preference never written reads as an empty text, so isEmpty() means that no time was
    // marked.
    QString lastRuns()
    {
        const platform::Preferences* preferences = await(platform::Preferences::instance());
        return preferences->getString(kLastRunsKey).value_or(QString());
    }

    // The details of the log entries of one action type, oldest first; an empty list means none
    // was logged.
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
    std::unique_ptr<shell::AppRoot> m_root;
};

// Files the class under "auto_backup" and runs it in a QApplication, which its windows and dialogs
// need.
LARKMEND_TEST_MAIN(AutoBackupTest)
#include "tst_auto_backup.moc"
