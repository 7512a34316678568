/*
 * Drives company registration at three levels: calls to the companies state, the registration
 * screen on its own, and the whole application from its start. The screen tests share a path:
 * showScreen() creates scope and navigator on first use, the fields are filled, submit() is
 * awaited, and then messages, companies and session are compared. Two outcomes are kept apart:
 * registerCompany() opens a session, while registering through the screen leaves the user to log
 * in.
 */
#include "await.h"
#include "database_fixture.h"
#include "fake_window_manager.h"
#include "test_registry.h"
#include "widget_lookup.h"

#include "data/app_database.h"
#include "data/company_repository.h"
#include "data/date_time_text.h"
#include "platform/preferences.h"
#include "shell/app_root.h"
#include "shell/app_scope.h"
#include "shell/app_start.h"
#include "shell/app_state.h"
#include "shell/company_registration_screen.h"
#include "shell/home_gate.h"
#include "shell/login_screen.h"
#include "shell/password_hash.h"
#include "shell/session_token.h"
#include "shell/welcome_frame.h"
#include "ui/drop_down_field.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/picker_field.h"
#include "ui/searchable_list_dialog.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using namespace larkmend;
using larkmend::test::await;
using larkmend::test::buttonLabelled;
using larkmend::test::fieldLabelled;
using larkmend::test::formTitle;

namespace {

// The defaults satisfy every rule of the form, so fill(screen, {}) enters a complete registration
// and a test changes just the input it is about. The country is not here because it is chosen in a
// picker.
struct Registration {
    QString name = "Asha Repairs";
    QString email = "asha@example.in";
    QString mobile = "9876543210";
    QString username = "owner";
    QString password = "secret pw";
};

// Finds the inputs by their labels, so the wording of a label is part of what these tests rely on.
// The country keeps whatever the screen shows.
void fill(const QWidget* screen, const Registration& registration)
{
    fieldLabelled<ui::TextField>(screen, "Company Name")->setText(registration.name);
    fieldLabelled<ui::TextField>(screen, "Owner's Email")->setText(registration.email);
    fieldLabelled<ui::TextField>(screen, "Owner's Mobile")->setText(registration.mobile);
    fieldLabelled<ui::TextField>(screen, "Admin Username")->setText(registration.username);
    fieldLabelled<ui::TextField>(screen, "Admin Password")->setText(registration.password);
}

// Opens the country picker by clicking the field and answers the dialog, picking `country` or, when it is
// empty, closing the picker.
void answerCountryPicker(QWidget* screen, const QString& country)
{
    QTest::mouseClick(fieldLabelled<ui::PickerField>(screen, "Country")->findChild<QComboBox*>(), Qt::LeftButton);
    ui::SearchableListDialog* dialog = nullptr;
    // The dialog may open after the click has returned, so the lookup is repeated until it gives a
    // pointer. On a timeout the macro returns from this helper, not from the test that called it.
    QTRY_VERIFY((dialog = screen->findChild<ui::SearchableListDialog*>()));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Select Country"));
    if (country.isEmpty()) {
        dialog->findChild<QToolButton*>("close")->click();
    } else {
        QTest::keyClicks(dialog->findChild<QLineEdit*>("search"), country);
        auto* list = dialog->findChild<QListWidget*>("items");
        // The search text may leave several countries in the list, so the item is taken by its
        // exact name.
        const QListWidgetItem* item = list->findItems(country, Qt::MatchExactly).first();
        // Item rectangles are given in the viewport's coordinates, so the click has to go to the
        // viewport and not to the list widget.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    }
    // Waits until the dialog is gone, so that a following call cannot find the old one.
    QTRY_VERIFY(!screen->findChild<ui::SearchableListDialog*>());
}

QString countryShown(const QWidget* screen)
{
    return fieldLabelled<ui::PickerField>(screen, "Country")->value();
}

} // namespace

class CompanyRegistrationTest : public QObject {
    Q_OBJECT

private slots:
    void init() { m_db = std::make_unique<test::DatabaseFixture>(); }

    void cleanup()
    {
        // Each object goes before the one it depends on: the screens in the navigator are built on
        // the scope, and the scope works on the database. The test object lives through all tests,
        // so its destructor would come too late for this.
        m_navigator.reset();
        m_scope.reset();
        m_db.reset();
    }

    void validation_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("country");
        // An empty message marks a value that has to be accepted, and an empty country leaves the
        // field at its default, India.
        QTest::addColumn<QString>("message");
        QTest::newRow("name of spaces") << "Company Name"
                                        << "   "
                                        << ""
                                        << "Please enter company name";
        QTest::newRow("email of spaces") << "Owner's Email"
                                         << "  "
                                         << ""
                                         << "Please enter email address";
        QTest::newRow("email without @") << "Owner's Email"
                                         << "asha.example.in"
                                         << ""
                                         << "Please enter a valid email address";
        QTest::newRow("mobile of spaces") << "Owner's Mobile"
                                          << "  "
                                          << ""
                                          << "Please enter mobile number";
        QTest::newRow("India: nine digits") << "Owner's Mobile"
                                            << "987654321"
                                            << ""
                                            << "Mobile number must be exactly 10 digits";
        QTest::newRow("India: eleven digits") << "Owner's Mobile"
                                              << "98765432101"
                                              << ""
                                              << "Mobile number must be exactly 10 digits";
        // Ten characters but only nine digits, so a rule that looked at the length alone would let
        // it pass.
        QTest::newRow("India: space inside") << "Owner's Mobile"
                                             << "98765 4321"
                                             << ""
                                             << "Mobile number must be exactly 10 digits";
        // Again ten characters with nine digits. Reading the text as a number would accept the
        // sign; the rule wants digits alone.
        QTest::newRow("India: leading plus") << "Owner's Mobile"
                                             << "+987654321"
                                             << ""
                                             << "Mobile number must be exactly 10 digits";
        // Spaces around the number are dropped before it is checked: 13 characters become the 10
        // digits that are required.
        QTest::newRow("India: digits with spaces around") << "Owner's Mobile"
                                                          << "  9876543210 "
                                                          << ""
                                                          << "";
        // The ten-digit rule belongs to India. With Nepal chosen, a plus, a space and a dash are
        // all accepted.
        QTest::newRow("Nepal: any text") << "Owner's Mobile"
                                         << "+977 1-4"
                                         << "Nepal"
                                         << "";
        QTest::newRow("username of spaces") << "Admin Username"
                                            << "   "
                                            << ""
                                            << "Please enter username";
        QTest::newRow("empty password") << "Admin Password"
                                        << ""
                                        << ""
                                        << "Please enter password";
        // Unlike a username, a password made of spaces counts as entered; only an empty one is
        // refused.
        QTest::newRow("password of spaces") << "Admin Password"
                                            << "   "
                                            << ""
                                            << "";
    }

    // Every other input is valid: the field's own rule decides whether the company is registered.
    void validation()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, country);
        QFETCH(QString, message);
        // In first-company mode the owner's contact is typed in and not taken over from an earlier
        // company, so the email and mobile rules can be tested.
        auto* screen = showScreen(true);
        fill(screen, {});
        // Written over a valid input, so exactly one field departs from an acceptable form.
        fieldLabelled<ui::TextField>(screen, field)->setText(value);
        if (!country.isEmpty())
            answerCountryPicker(screen, country);

        await(screen->submit());
        QCOMPARE(fieldLabelled<ui::TextField>(screen, field)->message(), message);
        // The database starts empty, so the count tells the outcome: nine digits give a message
        // and 0 companies, ten digits with spaces around give no message and 1 company.
        QCOMPARE(state().companies().companies().size(), message.isEmpty() ? 1 : 0);
    }

    // A short window scrolls the form: with every message shown, no input, label or message is squeezed.
    void aShortWindowScrollsTheFormRatherThanSqueezingIt()
    {
        // The sizes measured below depend on the theme. It applies to the whole application, so
        // the style sheet is cleared again at the end for the tests that follow.
        ui::applyTheme(*qApp);
        auto* screen = showScreen(true);
        m_navigator->resize(1200, 680);
        // Submitting the untouched form brings up the messages, which add to the height it needs.
        await(screen->submit());
        QTest::qWait(50);
        const QList<ui::FormField*> fields = screen->findChildren<ui::FormField*>();
        // The five text inputs and the country. The count also keeps the loop below from passing
        // because it found nothing to measure.
        QCOMPARE(fields.size(), 6);
        for (const ui::FormField* field : fields) {
            for (const QWidget* input : field->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                // isHidden() asks whether the widget itself was hidden, so a message that is not
                // shown is skipped, while an input merely scrolled out of sight is still measured.
                if (input->isHidden())
                    continue;
                const auto* label = qobject_cast<const QLabel*>(input);
                // A wrapped label needs more height the narrower it is, so its need is worked out
                // for its present width. For the other widgets the size hint is the measure.
                const int needed = label ? label->heightForWidth(label->width()) : input->sizeHint().height();
                QVERIFY2(input->height() >= needed, qPrintable(QStringLiteral("%1 of %2: %3 < %4")
                                                                   .arg(input->metaObject()->className(),
                                                                        field->findChild<QLabel*>("fieldLabel")->text())
                                                                   .arg(input->height())
                                                                   .arg(needed)));
            }
        }
        // Confirms that the messages were showing; otherwise the loop would have measured a
        // shorter form than the one this test is about.
        QCOMPARE(fieldLabelled<ui::TextField>(screen, "Owner's Mobile")->message(),
                 QStringLiteral("Please enter mobile number"));
        qApp->setStyleSheet({});
    }

    void countryComesFromThePicker()
    {
        auto* screen = showScreen(true);
        QCOMPARE(countryShown(screen), QStringLiteral("India"));
        // An empty name closes the picker by its button, which has to leave the earlier choice
        // alone.
        answerCountryPicker(screen, {});
        QCOMPARE(countryShown(screen), QStringLiteral("India"));
        answerCountryPicker(screen, "Nepal");
        QCOMPARE(countryShown(screen), QStringLiteral("Nepal"));

        fill(screen, {});
        await(screen->submit());
        // Read from the registered company, so the choice has gone further than the field that
        // shows it.
        QCOMPARE(state().companies().companies().first().country, QStringLiteral("Nepal"));
    }

    void registerCompanyOpensTheOwnersSession()
    {
        startState();
        platform::Preferences* prefs = await(platform::Preferences::instance());
        await(prefs->setInt("loggedInUserId", 7)); // left by an earlier user's login
        QSignalSpy sessionSpy(&state().session(), &shell::SessionState::sessionChanged);

        QVERIFY(await(state().companies().registerCompany("Asha Repairs", "owner", " pw ", "asha@example.in",
                                                          "9876543210", "India")));
        const std::optional<data::Company> asha = state().session().currentCompany();
        QVERIFY(asha && asha->id);
        QCOMPARE(asha->name, QStringLiteral("Asha Repairs"));
        // Registering opens the session without a user, whereas an owner who logs in becomes a
        // user with the role "Admin".
        QVERIFY(!state().session().currentUser());
        QCOMPARE(state().navigation().pageKey(), QStringLiteral("dashboard"));
        QCOMPARE(sessionSpy.count(), 1);
        QCOMPARE(prefs->getBool("isLoggedIn"), std::optional(true));
        QCOMPARE(prefs->getInt("loggedInCompanyId"), asha->id);
        // The id 7 stored above has to be gone: next to the new company it would describe a user's
        // session and not the owner's.
        QVERIFY(!prefs->contains("loggedInUserId"));
        // The token is checked for this company and no user, the same pair that the preferences
        // now describe.
        QVERIFY(await(shell::hasValidSessionToken(*asha->id, std::nullopt)));

        const auto stored = await(m_db->database().rawQuery("SELECT * FROM companies"));
        QCOMPARE(stored.size(), 1);
        const sqlite::Row& row = stored.first();
        QCOMPARE(row.value("is_default").toLongLong(), 1);
        QCOMPARE(row.value("email").toString(), QStringLiteral("asha@example.in"));
        QCOMPARE(row.value("mobile").toString(), QStringLiteral("9876543210"));
        QCOMPARE(row.value("country").toString(), QStringLiteral("India"));
        QCOMPARE(row.value("job_id_start").toLongLong(), 1);
        QVERIFY(shell::isPasswordHash(row.value("password").toString()));
        // Verified with its spaces in place: the hash is made from the password exactly as it was
        // given.
        QVERIFY(await(shell::verifyPassword(" pw ", row.value("password").toString())));
        QVERIFY(data::parseDateTimeText(row.value("created_at").toString()));

        // Later companies are not the default; names differ by letter case, and a name is taken only once.
        QVERIFY(
            await(state().companies().registerCompany("Zeta Mobiles", "zeta", "pw", "z@z.in", "1234567890", "India")));
        QVERIFY(
            await(state().companies().registerCompany("asha repairs", "asha", "pw", "a@a.in", "1234567890", "India")));
        QVERIFY(!await(
            state().companies().registerCompany("Asha Repairs", "other", "pw", "o@o.in", "1234567890", "India")));
        // The refused call leaves the session alone, so it still belongs to the last company that
        // was accepted.
        QCOMPARE(state().session().currentCompany()->name, QStringLiteral("asha repairs"));
        const auto defaults =
            await(m_db->database().rawQuery("SELECT name FROM companies WHERE is_default = 1 ORDER BY id"));
        QCOMPARE(defaults.size(), 1);
        QCOMPARE(defaults.first().value("name").toString(), QStringLiteral("Asha Repairs"));
        // Four calls, three companies: the repeated name added nothing.
        QCOMPARE(state().companies().companies().size(), 3);
    }

    void duplicateNameKeepsTheInputs()
    {
        startState();
        QVERIFY(
            await(state().companies().registerCompany("Asha Repairs", "owner", "pw", "a@a.in", "1234567890", "India")));
        // registerCompany() has opened a session. It is ended here so that the later check for no
        // current company speaks about the failed submit.
        await(state().session().logout());
        auto* screen = showScreen(false);
        // The default name is the one just registered, so the first submit meets a duplicate.
        fill(screen, {});

        await(screen->submit());
        auto* frame = screen->findChild<shell::WelcomeFrame*>();
        QCOMPARE(frame->errorText(), QStringLiteral("Company name already exists or registration failed."));
        QCOMPARE(fieldLabelled<ui::TextField>(screen, "Company Name")->text(), QStringLiteral("Asha Repairs"));
        QVERIFY(!state().session().currentCompany());

        // Only the name changes. The inputs kept from the failed attempt have to be enough for the
        // second submit, which also clears the error text.
        fieldLabelled<ui::TextField>(screen, "Company Name")->setText("Asha Repairs 2");
        await(screen->submit());
        QCOMPARE(frame->errorText(), QString());
        QCOMPARE(state().companies().companies().size(), 2);
    }

    // The new company carries the owner contact of the first company by name, and after the registration
    // the user logs in through the login form.
    void newCompanyModeTakesTheFirstContactAndLeavesNoSession()
    {
        // The registration order is the reverse of the name order, so the two possible sources
        // differ: the oldest company has the mobile 1111111111, the first by name has 2222222222.
        startState();
        QVERIFY(
            await(state().companies().registerCompany("Zeta Mobiles", "zeta", "pw", "z@z.in", "1111111111", "India")));
        QVERIFY(
            await(state().companies().registerCompany("Asha Repairs", "owner", "pw", "a@a.in", "2222222222", "India")));
        await(state().session().logout());

        auto* screen = showScreen(false);
        QCOMPARE(formTitle(screen), QStringLiteral("Register New Company"));
        auto* email = fieldLabelled<ui::TextField>(screen, "Owner's Email");
        auto* mobile = fieldLabelled<ui::TextField>(screen, "Owner's Mobile");
        // The contact may arrive after the screen is shown, hence the retry. The mobile is
        // expected together with the email and is compared at once.
        QTRY_COMPARE(email->text(), QStringLiteral("a@a.in"));
        QCOMPARE(mobile->text(), QStringLiteral("2222222222"));
        QVERIFY(email->lineEdit()->isReadOnly());
        QVERIFY(mobile->lineEdit()->isReadOnly());

        // The fields are set one by one because fill() would also write into the email and mobile
        // that were taken over.
        Registration registration;
        registration.name = "Mehta Electronics";
        fieldLabelled<ui::TextField>(screen, "Company Name")->setText(registration.name);
        fieldLabelled<ui::TextField>(screen, "Admin Username")->setText(registration.username);
        fieldLabelled<ui::TextField>(screen, "Admin Password")->setText(registration.password);
        // Turns null when the screen is deleted, so the test can wait for that without touching a
        // destroyed object.
        QPointer<shell::CompanyRegistrationScreen> shown(screen);
        await(screen->submit());

        QCOMPARE(state().companies().companies().size(), 3);
        QVERIFY(!state().session().currentCompany());
        platform::Preferences* prefs = await(platform::Preferences::instance());
        // The login flag is stored as false and both ids are removed, so the sessions opened by
        // the two earlier registrations leave nothing to restore.
        QCOMPARE(prefs->getBool("isLoggedIn"), std::optional(false));
        QVERIFY(!prefs->contains("loggedInCompanyId"));
        QVERIFY(!prefs->contains("loggedInUserId"));
        QCOMPARE(m_navigator->findChild<ui::MessageBar*>()->text(),
                 QStringLiteral("Company registered successfully! Please login."));
        // The placeholder page from showScreen() is the one page left. The closed screen may be
        // deleted a little later, so the next check waits for it.
        QCOMPARE(m_navigator->depth(), 1);
        QTRY_VERIFY(!shown);

        // "Back to Login" closes the screen without registering.
        screen = showScreen(false);
        buttonLabelled(screen, "Back to Login")->click();
        QCOMPARE(m_navigator->depth(), 1);
        QCOMPARE(state().companies().companies().size(), 3);
    }

    // From an empty database to the first login, through the application's own start screen.
    void firstCompanyThenLogin()
    {
        test::FakeWindowManager windows;
        QWidget surface;
        surface.resize(1000, 760);
        surface.show();
        await(shell::startApplication({}, &surface, [] {}));
        // The application brings its own scope and navigator, reached through the root. m_scope
        // stays null in this test, so state() must not be called here.
        shell::AppRoot* root = shell::AppRoot::instance();
        // The splash hands over to the home gate after its 2 s and the update check.
        shell::HomeGate* gate = nullptr;
        // While another page is showing the cast gives null, so waiting for a pointer means
        // waiting for the gate.
        QTRY_VERIFY_WITH_TIMEOUT((gate = qobject_cast<shell::HomeGate*>(root->navigator().currentPage())), 10000);
        QTRY_COMPARE(gate->face(), shell::HomeGate::Face::Login);
        // No click asks for this screen: with no company in the database the login face opens it
        // by itself.
        auto* firstCompany = gate->findChild<shell::CompanyRegistrationScreen*>();
        QVERIFY(firstCompany);
        QTRY_VERIFY(firstCompany->isVisible());
        QCOMPARE(formTitle(firstCompany), QStringLiteral("Setup First Company"));
        // buttonLabelled() finds nothing, because without a company there is no login to go back
        // to.
        QVERIFY(!buttonLabelled(firstCompany, "Back to Login"));

        fill(firstCompany, {});
        // The click returns before the registration is finished, so the message bar is waited for.
        // Tests that await submit() can compare at once.
        buttonLabelled(firstCompany, "Register & Proceed")->click();
        QTRY_VERIFY(surface.findChild<ui::MessageBar*>());
        QCOMPARE(surface.findChild<ui::MessageBar*>()->text(),
                 QStringLiteral("Company registered successfully! Please login."));
        shell::AppScope& scope = root->scope();
        // The gate has to stay at the login face, as registering through the screen opens no
        // session.
        QCOMPARE(gate->face(), shell::HomeGate::Face::Login);
        QVERIFY(!scope.session().currentCompany());
        QCOMPARE(scope.companies().companies().size(), 1);
        QVERIFY(scope.companies().companies().first().isDefault);

        auto* login = gate->findChild<shell::LoginScreen*>();
        QTRY_VERIFY(!gate->findChild<shell::CompanyRegistrationScreen*>());
        auto* company = fieldLabelled<ui::DropDownField>(login, "Select Company");
        // The login picks up the new company and selects it, so the test enters only the username
        // and the password.
        QTRY_COMPARE(company->currentText(), QStringLiteral("Asha Repairs"));
        fieldLabelled<ui::TextField>(login, "Username")->setText("owner");
        fieldLabelled<ui::TextField>(login, "Password")->setText("secret pw");
        buttonLabelled(login, "Log In")->click();
        // Reaching the shell shows that the password typed at the login matches the one stored by
        // the registration.
        QTRY_COMPARE(gate->face(), shell::HomeGate::Face::Shell);
        QCOMPARE(scope.session().currentCompany()->name, QStringLiteral("Asha Repairs"));
    }

private:
    // Returns once the state has loaded, because the tests use its companies and session right
    // away.
    void startState()
    {
        m_scope = std::make_unique<shell::AppScope>();
        QTRY_VERIFY(!state().isLoading());
    }

    // The screen on top of a login page, as the login's "Register Company" opens it.
    shell::CompanyRegistrationScreen* showScreen(bool firstCompanyMode)
    {
        // A test that prepared companies has already called startState(). Its scope is kept, so
        // the screen works with the same companies and session.
        if (!m_scope)
            startState();
        if (!m_navigator) {
            m_navigator = std::make_unique<ui::Navigator>();
            m_navigator->resize(1000, 760);
            // An empty widget takes the place of the login page, so the depth is 1 again once the
            // screen has closed.
            m_navigator->push(new QWidget);
            // Makes this navigator the application's own before a screen is pushed; the message
            // bar shown after a registration is later looked up inside it.
            ui::setAppNavigator(m_navigator.get());
            m_navigator->show();
        }
        auto* screen = new shell::CompanyRegistrationScreen(*m_scope, firstCompanyMode);
        // A screen is deleted after it closes, so the returned pointer must not be used beyond
        // that point.
        m_navigator->push(screen);
        return screen;
    }

    // Needs startState() or showScreen() first, as m_scope is null until then.
    shell::AppState& state() { return m_scope->appState(); }

    std::unique_ptr<test::DatabaseFixture> m_db;
    std::unique_ptr<shell::AppScope> m_scope;
    std::unique_ptr<ui::Navigator> m_navigator;
};

LARKMEND_TEST_MAIN(CompanyRegistrationTest)
#include "tst_company_registration.moc"
