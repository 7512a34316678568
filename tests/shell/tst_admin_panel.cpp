/*
 * Drives the administrators' user screen through its widgets against a database built afresh for
 * each test, then checks what the widgets show, what the repositories return and what the activity
 * log holds. The screen tests share one path: init() stores a company with two staff accounts,
 * startPanel() logs one account in and waits for the list, the test acts on the editor or the
 * cards, and lastActivity() or a repository read shows what was saved. The list-building and
 * duplicate-name rules are also tested directly, without a screen. The password hashes last for
 * the whole run, while database, scope and panel last for one test.
 */
#include "await.h"
#include "company_session.h"
#include "database_fixture.h"
#include "test_registry.h"
#include "widget_lookup.h"

#include "data/company_repository.h"
#include "data/user_repository.h"
#include "shell/activity_log_view.h"
#include "shell/admin_panel_screen.h"
#include "shell/app_scope.h"
#include "shell/app_state.h"
#include "shell/password_hash.h"
#include "shell/user_editor_dialog.h"
#include "ui/drop_down_field.h"
#include "ui/message_bar.h"
#include "ui/text_field.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QToolButton>
#include <QtTest>

using namespace larkmend;
using larkmend::test::await;

namespace {

// Sets only the id and the name and leaves the other fields at their defaults. No id stands for
// the owner, who appears in the panel's list without one.
data::User account(std::optional<qint64> id, const QString& username)
{
    data::User user;
    user.id = id;
    user.username = username;
    return user;
}

// Reads the check boxes themselves rather than the editor's selectedModules(), so a test sees what
// is really ticked. The keys come in the order of the child widgets, and a ticked box without a
// pageKey property would add an empty string.
QStringList tickedModules(const QWidget* dialog)
{
    QStringList ticked;
    for (const QCheckBox* box : dialog->findChildren<QCheckBox*>())
        if (box->isChecked())
            ticked << box->property("pageKey").toString();
    return ticked;
}

// The label must belong to a text field of this dialog, because the lookup's result is used at
// once.
void fill(QWidget* dialog, const QString& label, const QString& text)
{
    test::fieldLabelled<ui::TextField>(dialog, label)->setText(text);
}

} // namespace

// QtTest runs the private slots as tests, except for initTestCase(), init(), cleanup() and the
// _data slots, which it calls around them. Helpers therefore stay in the plain private section,
// where they are not taken for tests.
class AdminPanelTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Hashed once for the run, as no test changes the hashes. Staff accounts all get the
        // second one, so startPanel() can log any of them in with the same password.
        m_ownerHash = await(shell::hashPassword("owner-pass"));
        m_staffHash = await(shell::hashPassword("staff-pass"));
    }

    void init()
    {
        m_db = std::make_unique<test::DatabaseFixture>();
        data::Company company;
        company.name = "Sharma Repairs";
        company.username = "owner";
        company.password = m_ownerHash;
        company.mobile = "9000000000";
        company.email = "shop@example.com";
        company.createdAt = {QDateTime::currentDateTime()};
        // The company goes in before the staff, because addUser() writes m_shopId into each
        // account.
        m_shopId = await(data::CompanyRepository().insertCompany(company));
        m_techId = addUser("tech", "Technician", {"inwards"});
        m_adminId = addUser("boss", "Admin", {"all"});
    }

    // Takes things down in the reverse order of their making: the panel holds a reference to the
    // scope, and the scope works on the database. Tests that never open a panel pass through too,
    // since deleting a null pointer does nothing, and the QPointer is null again after each
    // deletion.
    void cleanup()
    {
        delete m_panel;
        m_scope.reset();
        m_db.reset();
    }

    void ownerFirstThenStaffWithoutTheOwnersExactName()
    {
        data::Company company;
        company.name = "Shop";
        company.username = "owner";
        // The owner's entry is built from the company and put first. Account 2 has exactly the
        // owner's name and drops out, while account 3, "Owner", differs in case and stays, so
        // three accounts give three entries.
        const QList<data::User> shown =
            shell::adminPanelUsers(company, {account(1, "asha"), account(2, "owner"), account(3, "Owner")});
        QStringList names;
        // The star marks an entry without an id, which tells the owner built from the company
        // apart from a stored account of the same name.
        for (const data::User& user : shown)
            names << user.username + (user.id ? "" : "*");
        QCOMPARE(names, (QStringList{"owner*", "asha", "Owner"}));
        // The company has no role or full name of its own, so the owner's entry gets the Admin
        // role and the company's name.
        QCOMPARE(shown.first().role, QStringLiteral("Admin"));
        QCOMPARE(shown.first().fullName, QStringLiteral("Shop"));
    }

    // An empty editingName means that a new user is being created. A name without an id means that
    // the owner is being edited, and a name with an id means a staff account.
    void duplicateUsernames_data()
    {
        QTest::addColumn<std::optional<qint64>>("editing");
        QTest::addColumn<QString>("editingName");
        QTest::addColumn<QString>("username");
        QTest::addColumn<bool>("duplicate");
        const std::optional<qint64> none;
        QTest::newRow("new, free") << none << ""
                                   << "ravi" << false;
        QTest::newRow("new, a staff name in another case") << none << ""
                                                           << "TECH" << true;
        QTest::newRow("new, the owner's in another case") << none << ""
                                                          << "Owner" << true;
        // An account does not clash with itself: the id 1 is the same on both sides, so "tech" may
        // stay.
        QTest::newRow("staff keeps its name") << std::optional<qint64>(1) << "tech"
                                              << "tech" << false;
        QTest::newRow("owner keeps its name") << none << "owner"
                                              << "owner" << false;
        QTest::newRow("owner takes a staff name") << none << "owner"
                                                  << "Tech" << true;
        // Keeping one's own name is no excuse here. Account 2 is called "OWNER", the company's
        // login is "owner", and the two are equal once case is ignored, so saving the account
        // unchanged still counts as a duplicate.
        QTest::newRow("staff differing from the owner in case") << std::optional<qint64>(2) << "OWNER"
                                                                << "OWNER" << true;
    }

    void duplicateUsernames()
    {
        QFETCH(std::optional<qint64>, editing);
        QFETCH(QString, editingName);
        QFETCH(QString, username);
        data::Company company;
        company.username = "owner";
        // The list holds the owner, "tech" and "OWNER". The last one survives because only an
        // exact match with the owner's name is dropped.
        const QList<data::User> shown = shell::adminPanelUsers(company, {account(1, "tech"), account(2, "OWNER")});
        const std::optional<data::User> edited =
            editingName.isEmpty() ? std::nullopt : std::optional(account(editing, editingName));
        // The candidate keeps the id of the account being edited, so only its name may differ from
        // the edited entry.
        data::User candidate = account(editing, username);
        // QTEST compares the result with the "duplicate" column of the current row.
        QTEST(shell::isDuplicateUsername(shown, candidate, edited, company), "duplicate");
    }

    void roleDefaultsReplaceTheTicks()
    {
        startPanel("owner");
        shell::UserEditorDialog* editor = m_panel->showUserEditor(std::nullopt);
        QCOMPARE(editor->windowTitle(), QStringLiteral("Create New User"));
        QCOMPARE(editor->selectedRole(), QStringLiteral("Technician"));
        QCOMPARE(tickedModules(editor), QStringList{"inwards"});
        // This extra tick must vanish with the next role: the list expected after "Front Desk"
        // holds that role's six defaults and nothing else.
        findChild<QCheckBox>(editor, "Vendors")->click();
        editor->chooseRole("Front Desk");
        QCOMPARE(editor->selectedModules(),
                 (QStringList{"dashboard", "clients", "inwards", "payments", "billing", "quotations"}));
        // A tick made after the role was chosen is kept and adds to the defaults.
        findChild<QCheckBox>(editor, "Daybook")->click();
        QCOMPARE(editor->selectedModules().last(), QStringLiteral("daybook"));
        // The six defaults of the role and the added daybook make seven.
        QCOMPARE(shell::storedPermissions("Front Desk", editor->selectedModules()).size(), 7);
        // For an administrator the ticked modules do not count: whatever is passed in, "all" is
        // stored.
        QCOMPARE(shell::storedPermissions("Admin", {"clients"}), QStringList{"all"});
    }

    void ownerCardComesFirstWithoutDelete()
    {
        startPanel("owner");
        // The owner has a card as well, so two stored accounts make three cards.
        const QList<QFrame*> cards = m_panel->findChildren<QFrame*>("userCard");
        QCOMPARE(cards.size(), 3);
        QStringList order;
        for (const data::User& user : m_panel->adminUsers())
            order << user.username;
        // init() stores "tech" before "boss", so the list does not simply follow the order of
        // insertion.
        QCOMPARE(order, (QStringList{"owner", "boss", "tech"}));
        const QFrame* owner = card("owner");
        QVERIFY(hasLabel(owner, "Primary Owner"));
        // The owner's card has no delete button at all, not merely a disabled one.
        QVERIFY(!owner->findChild<QToolButton*>("deleteUser"));
        QVERIFY(card("tech")->findChild<QToolButton*>("deleteUser"));
        QVERIFY(!hasLabel(card("tech"), "Primary Owner"));
        // Phone and email come from the company's row, as the owner has no account row here.
        QCOMPARE(owner->findChild<QLabel*>("userDetails")->text(),
                 QStringLiteral("Username: owner  |  Phone: 9000000000\nEmail: shop@example.com"));
    }

    void creatingAUserHashesItsPasswordAndLogsIt()
    {
        startPanel("owner");
        shell::UserEditorDialog* editor = m_panel->showUserEditor(std::nullopt);
        // The spaces are deliberate: they must be cut from the full name and the username, but
        // kept in the password, where they count as characters.
        fill(editor, "Full Name", " Ravi Kumar ");
        fill(editor, "Mobile", "98450");
        fill(editor, "Email", "ravi@example.com");
        fill(editor, "Username", " ravi ");
        fill(editor, "Password", " secret ");
        editor->chooseRole("Admin");
        // The dialog may be deleted when it closes, so it is watched through a QPointer. Gone and
        // hidden both count as closed.
        const QPointer<shell::UserEditorDialog> open(editor);
        test::buttonLabelled(editor, "Create User")->click();
        QTRY_VERIFY(!open || !open->isVisible());

        const data::User stored = *await(data::UserRepository().findUserByUsername(data::CompanyId(m_shopId), "ravi"));
        QCOMPARE(stored.fullName, QStringLiteral("Ravi Kumar"));
        // Choosing the Admin role is enough to store "all"; no module is ticked by hand.
        QCOMPARE(stored.permissions, QStringList{"all"});
        QVERIFY(shell::isPasswordHash(stored.password));
        QVERIFY(await(shell::verifyPassword(" secret ", stored.password)));
        // Compared once and not retried, so the log row has to be written by the time the dialog
        // closes.
        QCOMPARE(lastActivity(), QStringLiteral("owner|CREATE_USER|Created user: ravi (Admin)"));
        // The list is loaded again after saving, hence the retry. The three entries from before
        // and the new one make four.
        QTRY_COMPARE(m_panel->adminUsers().size(), 4);
    }

    void requiredFieldsAndDuplicatesKeepTheDialogOpen()
    {
        startPanel("owner");
        shell::UserEditorDialog* editor = m_panel->showUserEditor(std::nullopt);
        // The first click meets an empty form, so the messages appear at the fields themselves.
        test::buttonLabelled(editor, "Create User")->click();
        QCOMPARE(test::fieldLabelled<ui::TextField>(editor, "Password")->message(), QStringLiteral("Required"));
        QCOMPARE(test::fieldLabelled<ui::TextField>(editor, "Full Name")->message(), QStringLiteral("Required"));

        // Fills every required field, so that the name alone stands in the way. "OWNER" clashes
        // with "owner" because case is ignored.
        fill(editor, "Full Name", "Someone");
        fill(editor, "Mobile", "1");
        fill(editor, "Email", "a@b.c");
        fill(editor, "Username", "OWNER");
        fill(editor, "Password", "x");
        test::buttonLabelled(editor, "Create User")->click();
        // Nothing waits between the click and this lookup, so the message must be there when
        // click() returns.
        const auto* bar = editor->window()->findChild<ui::MessageBar*>();
        QVERIFY(bar);
        QCOMPARE(bar->text(), QStringLiteral("Username already exists for this company!"));
        QVERIFY(editor->isVisible());
        // startPanel() empties the log, so an empty string shows that neither click saved or
        // logged anything.
        QCOMPARE(lastActivity(), QString());
    }

    // Passwords are never pre-filled; an empty one keeps the stored hash.
    void editingKeepsTheStoredPasswordWhenLeftEmpty()
    {
        startPanel("owner");
        shell::UserEditorDialog* editor = m_panel->showUserEditor(userNamed("tech"));
        QCOMPARE(editor->windowTitle(), QStringLiteral("Edit User: tech"));
        QVERIFY(test::fieldLabelled<ui::TextField>(editor, "Password")->text().isEmpty());
        // The username of an existing staff account cannot be typed over, so the update below
        // changes only the name and the role.
        QVERIFY(test::fieldLabelled<ui::TextField>(editor, "Username")->lineEdit()->isReadOnly());
        fill(editor, "Full Name", "Tech Two");
        editor->chooseRole("HR");
        test::buttonLabelled(editor, "Update User")->click();
        // Waiting for the log row also makes sure that the save has run before the account is read
        // back.
        QTRY_COMPARE(lastActivity(), QStringLiteral("owner|UPDATE_USER|Updated user: tech (HR)"));
        const data::User stored =
            *await(data::UserRepository().findUserById(data::CompanyId(m_shopId), data::Id<data::User>(m_techId)));
        QCOMPARE(stored.fullName, QStringLiteral("Tech Two"));
        QCOMPARE(stored.password, m_staffHash);
        // The defaults of the new role replace the old list: "inwards", which the account had from
        // init(), is gone.
        QCOMPARE(stored.permissions, (QStringList{"dashboard", "expenses", "expense_categories", "daybook"}));
    }

    // Only the owner changes the owner's login, or an administrator who types the owner's password again.
    void ownersLoginChanges_data()
    {
        // The session column names who is logged in, and ownerPassword is what that person types
        // into the extra field. The owner's own session has no such field, so its row leaves the
        // value empty.
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("ownerPassword");
        QTest::addColumn<bool>("saved");
        QTest::newRow("owner session") << "owner" << QString() << true;
        QTest::newRow("administrator, no owner password") << "boss" << QString() << false;
        QTest::newRow("administrator, wrong owner password") << "boss"
                                                             << "guess" << false;
        QTest::newRow("administrator, owner password") << "boss"
                                                       << "owner-pass" << true;
    }

    void ownersLoginChanges()
    {
        QFETCH(QString, session);
        QFETCH(QString, ownerPassword);
        QFETCH(bool, saved);
        startPanel(session);
        // The owner is first in the list, which adminPanelUsers() guarantees.
        shell::UserEditorDialog* editor = m_panel->showUserEditor(m_panel->adminUsers().first());
        QVERIFY(editor->isMasterAdmin());
        QVERIFY(!editor->findChild<ui::DropDownField*>()->isEnabled());
        QVERIFY(test::fieldLabelled<ui::TextField>(editor, "Password")->text().isEmpty());
        auto* ownerField = test::fieldLabelled<ui::TextField>(editor, "Current Owner Password");
        // The extra password field exists only when somebody other than the owner edits the
        // owner's login.
        QCOMPARE(ownerField != nullptr, session != "owner");
        if (ownerField)
            ownerField->setText(ownerPassword);
        fill(editor, "Username", "shopkeeper");
        fill(editor, "Password", "new-pass");
        const QPointer<shell::UserEditorDialog> open(editor);
        test::buttonLabelled(editor, "Update User")->click();

        if (saved) {
            QTRY_VERIFY(!open || !open->isVisible());
            // The entry carries the name of the session, not the new one: an owner who has just
            // become "shopkeeper" is still logged as "owner".
            QCOMPARE(lastActivity(), session + "|UPDATE_USER|Updated Master Admin credentials");
        } else {
            // A refused change has no closing dialog to wait for. The test lets some time pass,
            // then waits until the button can be pressed again, and only then checks that nothing
            // was saved.
            QTest::qWait(200);
            QTRY_VERIFY(test::buttonLabelled(editor, "Update User")->isEnabled());
            QVERIFY(open && open->isVisible());
            QCOMPARE(lastActivity(), QString());
        }
        const data::Company stored = *await(data::CompanyRepository().findCompanyById(data::CompanyId(m_shopId)));
        QCOMPARE(stored.username, saved ? QStringLiteral("shopkeeper") : QStringLiteral("owner"));
        // Checks both directions: after a refusal the old password must still match, not merely
        // the new one fail.
        QVERIFY(await(shell::verifyPassword(saved ? "new-pass" : "owner-pass", stored.password)));
        QCOMPARE(stored.name, QStringLiteral("Sharma Repairs"));
    }

    void deleteGuardsAndConfirmation()
    {
        startPanel("boss");
        // One's own account cannot go.
        m_panel->deleteUser(userNamed("boss"));
        QMessageBox* restricted = nullptr;
        // The inner parentheses make the assignment a single condition, which is repeated until
        // the box turns up.
        QTRY_VERIFY((restricted = m_panel->findChild<QMessageBox*>("actionRestricted")));
        QCOMPARE(restricted->windowTitle(), QStringLiteral("Action Restricted"));
        QCOMPARE(restricted->text(),
                 QStringLiteral("You cannot delete the currently logged-in user or the primary company owner user."));
        restricted->accept();

        // Cancelled: nothing happens.
        m_panel->deleteUser(userNamed("tech"));
        // The deletion above is not awaited, because it cannot finish before this answer is given.
        answerConfirmation("Cancel");
        // Only staff accounts are counted, "tech" and "boss"; the owner lives in the company's
        // row.
        QCOMPARE(await(data::UserRepository().listCompanyUsers(data::CompanyId(m_shopId))).size(), 2);
        QCOMPARE(lastActivity(), QString());

        m_panel->deleteUser(userNamed("tech"));
        answerConfirmation("Delete");
        QTRY_COMPARE(lastActivity(), QStringLiteral("boss|DELETE_USER|Deleted user: tech"));
        QCOMPARE(await(data::UserRepository().listCompanyUsers(data::CompanyId(m_shopId))).size(), 1);
        // One staff account is left, and with the owner the panel shows two.
        QTRY_COMPARE(m_panel->adminUsers().size(), 2);
        // The log view on the screen must follow as well. It counts one entry because startPanel()
        // emptied the table and the cancelled attempt added nothing.
        QTRY_COMPARE(m_panel->activityLog()->totalCount(), 1);
    }

    // A stored list that names the page does not make its holder an administrator.
    void theScreenRefusesAUserWithoutTheRole()
    {
        addUser("sly", "Technician", {"inwards", "admin_panel"});
        startPanel("sly");
        QVERIFY(m_panel->adminUsers().isEmpty());
        QVERIFY(!m_panel->activityLog());
        // Opening the editor is refused by returning null, so hiding the buttons is not the only
        // barrier.
        QVERIFY(!m_panel->showUserEditor(std::nullopt));
        QVERIFY(m_panel->findChildren<QFrame*>("userCard").isEmpty());
        QVERIFY(hasLabel(m_panel, "Only an administrator can manage users."));
        // Read from the repository, because the panel's list is empty and userNamed() would end
        // the run.
        const data::User tech =
            *await(data::UserRepository().findUserById(data::CompanyId(m_shopId), data::Id<data::User>(m_techId)));
        // Awaited here, unlike in the test above, since the refusal asks no question that would
        // need an answer.
        await(m_panel->deleteUser(tech));
        // "tech", "boss" and "sly" are all still there.
        QCOMPARE(await(data::UserRepository().listCompanyUsers(data::CompanyId(m_shopId))).size(), 3);
    }

private:
    // Returns the id of the new row. The full name is the same as the username, and the password
    // is always the shared staff one.
    qint64 addUser(const QString& username, const QString& role, const QStringList& permissions)
    {
        data::User user;
        user.companyId = m_shopId;
        user.fullName = username;
        user.mobile = "98000";
        user.email = username + "@example.com";
        user.username = username;
        user.password = m_staffHash;
        user.role = role;
        user.permissions = permissions;
        user.createdAt = {QDateTime::currentDateTime()};
        return await(data::UserRepository().insertUser(user));
    }

    // Logs in, empties the log and only then builds the panel, so that entries from before the
    // test's own actions do not count. Any name except "owner" is logged in with the staff
    // password.
    void startPanel(const QString& username)
    {
        m_scope = test::loggedInScope("Sharma Repairs", username, username == "owner" ? "owner-pass" : "staff-pass");
        await(m_db->database().execute("DELETE FROM activity_logs"));
        m_panel = new shell::AdminPanelScreen(*m_scope);
        m_panel->resize(900, 700);
        m_panel->show();
        // The list is loaded in the background, and the tests read it straight after this call. If
        // it does not come within ten seconds, the run ends here rather than failing later on an
        // empty list.
        if (!QTest::qWaitFor([this] { return !m_panel->isLoadingUsers(); }, 10000))
            qFatal("the users did not load");
    }

    // Returns a copy, so it stays valid when the panel loads its list again. An unknown name ends
    // the run, as qFatal() does not return.
    data::User userNamed(const QString& username) const
    {
        for (const data::User& user : m_panel->adminUsers())
            if (user.username == username)
                return user;
        qFatal("no such user");
    }

    // Finds the card by its username property rather than by its visible text, and returns null
    // when there is none.
    QFrame* card(const QString& username) const
    {
        for (QFrame* frame : m_panel->findChildren<QFrame*>("userCard"))
            if (frame->property("username").toString() == username)
                return frame;
        return nullptr;
    }

    // Compares the whole text, so part of a label is not enough, and counts hidden labels too.
    static bool hasLabel(const QWidget* parent, const QString& text)
    {
        for (const QLabel* label : parent->findChildren<QLabel*>())
            if (label->text() == text)
                return true;
        return false;
    }

    // Searches by visible text, unlike QObject's function of the same name, which searches by
    // object name and is hidden by this one inside the class.
    template<typename T>
    static T* findChild(const QWidget* parent, const QString& text)
    {
        for (T* child : parent->findChildren<T*>())
            if (child->text() == text)
                return child;
        return nullptr;
    }

    void answerConfirmation(const QString& button)
    {
        QDialog* dialog = nullptr;
        // Only a visible dialog with a "Delete" button will do, so a message box such as the one
        // for a restricted action is not answered by mistake. The search is repeated until the
        // dialog is open.
        QTRY_VERIFY((dialog = [this] {
            for (QDialog* each : m_panel->findChildren<QDialog*>())
                if (each->isVisible() && test::buttonLabelled(each, "Delete"))
                    return each;
            // The cast gives both return statements the same type, which the lambda needs to have
            // its return type deduced.
            return static_cast<QDialog*>(nullptr);
        }()));
        test::buttonLabelled(dialog, button)->click();
        QCoreApplication::processEvents();
    }

    // The newest activity row as "username|action|details", empty when there is none.
    QString lastActivity()
    {
        // Queries afresh on each call, so QTRY_COMPARE can wait for a row that is still to be
        // written. The highest id is taken as the newest.
        const auto rows = await(m_db->database().rawQuery("SELECT * FROM activity_logs ORDER BY id DESC LIMIT 1"));
        if (rows.isEmpty())
            return {};
        const auto& row = rows.first();
        return QStringList{row.value("username").toString(), row.value("action_type").toString(),
                           row.value("details").toString()}
            .join('|');
    }

    // Members are destroyed from the last to the first, so the scope would go before the database
    // even without cleanup(). The panel is only watched by its pointer, not owned.
    std::unique_ptr<test::DatabaseFixture> m_db;
    std::unique_ptr<shell::AppScope> m_scope;
    QPointer<shell::AdminPanelScreen> m_panel;
    QString m_ownerHash;
    QString m_staffHash;
    qint64 m_shopId = 0;
    qint64 m_techId = 0;
    qint64 m_adminId = 0;
};

LARKMEND_TEST_MAIN(AdminPanelTest)
#include "tst_admin_panel.moc"
