/*
 * Exercises the start, login, session restore and logout of shell::AppState against a test
 * database and a preferences file. Tests get their state from started(), which drops the loaded
 * Preferences and builds a new AppState, so a second call within a test plays a restart of the
 * program: what is still there must have been stored. Activity rows are read back through
 * activity(), console output lands in m_lines, and sync calls are recorded instead of run. init()
 * stores two companies and one technician, and cleanup() undoes the setup in reverse order.
 */
#include "await.h"
#include "console_capture.h"
#include "database_fixture.h"
#include "test_registry.h"

#include "data/app_database.h"
#include "data/company_repository.h"
#include "data/user_repository.h"
#include "platform/app_error.h"
#include "platform/console.h"
#include "platform/preferences.h"
#include "platform/secret_store.h"
#include "platform/standard_folders.h"
#include "shell/app_state.h"
#include "shell/password_hash.h"
#include "shell/sync_services.h"

#include <QSignalSpy>
#include <QtTest>

#include <optional>

using namespace larkmend;
using larkmend::test::await;

namespace {

// Records which services were asked for, in call order, and starts none of them. A QCoro task
// begins to run when it is called, so the name is in the list before the caller awaits the result.
class FakeSyncServices : public shell::SyncServices {
public:
    QStringList calls;
    QCoro::Task<void> startPairingHost(QString) override
    {
        calls << "pairing";
        co_return;
    }
    QCoro::Task<void> startLocalSyncServer() override
    {
        calls << "server";
        co_return;
    }
    void scheduleAutoBackupCheck() override { calls << "backup"; }
};

// A PC without protected storage: nothing can be kept and every write fails.
class NoProtectedStorage : public platform::SecretStore {
public:
    // Constructing one replaces the store of the whole process and destroying it puts the earlier
    // one back, so it has to outlive the states that are to work without storage.
    NoProtectedStorage() { platform::SecretStore::setInstanceForTests(this); }
    ~NoProtectedStorage() override { platform::SecretStore::setInstanceForTests(m_previous); }

    bool isAvailable() const override { return false; }
    // Reading does not fail: it answers as if nothing had been stored under the key.
    QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
    QCoro::Task<void> write(QString, QString) override
    {
        // The co_return after the throw is not reached, but it makes the function a coroutine. The
        // exception is therefore kept in the task and thrown where the caller awaits it, not out
        // of the call itself.
        throw platform::AppError("No protected storage is available on this system");
        co_return;
    }
    QCoro::Task<void> remove(QString) override { co_return; }

private:
    // Member initializers run before the constructor's body, so this takes the store that was
    // current before the object installed itself. Assigned after setInstanceForTests(), it would
    // point to the object itself.
    platform::SecretStore* m_previous = &platform::SecretStore::instance();
};

// Reads the raw file instead of asking Preferences, so a test can search everything that reached
// the disk. A file that cannot be opened gives an empty string.
QString preferencesText()
{
    QFile file(platform::StandardFolders::configuration() + "/preferences.json");
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class AppStateTest : public QObject {
    Q_OBJECT

private slots:
    // Set once, before a state is built, because the version text is derived from it: "1.2.3" is
    // shown as "v1.2.3".
    void initTestCase() { QCoreApplication::setApplicationVersion("1.2.3"); }

    void init()
    {
        m_db = std::make_unique<test::DatabaseFixture>();
        // Emptied before the capture starts, so each test sees its own output alone. The capture
        // fills this list, which is declared ahead of it and so outlives it.
        m_lines.clear();
        m_console.emplace(m_lines);
        shell::SyncServices::install(&m_sync);
        // One m_sync serves all tests, so without this the calls of an earlier test would be
        // compared as well.
        m_sync.calls.clear();

        data::Company shop;
        shop.name = "Sharma Repairs";
        shop.username = "owner";
        shop.password = "plain-old"; // stored before passwords were hashed
        shop.createdAt = {QDateTime::currentDateTime()};
        m_companyId = await(data::CompanyRepository().insertCompany(shop));
        data::Company other = shop;
        other.name = "Other Shop";
        other.username = "other";
        m_otherCompanyId = await(data::CompanyRepository().insertCompany(other));

        data::User tech;
        tech.companyId = m_companyId;
        tech.fullName = "Ravi";
        tech.username = "tech";
        // Stored as a hash, unlike the owner's password above, so the logins cover both forms a
        // stored password can have.
        tech.password = await(shell::hashPassword("tech-pass"));
        tech.role = "Technician";
        // The only permission: it makes "inwards" the start page of this user and has "billing"
        // refused.
        tech.permissions = {"inwards"};
        tech.createdAt = {QDateTime::currentDateTime()};
        m_techId = await(data::UserRepository().insertUser(tech));
    }

    void cleanup()
    {
        // A failed check leaves its test at once, possibly between the two setRestoring() calls.
        // Left on, the flag would refuse the database to the tests that follow.
        data::AppDatabase::instance().setRestoring(false);
        shell::SyncServices::install(nullptr);
        m_console.reset();
        m_db.reset();
    }

    void startsWithDefaults()
    {
        // No preference has been written yet, so the values below are what a PC shows at its first
        // start.
        const auto state = started();
        QCOMPARE(state->pcSettings().isGstEnabled(), true);
        QCOMPARE(state->pcSettings().defaultGstPercentage(), 18.0);
        QCOMPARE(state->navigation().isSidebarCollapsed(), false);
        QVERIFY(!state->pcSettings().defaultPrinterName());
        QCOMPARE(state->pcSettings().enableDirectPrint(), false);
        QCOMPARE(state->pcSettings().geminiApiKey(), QString());
        QVERIFY(!state->session().currentCompany());
        QCOMPARE(state->pcSettings().versionText(), QStringLiteral("v1.2.3"));
        QCOMPARE(state->companies().companies().size(), 2);
        QCOMPARE(state->companies().companies().first().name, QStringLiteral("Other Shop")); // ordered by name
        // isLanHost is not set, so the start asks the sync services for nothing.
        QVERIFY(m_sync.calls.isEmpty());
    }

    void plainAiKeyMovesToProtectedStorage()
    {
        platform::Preferences* prefs = await(platform::Preferences::instance());
        // Written before the state exists, because the move to protected storage happens during
        // the start.
        await(prefs->setString("geminiApiKey", "AIza-secret"));
        const auto state = started();
        QCOMPARE(state->pcSettings().geminiApiKey(), QStringLiteral("AIza-secret"));
        // Fetched anew: started() has replaced the instance that prefs pointed to.
        QVERIFY(!await(platform::Preferences::instance())->contains("geminiApiKey"));
        // The file itself is searched too, so the key has left the disk and not merely the loaded
        // values.
        QVERIFY(!preferencesText().contains("AIza-secret"));
    }

    void lanHostStartsOnlyWhatItsKeyAllows_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("calls");
        // Without a key the local server starts but pairing does not. With one, pairing comes
        // first and the server second; the lists are compared whole, so the order is part of the
        // rule.
        QTest::newRow("no key") << "" << QStringList{"server"};
        QTest::newRow("key") << "k3y" << QStringList{"pairing", "server"};
    }

    void lanHostStartsOnlyWhatItsKeyAllows()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, calls);
        platform::Preferences* prefs = await(platform::Preferences::instance());
        await(prefs->setBool("isLanHost", true));
        await(prefs->setString("lanHostKey", key));
        // The returned state is destroyed at the end of this statement, but the recorded calls
        // stay in m_sync.
        started();
        QCOMPARE(m_sync.calls, calls);
    }

    void databaseFailureIsKeptForTheStartScreen()
    {
        // Switched on before the start, so that the state's first use of the database is refused.
        // The start still has to finish, since started() waits for isLoading() to turn false.
        data::AppDatabase::instance().setRestoring(true);
        const auto state = started();
        QCOMPARE(state->databaseError(),
                 QStringLiteral("Exception: Database is currently being restored. Please wait."));
        QVERIFY(m_lines.contains(
            "Error initializing AppState: Exception: Database is currently being restored. Please wait."));
        QVERIFY(state->companies().companies().isEmpty());

        // The same state is initialized a second time, which has to clear the kept error and load
        // both companies.
        data::AppDatabase::instance().setRestoring(false);
        await(state->initAppState());
        QVERIFY(state->databaseError().isEmpty());
        QCOMPARE(state->companies().companies().size(), 2);
    }

    void ownerLoginUpgradesThePlainPassword()
    {
        const auto state = started();
        QSignalSpy sessionSpy(&state->session(), &shell::SessionState::sessionChanged);
        QSignalSpy companySpy(&state->session(), &shell::SessionState::currentCompanyChanged);
        // The username is accepted with spaces around it. For passwords loginChecks() shows the
        // opposite: there a trailing space counts.
        QVERIFY(await(state->session().login("Sharma Repairs", "  owner ", "plain-old")));
        QCOMPARE(sessionSpy.count(), 1);
        QCOMPARE(companySpy.count(), 1);
        QCOMPARE(companySpy.at(0).at(0).toLongLong(), m_companyId);
        QCOMPARE(state->session().currentCompany()->id, std::optional<qint64>(m_companyId));
        QCOMPARE(state->navigation().pageKey(), QStringLiteral("dashboard"));
        QVERIFY(state->navigation().hasPagePermission("admin_panel"));

        // Read from the database again, as the login has to replace the stored plain password and
        // not just a copy in memory.
        const auto company = await(data::CompanyRepository().findCompanyById(m_companyId));
        QVERIFY(shell::isPasswordHash(company->password));
        QCOMPARE(activity(), (QStringList{"LOGIN|owner|Company owner logged in: owner"}));

        platform::Preferences* prefs = await(platform::Preferences::instance());
        QCOMPARE(prefs->getBool("isLoggedIn"), std::optional<bool>(true));
        QCOMPARE(prefs->getInt("loggedInCompanyId"), std::optional<qint64>(m_companyId));
        // An owner's session is stored with a company id and no user id. That absence tells it
        // from a technician's session at the next start.
        QVERIFY(!prefs->contains("loggedInUserId"));
        QVERIFY(!preferencesText().contains("plain-old"));
        QVERIFY(!m_lines.join('\n').contains("plain-old"));

        // The stored hash still lets the owner in.
        QVERIFY(await(state->session().login("Sharma Repairs", "owner", "plain-old")));
    }

    void loginChecks_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        // Spaces around the username do not matter. In the rows below one trailing space in the
        // password, or one letter of different case in either name, is enough for a refusal.
        QTest::newRow("user") << "Sharma Repairs"
                              << " tech "
                              << "tech-pass" << true;
        QTest::newRow("password not trimmed") << "Sharma Repairs"
                                              << "tech"
                                              << "tech-pass " << false;
        QTest::newRow("username case") << "Sharma Repairs"
                                       << "Tech"
                                       << "tech-pass" << false;
        QTest::newRow("company case") << "sharma repairs"
                                      << "tech"
                                      << "tech-pass" << false;
        // Name and password are right, but users are looked up within the chosen company, so a
        // technician of another shop is refused.
        QTest::newRow("user of another company") << "Other Shop"
                                                 << "tech"
                                                 << "tech-pass" << false;
        QTest::newRow("unknown company") << "Nobody"
                                         << "owner"
                                         << "plain-old" << false;
    }

    void loginChecks()
    {
        QFETCH(QString, company);
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        const auto state = started();
        QCOMPARE(await(state->session().login(company, username, password)), accepted);
        // A refused login must leave no session behind, so a current company exists exactly when
        // the login was accepted.
        QCOMPARE(state->session().currentCompany().has_value(), accepted);
    }

    void technicianSessionAndItsRestore()
    {
        auto state = started();
        QVERIFY(await(state->session().login("Sharma Repairs", "tech", "tech-pass")));
        QCOMPARE(state->navigation().pageKey(), QStringLiteral("inwards"));
        QCOMPARE(state->session().currentUser()->id, std::optional<qint64>(m_techId));

        // A refused page changes nothing and tells nobody; the shown page chosen again is announced as such.
        QSignalSpy pageSpy(&state->navigation(), &shell::NavigationState::pageChanged);
        QSignalSpy reselectedSpy(&state->navigation(), &shell::NavigationState::pageReselected);
        state->navigation().selectPage("billing");
        // Counts cannot be negative, so a sum of 0 means that neither signal was sent.
        QCOMPARE(pageSpy.count() + reselectedSpy.count(), 0);
        state->navigation().selectPage("inwards");
        QCOMPARE(reselectedSpy.count(), 1);
        QCOMPARE(pageSpy.count(), 0);
        QCOMPARE(state->navigation().pageKey(), QStringLiteral("inwards"));

        // The second state is built while the first still exists; the assignment then destroys the
        // first, so the two spies above record nothing more. No login follows, so the session
        // below comes from storage alone.
        state = started();
        QCOMPARE(state->session().currentCompany()->id, std::optional<qint64>(m_companyId));
        QCOMPARE(state->session().currentUser()->username, QStringLiteral("tech"));

        QSignalSpy companySpy(&state->session(), &shell::SessionState::currentCompanyChanged);
        await(state->session().logout());
        QVERIFY(!state->session().currentCompany());
        QCOMPARE(companySpy.count(), 1);
        // Logout is announced through the same signal as a login, with -1 for having no company.
        QCOMPARE(companySpy.at(0).at(0).toLongLong(), qint64(-1));
        QCOMPARE(activity().last(), QStringLiteral("LOGOUT|tech|User logged out: tech"));
        QVERIFY(!started()->session().currentCompany());
    }

    // What the holders start when they hear of the new company queues behind the LOGIN row, not ahead of it.
    void loginRowIsWrittenBeforeTheSessionIsAnnounced()
    {
        const auto state = started();
        const sqlite::Database db = m_db->database();
        // The task starts its query as soon as it is created, so creating it in the handler places
        // the read at the moment of the announcement. If the LOGIN row were written later, the
        // result would be empty.
        std::optional<QCoro::Task<sqlite::Rows>> readOnNews;
        // Serves as the connection's context. It is declared after readOnNews and so destroyed
        // before it, which ends the connection while the variable written by the lambda still
        // exists.
        QObject listener;
        connect(&state->session(), &shell::SessionState::currentCompanyChanged, &listener,
                [&] { readOnNews.emplace(db.rawQuery("SELECT action_type FROM activity_logs")); });
        QVERIFY(await(state->session().login("Sharma Repairs", "owner", "plain-old")));
        // Shows that the announcement came at all; without it there would be no task to await on
        // the next line.
        QVERIFY(readOnNews);
        const sqlite::Rows rows = await(std::move(*readOnNews));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("action_type").toString(), QStringLiteral("LOGIN"));
    }

    // The company's owner is a user while logged in: an "Admin" with every page, never stored, who is logged out
    // like any other user.
    void ownerIsAnAdministratorUntilLogout()
    {
        auto state = started();
        QVERIFY(await(state->session().login("Sharma Repairs", "owner", "plain-old")));
        // The list holds copies of two users, one from the login and one restored by a further
        // start. Being copies, they do not depend on the second state, which is a temporary.
        for (const std::optional<data::User>& owner :
             {state->session().currentUser(), started()->session().currentUser()}) {
            QVERIFY(owner);
            // The owner has no row among the users and thus no id. The count at the end agrees:
            // the table holds the technician alone.
            QVERIFY(!owner->id);
            QCOMPARE(owner->companyId, m_companyId);
            QCOMPARE(owner->username, QStringLiteral("owner"));
            QCOMPARE(owner->fullName, QStringLiteral("Sharma Repairs"));
            QCOMPARE(owner->role, QStringLiteral("Admin"));
            QCOMPARE(owner->permissions, QStringList{"all"});
        }
        // Logging out of a restored session shows that the log names the owner then too, not just
        // right after a login.
        state = started();
        await(state->session().logout());
        QCOMPARE(activity(),
                 (QStringList{"LOGIN|owner|Company owner logged in: owner", "LOGOUT|owner|User logged out: owner"}));
        const auto users = await(m_db->database().rawQuery("SELECT count(*) AS n FROM users"));
        QCOMPARE(users.first().value("n").toInt(), 1);
    }

    // Whoever hears of a new session finds it stored already.
    void sessionIsStoredBeforeItIsAnnounced()
    {
        const auto state = started();
        // Taken after started() and used by the lambda below, so no further start may come in this
        // test.
        platform::Preferences* prefs = await(platform::Preferences::instance());
        // Collects the stored user id at each announcement. The technician's id followed by
        // nothing means that it was already written when the login was told and already removed
        // when the logout was told.
        QList<std::optional<qint64>> storedAtAnnouncement;
        connect(&state->session(), &shell::SessionState::sessionChanged, this,
                [&] { storedAtAnnouncement << prefs->getInt("loggedInUserId"); });
        QVERIFY(await(state->session().login("Sharma Repairs", "tech", "tech-pass")));
        await(state->session().logout());
        QCOMPARE(storedAtAnnouncement, (QList<std::optional<qint64>>{m_techId, std::nullopt}));
        QCOMPARE(prefs->getBool("isLoggedIn"), std::optional(false));
    }

    // A session's start page is in place when the session is announced, and its move is told after it: whoever
    // builds the page on the announcement builds the new session's page, once.
    void sessionStartPageIsPlacedBeforeTheAnnouncement()
    {
        const auto state = started();
        // Both signals write into one list, so their order is tested as well. "session at inwards"
        // ahead of "page inwards" shows that the page key was already set while its own signal was
        // still to come.
        QStringList heard;
        connect(&state->session(), &shell::SessionState::sessionChanged, this,
                [&] { heard << "session at " + state->navigation().pageKey(); });
        connect(&state->navigation(), &shell::NavigationState::pageChanged, this,
                [&] { heard << "page " + state->navigation().pageKey(); });
        QVERIFY(await(state->session().login("Sharma Repairs", "tech", "tech-pass")));
        await(state->session().logout());
        QCOMPARE(heard, (QStringList{"session at inwards", "page inwards", "session at dashboard", "page dashboard"}));
    }

    void editedPreferencesRestoreNothing()
    {
        auto state = started();
        QVERIFY(await(state->session().login("Sharma Repairs", "owner", "plain-old")));
        // Someone points the stored session at another company by editing the preferences.
        platform::Preferences* prefs = await(platform::Preferences::instance());
        // Only the company id changes, so the stored token no longer fits the session described by
        // the preferences.
        await(prefs->setInt("loggedInCompanyId", m_otherCompanyId));
        QVERIFY(!started()->session().currentCompany());

        // Without any token at all, nothing either.
        prefs = await(platform::Preferences::instance());
        // With the right id back the session is restored, which shows that the refused start
        // before it left the token in place.
        await(prefs->setInt("loggedInCompanyId", m_companyId));
        QVERIFY(started()->session().currentCompany());
        // The preferences still describe a valid login, so the token alone makes the difference.
        await(platform::SecretStore::instance().remove("sessionToken"));
        QVERIFY(!started()->session().currentCompany());

        // A technician's session turned into the owner's by removing the user's id.
        state = started();
        // This login stores a new token. Without it the last start would be refused for lack of a
        // token, and the removed user id would not be tested.
        QVERIFY(await(state->session().login("Sharma Repairs", "tech", "tech-pass")));
        prefs = await(platform::Preferences::instance());
        // The preferences now read like an owner's session, but the token was made for the
        // technician, so it does not fit.
        await(prefs->remove("loggedInUserId"));
        QVERIFY(!started()->session().currentCompany());
    }

    // Without protected storage the program says once that logins are not remembered, and stays quiet at every
    // login after that.
    void withoutProtectedStorageSessionsAreNotRemembered()
    {
        // Declared ahead of the state so that it is destroyed after it, when no state is left that
        // could use it.
        NoProtectedStorage none;
        auto state = started();
        QVERIFY(await(state->session().login("Sharma Repairs", "tech", "tech-pass")));
        QVERIFY(await(state->session().login("Sharma Repairs", "owner", "plain-old")));
        // Two logins may produce this one line and no other. The exception thrown by write()
        // contains the same words, so the filter would also catch it if a login printed it.
        QCOMPARE(m_lines.filter("protected storage", Qt::CaseInsensitive),
                 QStringList{"No protected storage on this PC: logins will not be remembered after the application "
                             "closes."});
        // The running program keeps its session; only the restart on the next line loses it.
        QVERIFY(state->session().currentCompany());
        QVERIFY(!started()->session().currentCompany());
    }

    void celebrationsAreAnnouncedOneByOne()
    {
        const auto state = started();
        // Two requests in a row must give two signals, so the second is not swallowed as a
        // repetition.
        QSignalSpy spy(&state->navigation(), &shell::NavigationState::celebrationRequested);
        state->navigation().triggerCelebration();
        state->navigation().triggerCelebration();
        QCOMPARE(spy.count(), 2);
    }

    void sidebarStateIsRemembered()
    {
        auto state = started();
        // Awaited so that the choice is stored before the next started() reads the preferences
        // again.
        await(state->navigation().toggleSidebar());
        QVERIFY(state->navigation().isSidebarCollapsed());
        QVERIFY(started()->navigation().isSidebarCollapsed());
    }

    void activityNeedsACompany()
    {
        const auto state = started();
        // Nobody is logged in, so the row would belong to no company. The call then writes nothing
        // and does not fail.
        await(state->session().logActivity("TAKE_BACKUP", "Manual Google Drive backup taken"));
        QVERIFY(activity().isEmpty());
    }

private:
    // A new generation of the state reads the preferences file again: a Preferences pointer taken before
    // this call is gone after it.
    std::unique_ptr<shell::AppState> started()
    {
        platform::Preferences::resetForTests();
        auto state = std::make_unique<shell::AppState>();
        // The start needs the event loop, so this wait processes events for up to 10 seconds. A
        // timeout aborts the program, because QVERIFY leaves with a plain return and cannot be
        // used in a function that returns a value.
        if (!QTest::qWaitFor([&] { return !state->isLoading(); }, 10000))
            qFatal("AppState did not finish starting");
        return state;
    }

    // Gives one text per row in the order of writing, such as "LOGIN|owner|Company owner logged
    // in: owner", so a test compares action, user and details at once.
    QStringList activity()
    {
        QStringList rows;
        const auto db = m_db->database();
        for (const auto& row : await(db.rawQuery("SELECT * FROM activity_logs ORDER BY id")))
            rows << QStringList{row.value("action_type").toString(), row.value("username").toString(),
                                row.value("details").toString()}
                        .join('|');
        return rows;
    }

    std::unique_ptr<test::DatabaseFixture> m_db;
    FakeSyncServices m_sync;
    QStringList m_lines;
    std::optional<test::ConsoleCapture> m_console;
    qint64 m_companyId = 0;
    qint64 m_otherCompanyId = 0;
    qint64 m_techId = 0;
};

LARKMEND_TEST_GUILESS_MAIN(AppStateTest)
#include "tst_app_state.moc"
