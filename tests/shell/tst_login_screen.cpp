/*
 * Drives the login screen the way a user does and checks the outcome in its fields, the session,
 * the database and the console lines. A test first stores its companies, then builds the scope and
 * the screen on top of them, and waits for the company list to fill before it types or submits.
 * Awaiting the submit means the results can be compared straight away. The pairing test builds an
 * app root instead, because it has to see the login page replaced by a new one. Each test starts
 * with its own database fixture, and cleanup takes everything down in the reverse order of use.
 */
#include "await.h"
#include "console_capture.h"
#include "database_fixture.h"
#include "fake_window_manager.h"
#include "file_contents.h"
#include "test_registry.h"
#include "widget_lookup.h"

#include "data/app_database.h"
#include "data/company_repository.h"
#include "platform/console.h"
#include "platform/preferences.h"
#include "platform/sqlite/database_error.h"
#include "shell/app_root.h"
#include "shell/app_scope.h"
#include "shell/app_state.h"
#include "shell/company_registration_screen.h"
#include "shell/login_screen.h"
#include "shell/password_hash.h"
#include "shell/welcome_frame.h"
#include "ui/drop_down_field.h"
#include "ui/message_bar.h"
#include "ui/text_field.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <optional>

using namespace larkmend;
using larkmend::test::await;
using larkmend::test::buttonLabelled;
using larkmend::test::fieldLabelled;
using larkmend::test::fileHead;
using larkmend::test::formTitle;

namespace {

} // namespace

class LoginScreenTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // The capture writes into m_lines, so lines left by the previous test are cleared before
        // it starts.
        m_db = std::make_unique<test::DatabaseFixture>();
        m_lines.clear();
        m_console.emplace(m_lines);
    }

    void cleanup()
    {
        // The screen was built on the scope and goes before it; the database goes last. The
        // restoring flag sits in a singleton that outlives the test, so it is lowered here even
        // when a failed check ended the test early.
        m_screen.reset();
        m_scope.reset();
        data::AppDatabase::instance().setRestoring(false);
        m_console.reset();
        m_db.reset();
    }

    void firstCompanyRegistrationOnlyForAnOpenedEmptyDatabase_data()
    {
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("hasCompany");
        QTest::addColumn<bool>("registration");
        // Only an opened database without a company leads to registration. In the other two rows
        // the login form shows instead.
        QTest::newRow("empty database") << true << false << true;
        QTest::newRow("database not opened") << false << false << false;
        QTest::newRow("a company") << true << true << false;
    }

    void firstCompanyRegistrationOnlyForAnOpenedEmptyDatabase()
    {
        QFETCH(bool, opens);
        QFETCH(bool, hasCompany);
        QFETCH(bool, registration);
        if (hasCompany)
            addCompany("Asha Repairs", "owner", "pw");
        // The restoring flag stands in for a database that is not open. It has to be set before
        // showScreen, which builds the scope that loads the state.
        data::AppDatabase::instance().setRestoring(!opens);
        showScreen();

        auto* firstCompany = m_screen->findChild<shell::CompanyRegistrationScreen*>();
        // A registration screen that was never created and one that exists but is hidden both
        // count as not shown.
        QCOMPARE(firstCompany && firstCompany->isVisible(), registration);
        if (registration)
            QCOMPARE(formTitle(firstCompany), QStringLiteral("Setup First Company"));
        QCOMPARE(loginFrame()->isVisible(), !registration);
    }

    void welcomePanelBesideTheFormFromSixHundredPixels_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("panel");
        // The two widths sit on either side of the limit: at 599 pixels the panel is hidden, at
        // 600 it shows.
        QTest::newRow("599") << 599 << false;
        QTest::newRow("600") << 600 << true;
    }

    void welcomePanelBesideTheFormFromSixHundredPixels()
    {
        QFETCH(int, width);
        QFETCH(bool, panel);
        addCompany("Asha Repairs", "owner", "pw");
        showScreen();
        m_screen->resize(width, 700);
        auto* welcome = m_screen->findChild<QWidget*>("welcomePanel");
        // The panel may react to the resize only after further events, so the check is repeated
        // until it holds or times out.
        QTRY_COMPARE(welcome->isVisible(), panel);
        QCOMPARE(welcome->findChild<QLabel*>("headline")->text(), QStringLiteral("Welcome back to Larkmend"));
        QCOMPARE(formTitle(loginFrame()), QStringLiteral("Account Login"));
    }

    void submitLogin_data()
    {
        QTest::addColumn<bool>("chooseCompany");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("messages"); // company, username, password
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("loggedIn");
        const QStringList none{"", "", ""};
        // All three messages are expected from one submit: the check does not stop at the first
        // empty field.
        QTest::newRow("empty") << false << ""
                               << ""
                               << QStringList{"Please select a company", "Please enter username",
                                              "Please enter password"}
                               << "" << false;
        QTest::newRow("username of spaces") << true << "   "
                                            << "pw" << QStringList{"", "Please enter username", ""} << "" << false;
        // Three spaces count as a password, so no field message appears and the login itself
        // fails. Compare the username of spaces above, which is treated as empty.
        QTest::newRow("password of spaces is sent as typed")
            << true << "owner"
            << "   " << none << "Invalid credentials. Please verify username/password." << false;
        // The stored password is "pw"; the trailing space must make it differ, which shows that
        // passwords are not trimmed.
        QTest::newRow("wrong password") << true << "owner"
                                        << "pw " << none << "Invalid credentials. Please verify username/password."
                                        << false;
        // The spaces are dropped for the login only. The last check of submitLogin expects the
        // field to still hold "  owner " as typed.
        QTest::newRow("username trimmed") << true << "  owner "
                                          << "pw" << none << "" << true;
    }

    void submitLogin()
    {
        QFETCH(bool, chooseCompany);
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(QStringList, messages);
        QFETCH(QString, error);
        QFETCH(bool, loggedIn);
        addCompany("Asha Repairs", "owner", "pw");
        showScreen();
        auto* company = fieldLabelled<ui::DropDownField>(m_screen.get(), "Select Company");
        // The list fills by itself and preselects the company. Clearing the choice before that has
        // happened would let the preselection overwrite it.
        QTRY_COMPARE(company->currentText(), QStringLiteral("Asha Repairs"));
        if (!chooseCompany)
            company->setCurrentText({});
        fieldLabelled<ui::TextField>(m_screen.get(), "Username")->setText(username);
        fieldLabelled<ui::TextField>(m_screen.get(), "Password")->setText(password);

        await(m_screen->submitLogin());
        const QStringList shown{company->message(), fieldLabelled<ui::TextField>(m_screen.get(), "Username")->message(),
                                fieldLabelled<ui::TextField>(m_screen.get(), "Password")->message()};
        QCOMPARE(shown, messages);
        QCOMPARE(loginFrame()->errorText(), error);
        // A current company in the session is the sign of a successful login; after a refused one
        // there must be none.
        QCOMPARE(state().session().currentCompany().has_value(), loggedIn);
        QCOMPARE(fieldLabelled<ui::TextField>(m_screen.get(), "Username")->text(), username);
    }

    // Return in the password field logs in; pressed again while the login runs, it starts no second one.
    void returnInThePasswordLogsInOnce()
    {
        addCompany("Asha Repairs", "owner", "pw");
        showScreen();
        QTRY_VERIFY(!fieldLabelled<ui::DropDownField>(m_screen.get(), "Select Company")->currentText().isEmpty());
        fillLogin("owner", "pw");
        QLineEdit* password = fieldLabelled<ui::TextField>(m_screen.get(), "Password")->lineEdit();
        // The second Return is sent before the test waits for the first login, so it arrives while
        // that one may still be running.
        QTest::keyClick(password, Qt::Key_Return);
        QTest::keyClick(password, Qt::Key_Return);
        QTRY_VERIFY(state().session().currentCompany());
        // Gives a wrongly started second login time to write its row. Without the pause the count
        // below could be taken too early and pass by luck.
        QTest::qWait(100);
        // Counts logins by their rows in the activity log, since the session looks the same after
        // one login or two.
        const auto rows = await(m_db->database().rawQuery("SELECT id FROM activity_logs WHERE action_type = 'LOGIN'"));
        QCOMPARE(rows.size(), 1);
    }

    void firstCompanyByNameIsPreselected()
    {
        addCompany("Zeta Mobiles", "zeta", "pw"); // the first one stored: the default
        addCompany("Asha Repairs", "owner", "pw");
        showScreen();
        // The company stored first is the default, yet the other one is preselected because its
        // name sorts first.
        QTRY_COMPARE(fieldLabelled<ui::DropDownField>(m_screen.get(), "Select Company")->currentText(),
                     QStringLiteral("Asha Repairs"));
        QCOMPARE(buttonLabelled(m_screen.get(), "Register Company")->isVisible(), true);
    }

    void makeDefaultChangesOnlyTheFlag_data()
    {
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("defaultCompany");
        // The second company is the one logged in to, and the first one stored holds the flag at
        // the start. The flag moves only when the box is ticked and the login succeeds.
        QTest::newRow("ticked") << true << "pw"
                                << "Asha Repairs";
        QTest::newRow("ticked, login failed") << true << "wrong"
                                              << "Zeta Mobiles";
        QTest::newRow("not ticked") << false << "pw"
                                    << "Zeta Mobiles";
    }

    void makeDefaultChangesOnlyTheFlag()
    {
        QFETCH(bool, ticked);
        QFETCH(QString, password);
        QFETCH(QString, defaultCompany);
        addCompany("Zeta Mobiles", "zeta", "pw");
        addCompany("Asha Repairs", "owner", "pw");
        showScreen();
        QTRY_VERIFY(!fieldLabelled<ui::DropDownField>(m_screen.get(), "Select Company")->currentText().isEmpty());
        fillLogin("owner", password);
        m_screen->findChild<QCheckBox*>()->setChecked(ticked);

        await(m_screen->submitLogin());
        // The flag is read twice, from the database and from the companies held in the state, so a
        // write that leaves the state out of date is noticed. Comparing whole lists also catches
        // two defaults at once.
        QCOMPARE(defaultCompanies(), QStringList{defaultCompany});
        QCOMPARE(defaultCompanies(state().companies().companies()), QStringList{defaultCompany});
        // After the failed login there is no current company, and this check is skipped. Otherwise
        // the session's own copy must carry the same flag as the database.
        if (state().session().currentCompany())
            QCOMPARE(state().session().currentCompany()->isDefault, defaultCompany == "Asha Repairs");
    }

    void setDefaultCompanyIsOneTransaction()
    {
        addCompany("Zeta Mobiles", "zeta", "pw");
        const qint64 asha = addCompany("Asha Repairs", "owner", "pw");
        showScreen();
        // Lets the clearing of every flag through and fails the second step.
        await(m_db->database().execute("CREATE TRIGGER refuse_default BEFORE UPDATE OF is_default ON companies "
                                       "WHEN NEW.is_default = 1 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        // The trigger refuses any update that sets the flag to 1, so clearing the flags succeeds
        // and setting the new one fails.
        QVERIFY_THROWS_EXCEPTION(sqlite::DatabaseError, await(state().companies().setDefaultCompany(asha)));
        // The old default is still there, so the clearing was rolled back together with the failed
        // step.
        QCOMPARE(defaultCompanies(), QStringList{"Zeta Mobiles"});

        // From the login screen, the session opens all the same and the failure is reported.
        QTRY_VERIFY(!fieldLabelled<ui::DropDownField>(m_screen.get(), "Select Company")->currentText().isEmpty());
        fillLogin("owner", "pw");
        m_screen->findChild<QCheckBox*>()->setChecked(true);
        await(m_screen->submitLogin());
        // The refused flag must not cost the user the login: the session is open for the chosen
        // company, and the failure appears only as a console line.
        QCOMPARE(state().session().currentCompany()->id, std::optional(asha));
        QCOMPARE(defaultCompanies(), QStringList{"Zeta Mobiles"});
        QCOMPARE(m_lines.filter("Error setting the default company: ").size(), 1);
    }

    void pairedClientDisconnects()
    {
        addCompany("Asha Repairs", "owner", "pw");
        // The path is noted while the database is open, because the file is read directly after
        // the disconnect.
        const QString path = m_db->database().path();
        platform::Preferences* prefs = await(platform::Preferences::instance());
        // The pairing is written before the app root builds its login page, which shows the host
        // from these preferences.
        await(prefs->setBool("isPairedClient", true));
        await(prefs->setString("pairedHostIp", "10.0.0.5"));

        test::FakeWindowManager windows;
        QWidget surface;
        int generations = 0;
        auto* root = new shell::AppRoot(
            [&generations](shell::AppScope& scope) -> QWidget* {
                // Counts how often a login page is built. A second generation means that the root
                // has rebuilt its content.
                ++generations;
                return new shell::LoginScreen(scope);
            },
            &surface);
        surface.resize(1000, 700);
        surface.show();
        // A QPointer turns null when its object is destroyed, which lets the end of the test see
        // that the old page is gone.
        QPointer<shell::LoginScreen> screen = qobject_cast<shell::LoginScreen*>(root->navigator().currentPage());
        QTRY_VERIFY(screen->findChild<QLabel*>("pairedWith")->isVisible());
        QCOMPARE(screen->findChild<QLabel*>("pairedWith")->text(), QStringLiteral("Paired with PC: 10.0.0.5"));
        QVERIFY(!buttonLabelled(screen, "Register Company")->isVisible());

        // Cancelled: nothing changes.
        auto cancelled = screen->disconnectPairedClient();
        // The call runs as far as the open dialog before it returns its task, so the dialog can be
        // found here. The button has to be clicked before the task is awaited, or the wait would
        // never end.
        QPointer<QDialog> dialog = screen->findChild<QDialog*>();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Confirm Disconnect"));
        QStringList texts;
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            texts << label->text();
        QVERIFY(texts.contains("Are you sure you want to disconnect from Host PC database and switch back to local?"));
        QCOMPARE(buttonLabelled(dialog, "Disconnect")->property("tone"), QVariant("danger"));
        buttonLabelled(dialog, "Cancel")->click();
        await(std::move(cancelled));
        QCOMPARE(prefs->getBool("isPairedClient"), std::optional(true));
        // The dialog is destroyed some time after the answer. Waiting for that makes sure the next
        // search finds the new dialog and not this one.
        QTRY_VERIFY(!dialog);

        auto confirmed = screen->disconnectPairedClient();
        buttonLabelled(screen->findChild<QDialog*>(), "Disconnect")->click();
        await(std::move(confirmed));
        QCOMPARE(prefs->getBool("isPairedClient"), std::optional(false));
        // The host address is kept as an empty string, not removed, so the optional still holds a
        // value.
        QCOMPARE(prefs->getString("pairedHostIp"), std::optional(QString()));
        QCOMPARE(fileHead(path), QByteArray("LMENC")); // closed and encrypted
        QCOMPARE(surface.findChild<ui::MessageBar*>()->text(), QStringLiteral("Disconnected. Restarting app..."));
        // The message is already shown while the old page is still in place; the restart follows
        // later, and the wait below catches it.
        QCOMPARE(generations, 1);

        QTRY_COMPARE(generations, 2);
        QVERIFY(!screen);
    }

private:
    // Stores a company with its password hashed, as the login expects, and returns the new row's
    // id. The order of calls matters: the first company stored becomes the default.
    qint64 addCompany(const QString& name, const QString& username, const QString& password)
    {
        data::Company company;
        company.name = name;
        company.username = username;
        company.password = await(shell::hashPassword(password));
        company.createdAt = {QDateTime::currentDateTime()};
        return await(data::CompanyRepository().insertCompany(company));
    }

    // Builds the scope, waits until its state has loaded, then shows the screen at a width where
    // the welcome panel is visible. Companies must be stored beforehand to be part of that load.
    void showScreen()
    {
        m_scope = std::make_unique<shell::AppScope>();
        QTRY_VERIFY(!state().isLoading());
        m_screen = std::make_unique<shell::LoginScreen>(*m_scope);
        m_screen->resize(1000, 700);
        m_screen->show();
    }

    shell::AppState& state() { return m_scope->appState(); }

    // Looks at direct children only, so a welcome frame nested deeper, for example inside the
    // registration screen, is not taken for the login form.
    shell::WelcomeFrame* loginFrame() const
    {
        return m_screen->findChild<shell::WelcomeFrame*>(QString(), Qt::FindDirectChildrenOnly);
    }

    // Fills the two text fields and leaves the company as preselected, so callers wait for the
    // list first.
    void fillLogin(const QString& username, const QString& password)
    {
        fieldLabelled<ui::TextField>(m_screen.get(), "Username")->setText(username);
        fieldLabelled<ui::TextField>(m_screen.get(), "Password")->setText(password);
    }

    // Reads from the database at the moment of the call; the overload below works on a list
    // already held in memory.
    QStringList defaultCompanies() { return defaultCompanies(await(data::CompanyRepository().listCompanies())); }

    static QStringList defaultCompanies(const QList<data::Company>& companies)
    {
        QStringList names;
        for (const data::Company& company : companies)
            if (company.isDefault)
                names << company.name;
        return names;
    }

    // Members are destroyed from the last to the first, so the screen goes before its scope and
    // the capture before the lines it fills, even without cleanup.
    std::unique_ptr<test::DatabaseFixture> m_db;
    std::unique_ptr<shell::AppScope> m_scope;
    std::unique_ptr<shell::LoginScreen> m_screen;
    QStringList m_lines;
    std::optional<test::ConsoleCapture> m_console;
};

// The moc output is included below because the class with Q_OBJECT is declared in this source file
// and not in a header.
LARKMEND_TEST_MAIN(LoginScreenTest)
#include "tst_login_screen.moc"
