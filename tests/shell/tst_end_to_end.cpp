/*
 * Drives the whole application through one long user story on a plain QWidget, from an empty
 * database to the closing of the window. Free helpers find widgets by label, click and type as a
 * user would, and read back what the screen shows; the test class adds lookups that start from the
 * running application root. The steps of the story build on each other: companies, sessions,
 * layout and the chosen page carry over from one to the next, so they can't be reordered or run
 * alone. Slow work is awaited by polling the visible result, and QPointers show when a screen has
 * really been destroyed.
 */
#include "await.h"
#include "database_fixture.h"
#include "fake_window_manager.h"
#include "test_registry.h"
#include "widget_lookup.h"

#include "billing/bill_editor_screen.h"
#include "billing/bill_editor_state.h"
#include "documents/document_output.h"
#include "documents/pdf_preview.h"
#include "inventory/product_form_dialog.h"
#include "parties/client_form_dialog.h"
#include "parties/client_selector_field.h"
#include "shell/app_root.h"
#include "shell/app_start.h"
#include "shell/app_state.h"
#include "shell/company_registration_screen.h"
#include "shell/home_gate.h"
#include "shell/home_shell.h"
#include "shell/login_screen.h"
#include "shell/menu_row.h"
#include "shell/navigation_drawer.h"
#include "shell/navigation_menu.h"
#include "shell/page_area.h"
#include "shell/side_menu_group.h"
#include "shell/switch_company_dialog.h"
#include "shell/web_page_screen.h"
#include "ui/drop_down_field.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/state_selector_field.h"
#include "ui/text_field.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPdfDocument>
#include <QTableView>
#include <QWebEngineView>
#include <QtTest>

using namespace larkmend;
using larkmend::test::await;
using larkmend::test::buttonLabelled;
using larkmend::test::fieldLabelled;
using larkmend::test::formTitle;
using larkmend::test::visibleButton;
using larkmend::test::visibleChild;
using Face = shell::HomeGate::Face;

namespace {

// Passwords are hashed slowly on purpose, and the web engine starts slowly under the sanitizers.
constexpr int kPatienceMs = 20000;

// Both registrations end with this same text, so the second check has to tell a new message bar
// from an old one.
const QString kRegistered = QStringLiteral("Company registered successfully! Please login.");

// A failed check in here returns from this helper alone: the test is marked as failed, but the
// caller runs on with its next line.
void click(QAbstractButton* button)
{
    QVERIFY(button);
    // A mouse event needs a shown widget, and a screen may appear only after some turns of the
    // event loop, so this polls for up to the 5 s that QTRY_VERIFY allows by default.
    QTRY_VERIFY(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
}

// Sends real key presses to the line edit of the labelled field. They go in at the cursor and
// don't clear the field first, so it suits fields that are still empty.
void type(const QWidget* form, const QString& label, const QString& text)
{
    auto* field = fieldLabelled<ui::TextField>(form, label);
    QVERIFY2(field, qPrintable(label));
    QTest::keyClicks(field->lineEdit(), text);
}

using MessageBars = QList<QPointer<ui::MessageBar>>;

// A snapshot to take just before an action and hand to showsNewMessage() afterwards. The entries
// are QPointers, so a bar deleted meanwhile turns null; a new bar that happens to get the same
// address isn't mistaken for the old one.
MessageBars messageBars(const QWidget* window)
{
    MessageBars bars;
    for (ui::MessageBar* bar : window->findChildren<ui::MessageBar*>())
        bars << bar;
    return bars;
}

// Whether the window shows the message in a bar other than the `earlier` ones: a message stays 4 s, so an
// earlier bar may still show the same text.
bool showsNewMessage(const QWidget* window, const MessageBars& earlier, const QString& text)
{
    // Searched anew on each call, which lets callers poll this function while bars come and go.
    for (ui::MessageBar* bar : window->findChildren<ui::MessageBar*>())
        if (!earlier.contains(bar) && bar->isVisible() && bar->text() == text)
            return true;
    return false;
}

// The title of the page that the shell's page area shows.
QString shownPage(const shell::HomeShell* shell)
{
    // Either the page or its title label may be missing; both cases give an empty string, so a
    // comparison fails with a readable message instead of crashing.
    const QWidget* page = shell->pageArea()->page();
    const auto* title = page ? page->findChild<QLabel*>(QStringLiteral("title")) : nullptr;
    return title ? title->text() : QString();
}

// The top bar's shown texts as they read from left to right; empty without a top bar.
QStringList topBarTexts(const QWidget* shell)
{
    const auto* bar = visibleChild<QWidget>(shell, QStringLiteral("topBar"));
    if (!bar)
        return {};
    QList<QLabel*> labels;
    for (QLabel* label : bar->findChildren<QLabel*>())
        if (label->isVisible())
            labels << label;
    // findChildren() follows the object tree, not the layout. The labels may also sit in different
    // parents, so each position is mapped to the bar before the x values are compared.
    std::sort(labels.begin(), labels.end(), [bar](const QLabel* a, const QLabel* b) {
        return a->mapTo(bar, QPoint()).x() < b->mapTo(bar, QPoint()).x();
    });
    QStringList texts;
    for (const QLabel* label : labels)
        texts << label->text();
    return texts;
}

// Opens a page as a user does: unfolds the entry's group unless it is unfolded, then clicks the entry.
void openFromMenu(const QWidget* menu, const QString& group, const QString& entry)
{
    // The entry is looked for only in groups with the given title, and the first match ends the
    // search. Hidden rows are found as well, which is how a folded group can still be recognised.
    for (const shell::SideMenuGroup* each : menu->findChildren<shell::SideMenuGroup*>()) {
        if (each->title() != group)
            continue;
        for (shell::MenuRow* row : each->findChildren<shell::MenuRow*>(QStringLiteral("menuEntry"))) {
            if (row->text() != entry)
                continue;
            // A hidden row is taken to mean a folded group. The header is clicked only then, since
            // clicking it in an unfolded group would fold the group; click(row) afterwards waits
            // until the row has appeared.
            if (!row->isVisible())
                click(each->findChild<shell::MenuRow*>(QStringLiteral("groupHeader")));
            click(row);
            return;
        }
    }
    // Reached when neither the group nor the entry was found; the message names both.
    QFAIL(qPrintable(QStringLiteral("no entry %1 in the group %2").arg(entry, group)));
}

} // namespace

// Holds the fixtures of the story and the helpers that need the running application. The story is
// split into methods only where a part repeats or stands for itself, and after such a part the
// test asks currentTestFailed() before it goes on.
class EndToEndTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The vendor's site at a closed port on this machine: the terms page is created and shown, nothing is
        // fetched.
        qputenv("LARKMEND_VENDOR_SITE", "http://127.0.0.1:9");
    }

    void init()
    {
        // The database fixture comes first because the application started on the surface works on
        // it.
        m_db = std::make_unique<test::DatabaseFixture>();
        m_windows = std::make_unique<test::FakeWindowManager>();
        m_surface = std::make_unique<QWidget>();
        // 1200 pixels is above the 768 at which the layout changes, so the story begins in the
        // wide layout.
        m_surface->resize(1200, 680);
        m_surface->show();
    }

    void cleanup()
    {
        // The reverse of init(): the surface and the widgets on it go while the fake window
        // manager and the database still exist.
        m_surface.reset();
        m_windows.reset();
        m_db.reset();
    }

    void aShopFromItsFirstStartToClosingTheWindow()
    {
        // Kept from the start because the file itself is opened at the very end, after the
        // application has closed.
        const QString databaseFile = m_db->database().path();
        int firstFrames = 0;
        // The callback counts instead of setting a flag, so the next line can wait for exactly one
        // first frame.
        await(shell::startApplication({}, m_surface.get(), [&firstFrames] { ++firstFrames; }));
        QTRY_COMPARE(firstFrames, 1);

        // An empty database: the start screen asks for the first company.
        QTRY_VERIFY_WITH_TIMEOUT(shows(Face::Login), kPatienceMs);
        // A QPointer, because the gate replaces this screen after the registration and the test
        // waits for the pointer to turn null.
        QPointer<shell::CompanyRegistrationScreen> firstCompany =
            gate()->findChild<shell::CompanyRegistrationScreen*>();
        QVERIFY(firstCompany);
        QTRY_VERIFY(firstCompany->isVisible());
        QCOMPARE(formTitle(firstCompany), QStringLiteral("Setup First Company"));

        type(firstCompany, "Company Name", "Asha Repairs");
        type(firstCompany, "Owner's Email", "asha@example.in");
        type(firstCompany, "Owner's Mobile", "9876543210");
        type(firstCompany, "Admin Username", "owner");
        type(firstCompany, "Admin Password", "secret pw");
        click(buttonLabelled(firstCompany, "Register & Proceed"));

        // Registered: no session remains, and the login form takes the registration's place.
        QTRY_VERIFY_WITH_TIMEOUT(showsNewMessage(m_surface.get(), {}, kRegistered), kPatienceMs);
        QTRY_VERIFY(!firstCompany);
        // Registering doesn't log the owner in, so the gate still shows its login face, now with
        // the login form.
        QVERIFY(shows(Face::Login));
        logIn("Asha Repairs", "owner", "secret pw");
        // Checks that fail inside logIn() only leave logIn(). Without this stop, the lines below
        // would go on with a shell that may not exist.
        if (QTest::currentTestFailed())
            return;

        // The shell of the first company, which is the default one; no switcher for a single company.
        QPointer<shell::HomeShell> home = shownShell();
        // Three texts are expected: the caption, the company's name and the badge of the default
        // company. Polled, because the bar may fill after the shell has appeared.
        QTRY_COMPARE(topBarTexts(home), (QStringList{"Active Company: ", "Asha Repairs", "Default"}));
        QVERIFY(!visibleChild<QWidget>(home, "companySwitcher"));
        QCOMPARE(shownPage(home), QStringLiteral("Shop Overview"));

        // Pages from the sidebar.
        QWidget* sidebar = visibleChild<QWidget>(home, "sidebar");
        QVERIFY(sidebar);
        openFromMenu(sidebar, "Operations", "Clients");
        QCOMPARE(shownPage(home), QStringLiteral("Clients Management"));
        openFromMenu(sidebar, "Accounts", "Vendors");
        QCOMPARE(shownPage(home), QStringLiteral("Vendors Management"));
        // The dashboard has a row of its own outside the groups, so openFromMenu() can't reach it.
        click(visibleChild<shell::MenuRow>(sidebar, "dashboardEntry"));
        QCOMPARE(shownPage(home), QStringLiteral("Shop Overview"));

        billAProductThenDeleteTheBill(home, sidebar);
        if (QTest::currentTestFailed())
            return;
        click(visibleChild<shell::MenuRow>(sidebar, "dashboardEntry"));
        QCOMPARE(shownPage(home), QStringLiteral("Shop Overview"));

        // The collapsed sidebar offers its groups' entries in pop-ups only.
        QCOMPARE(sidebar->width(), 260);
        click(visibleChild<QToolButton>(sidebar, "sidebarToggle"));
        // The new width is polled rather than compared at once, as the sidebar need not have it
        // right after the click.
        QTRY_COMPARE(sidebar->width(), 78);
        QVERIFY(!visibleChild<shell::MenuRow>(sidebar, "menuEntry"));

        // The login's last step is its activity row: the session is stored by then.
        QTRY_COMPARE_WITH_TIMEOUT(activities("LOGIN"), QStringList{"Company owner logged in: owner"}, kPatienceMs);

        // A restart restores the session, and the sidebar stays collapsed.
        shell::restartApp();
        // The old shell has to be gone before the face is checked; otherwise the check could be
        // met by the shell from before the restart. Nobody logs in here, so reaching the shell
        // face proves that the session was restored.
        QTRY_VERIFY(!home);
        QTRY_VERIFY_WITH_TIMEOUT(shows(Face::Shell), kPatienceMs);
        home = shownShell();
        QTRY_COMPARE(topBarTexts(home), (QStringList{"Active Company: ", "Asha Repairs", "Default"}));
        // The former pointer belonged to the destroyed shell, so the sidebar is looked up again in
        // the new one.
        sidebar = visibleChild<QWidget>(home, "sidebar");
        QVERIFY(sidebar);
        QCOMPARE(sidebar->width(), 78);

        // Below 768 pixels: the app bar, the drawer and the bottom bar in place of the sidebar and the top bar.
        m_surface->resize(767, 680);
        QTRY_VERIFY(visibleChild<QWidget>(home, "appBar"));
        QVERIFY(home->isNarrow());
        QVERIFY(!visibleChild<QWidget>(home, "sidebar"));
        QVERIFY(!visibleChild<QWidget>(home, "topBar"));
        QWidget* bottomBar = visibleChild<QWidget>(home, "bottomBar");
        QVERIFY(bottomBar);
        click(visibleButton(bottomBar, "Payment"));
        QCOMPARE(shownPage(home), QStringLiteral("Payments Received"));

        // The drawer's "Terms" closes the drawer and opens the vendor's terms in the in-app web page.
        click(visibleChild<QToolButton>(home, "drawerButton"));
        QVERIFY(home->drawer()->isOpen());
        QCOMPARE(home->drawer()->findChild<QLabel*>("drawerCompany")->text(), QStringLiteral("Asha Repairs"));
        click(visibleButton(home->drawer()->menu(), "Terms"));
        QVERIFY(!home->drawer()->isOpen());
        ui::Navigator& navigator = shell::AppRoot::instance()->navigator();
        // Two pages are stacked: the gate at the bottom and the terms above it. The drawer closed
        // without losing the shell underneath.
        QCOMPARE(navigator.depth(), 2);
        QPointer<shell::WebPageScreen> terms = qobject_cast<shell::WebPageScreen*>(navigator.currentPage());
        QVERIFY(terms);
        QCOMPARE(terms->findChild<QLabel*>("title")->text(), QStringLiteral("Terms & Conditions"));
        // The web view may not exist yet while this polls, so its existence is tested before its
        // visibility.
        QTRY_VERIFY_WITH_TIMEOUT(
            terms->findChild<QWebEngineView*>() && terms->findChild<QWebEngineView*>()->isVisible(), kPatienceMs);
        // The expected address is the site set in initTestCase() with "/terms" appended. Nothing
        // answers at that port, so only the address is compared, not any content.
        QTRY_COMPARE_WITH_TIMEOUT(terms->findChild<QWebEngineView*>()->url(), QUrl("http://127.0.0.1:9/terms"),
                                  kPatienceMs);
        click(terms->findChild<QToolButton*>("back"));
        QCOMPARE(navigator.depth(), 1);
        QTRY_VERIFY(!terms);

        // 768 pixels are wide again: the sidebar, still collapsed, over the same page.
        m_surface->resize(768, 680);
        // The assignment is repeated on each poll until a visible sidebar is found. The extra
        // parentheses mark it as intended inside the macro.
        QTRY_VERIFY((sidebar = visibleChild<QWidget>(home, "sidebar")));
        QVERIFY(!home->isNarrow());
        QVERIFY(visibleChild<QWidget>(home, "topBar"));
        QCOMPARE(sidebar->width(), 78);
        QVERIFY(!visibleChild<QWidget>(home, "bottomBar"));
        // The page was chosen from the bottom bar in the narrow layout, so this also shows that
        // the choice survives the change of layout.
        QCOMPARE(shownPage(home), QStringLiteral("Payments Received"));

        // "Logout" leads back to the login.
        click(visibleButton(sidebar, "Logout"));
        QTRY_VERIFY(shows(Face::Login));
        QTRY_VERIFY(!home);

        // A second company, registered from the login.
        QPushButton* registerCompany = buttonLabelled(gate()->findChild<shell::LoginScreen*>(), "Register Company");
        QVERIFY(registerCompany);
        QTRY_VERIFY(registerCompany->isVisible());
        click(registerCompany);
        QCOMPARE(navigator.depth(), 2);
        QPointer<shell::CompanyRegistrationScreen> secondCompany =
            qobject_cast<shell::CompanyRegistrationScreen*>(navigator.currentPage());
        QVERIFY(secondCompany);
        QCOMPARE(formTitle(secondCompany), QStringLiteral("Register New Company"));
        // The owner's contact details are filled in from the first company, possibly a moment
        // after the form opens. Waiting for the email first lets the mobile number be compared at
        // once, and neither field is typed into below.
        QTRY_COMPARE(fieldLabelled<ui::TextField>(secondCompany, "Owner's Email")->text(),
                     QStringLiteral("asha@example.in"));
        QCOMPARE(fieldLabelled<ui::TextField>(secondCompany, "Owner's Mobile")->text(), QStringLiteral("9876543210"));
        type(secondCompany, "Company Name", "Mehta Electronics");
        type(secondCompany, "Admin Username", "mehta");
        type(secondCompany, "Admin Password", "mehta pw");
        // The snapshot has to precede the click, or the new bar would itself count as an earlier
        // one.
        MessageBars earlier = messageBars(m_surface.get());
        click(buttonLabelled(secondCompany, "Register & Proceed"));
        QTRY_VERIFY_WITH_TIMEOUT(!secondCompany, kPatienceMs);
        QCOMPARE(navigator.depth(), 1);
        QVERIFY(showsNewMessage(m_surface.get(), earlier, kRegistered));
        QTRY_VERIFY(shows(Face::Login));

        // Logged in to the first company again, the switcher opens the second one with its owner's credentials.
        logIn("Asha Repairs", "owner", "secret pw");
        if (QTest::currentTestFailed())
            return;
        home = shownShell();
        QTRY_COMPARE(topBarTexts(home), (QStringList{"Active Company: ", "Asha Repairs", "Default"}));
        auto* switcher = visibleChild<QToolButton>(home, "companySwitcher");
        QVERIFY(switcher);
        QCOMPARE(switcher->text(), QStringLiteral("Switch Company"));
        click(switcher);
        // Filled by the polled lookup below, because the menu becomes visible only after the click
        // on the switcher.
        QMenu* companies = nullptr;
        QTRY_VERIFY((companies = visibleChild<QMenu>(home, "companyMenu")));
        QStringList offered;
        for (const QAction* action : companies->actions())
            offered << action->text();
        QCOMPARE(offered, (QStringList{"Asha Repairs", "Mehta Electronics"}));
        // Clicks the middle of the last action in the menu's own coordinates. The comparison above
        // has just shown that the last action is "Mehta Electronics".
        QTest::mouseClick(companies, Qt::LeftButton, {},
                          companies->actionGeometry(companies->actions().last()).center());

        QPointer<shell::SwitchCompanyDialog> dialog;
        QTRY_VERIFY((dialog = m_surface->findChild<shell::SwitchCompanyDialog*>()));
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Log in to Mehta Electronics"));
        type(dialog, "Username", "mehta");
        type(dialog, "Password", "mehta pw");
        earlier = messageBars(m_surface.get());
        click(buttonLabelled(dialog, "Switch Context"));
        QTRY_VERIFY_WITH_TIMEOUT(
            showsNewMessage(m_surface.get(), earlier, QStringLiteral("Switched to company 'Mehta Electronics'")),
            kPatienceMs);
        QTRY_VERIFY(!dialog);
        // Two texts instead of three: the second company isn't the default one, so the badge is
        // missing. The shell itself is the same object as before the switch.
        QTRY_COMPARE(topBarTexts(home), (QStringList{"Active Company: ", "Mehta Electronics"}));

        sidebar = visibleChild<QWidget>(home, "sidebar");
        QVERIFY(sidebar);
        click(visibleButton(sidebar, "Logout"));
        QTRY_VERIFY(shows(Face::Login));

        // Closing the main window leaves the database encrypted on disk.
        QVERIFY(!shell::AppRoot::instance()->scope().appState().isLoading());
        // Forgets the calls recorded so far, so that the comparison below sees just those made by
        // closing.
        m_windows->calls.clear();
        m_windows->pressClose();
        // The order matters as well: the window is hidden first and destroyed last.
        QTRY_COMPARE_WITH_TIMEOUT(m_windows->calls, (QStringList{"hide", "destroy"}), kPatienceMs);
        QFile file(databaseFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // An unencrypted SQLite file would begin with "SQLite format 3"; here the first 5 bytes
        // have to be the marker of the encrypted form.
        QCOMPARE(file.read(5), QByteArray("LMENC"));
    }

private:
    shell::HomeGate* gate() const
    {
        // Looked up on each call instead of being stored, so the result stays right across the
        // restart. Null as long as there is no application root or no gate.
        shell::AppRoot* root = shell::AppRoot::instance();
        return root ? root->navigator().findChild<shell::HomeGate*>() : nullptr;
    }

    // False rather than a crash while no gate exists, which makes it fit for polling during a
    // start or restart.
    bool shows(Face face) const { return gate() && gate()->face() == face; }

    // Dereferences the gate without a check, so call it only after shows() has confirmed a face.
    shell::HomeShell* shownShell() const { return gate()->findChild<shell::HomeShell*>(); }

    // Logs in through the login form and waits for the shell.
    void logIn(const QString& company, const QString& username, const QString& password)
    {
        auto* login = gate()->findChild<shell::LoginScreen*>();
        QVERIFY(login);
        QTRY_VERIFY(login->isVisible());
        QCOMPARE(formTitle(login), QStringLiteral("Account Login"));
        // The company isn't chosen here; the form has to preselect it. The wait gives it time to
        // do so, and a login to a company that isn't preselected would fail at this line.
        QTRY_COMPARE(fieldLabelled<ui::DropDownField>(login, "Select Company")->currentText(), company);
        type(login, "Username", username);
        type(login, "Password", password);
        click(buttonLabelled(login, "Log In"));
        QTRY_VERIFY_WITH_TIMEOUT(shows(Face::Shell), kPatienceMs);
    }

    // The first bill of the shop: a client and a product, the bill with a payment through the bill editor, the bill
    // in the invoice list, its document previewed, the bill deleted.
    void billAProductThenDeleteTheBill(shell::HomeShell* home, const QWidget* sidebar)
    {
        // Expects the wide layout with the sidebar unfolded and a shop without bills, since the
        // invoice list is later compared with exactly one row and then none.
        openFromMenu(sidebar, "Operations", "Clients");
        QWidget* page = home->pageArea()->page();
        MessageBars earlier = messageBars(m_surface.get());
        click(buttonLabelled(page, "Add Client"));
        auto* clientForm = test::openedDialog<jobs::ClientFormDialog>(page);
        QVERIFY(clientForm);
        type(clientForm, "Client Name *", "Ravi Kumar");
        type(clientForm, "Mobile Number *", "9000012345");
        // Set through the field's own method rather than by typing into its list.
        fieldLabelled<ui::StateSelectorField>(clientForm, "State")->setValue("Karnataka");
        click(buttonLabelled(clientForm, "Save Client"));
        QTRY_VERIFY_WITH_TIMEOUT(
            showsNewMessage(m_surface.get(), earlier, QStringLiteral("Client 'Ravi Kumar' added successfully.")),
            kPatienceMs);

        openFromMenu(sidebar, "Operations", "Inventory");
        page = home->pageArea()->page();
        earlier = messageBars(m_surface.get());
        click(buttonLabelled(page, "Add Product"));
        auto* productForm = test::openedDialog<inventory::ProductFormDialog>(page);
        QVERIFY(productForm);
        type(productForm, "Product Name", "Router");
        type(productForm, "HSN Code *", "8517");
        type(productForm, "Opening Stock", "5");
        // setText() replaces whatever the field holds, while type() would add the digits to it.
        fieldLabelled<ui::TextField>(productForm, "Selling Price (₹)")->setText("1000");
        click(buttonLabelled(productForm, "Save Product"));
        QTRY_VERIFY_WITH_TIMEOUT(showsNewMessage(m_surface.get(), earlier, QStringLiteral("Product 'Router' added")),
                                 kPatienceMs);

        // The bill: the client and the product from their pickers, 400 paid by UPI.
        openFromMenu(sidebar, "Operations", "Billing");
        QCOMPARE(shownPage(home), QStringLiteral("Billing & Invoices"));
        ui::Navigator& navigator = shell::AppRoot::instance()->navigator();
        click(buttonLabelled(home->pageArea()->page(), "Create New Bill"));
        QPointer<billing::BillEditorScreen> editor = qobject_cast<billing::BillEditorScreen*>(navigator.currentPage());
        QVERIFY(editor);
        // The number shows first; the pickers open once the client and job lists are in.
        QTRY_VERIFY_WITH_TIMEOUT(editor->state().isStarted(), kPatienceMs);
        QVERIFY(!editor->state().invoiceNumberText().isEmpty());
        QVERIFY(
            test::pickListItem(editor->findChild<ui::ClientSelectorField*>()->findChild<QComboBox*>(), "Ravi Kumar\n"));
        QVERIFY(test::pickListItem(editor->findChild<QLineEdit*>("entryProduct"), "Router"));
        // Picking the product is enough to put a line on the bill; no further button is pressed.
        QTRY_COMPARE(editor->state().lines().size(), 1);
        QLineEdit* paid = visibleChild<QLineEdit>(editor, "paidAmount");
        QVERIFY(paid);
        // Selects the present content so that the typed digits replace it. Otherwise "400" would
        // be inserted into the text already there.
        paid->selectAll();
        QTest::keyClicks(paid, "400");
        // Read before the bill is generated, because the editor moves on to another number
        // afterwards, as checked below.
        const QString number = editor->state().invoiceNumberText();
        earlier = messageBars(m_surface.get());
        click(buttonLabelled(editor, "GENERATE BILL"));
        QTRY_VERIFY_WITH_TIMEOUT(
            showsNewMessage(m_surface.get(), earlier, "Invoice " + number + " generated successfully!"), kPatienceMs);
        auto* output = test::openedDialog<billing::DocumentOutputDialog>(editor, kPatienceMs);
        QVERIFY(output);
        output->reject();
        // The editor stays open after the bill and is ready for the next one under a different
        // number.
        QVERIFY(editor->state().invoiceNumberText() != number);
        click(editor->findChild<QToolButton*>("back"));
        QTRY_VERIFY(!editor);

        // In the list with what was paid.
        page = home->pageArea()->page();
        auto* table = page->findChild<QTableView*>("invoicesTable");
        QTRY_COMPARE(table->model()->rowCount(), 1);
        QCOMPARE(table->model()->index(0, 2).data().toString(), number);
        QCOMPARE(table->model()->index(0, 3).data().toString(), QStringLiteral("Ravi Kumar"));
        // Shows the 400 typed as paid, not a total based on the product's price of 1000.
        QCOMPARE(table->model()->index(0, 6).data().toString(), QStringLiteral("₹400.00"));
        // The row's buttons are made anew whenever the list reloads.
        const auto rowButton = [table](const char* name) {
            // Looks the button up at the moment of use, in the widget of the row's first cell, so
            // no pointer to a replaced button is kept. It needs a row 0 in the table.
            return table->indexWidget(table->model()->index(0, 0))->findChild<QToolButton*>(name);
        };

        // The preview shows the bill's document.
        click(rowButton("print"));
        output = test::openedDialog<billing::DocumentOutputDialog>(page, kPatienceMs);
        QVERIFY(output);
        click(buttonLabelled(output, "Preview / Print"));
        QPointer<billing::PdfPreviewScreen> preview;
        QTRY_VERIFY((preview = qobject_cast<billing::PdfPreviewScreen*>(navigator.currentPage())));
        // The document counts as loaded once it has pages; its text is read only after that.
        QTRY_VERIFY(preview->findChild<QPdfDocument*>()->pageCount() > 0);
        const QString document = preview->findChild<QPdfDocument*>()->getAllText(0).text();
        // On failure the whole extracted text is printed, which shows what the document contained
        // instead.
        QVERIFY2(document.contains(number) && document.contains("Ravi Kumar") && document.contains("Router"),
                 qPrintable(document));
        click(preview->findChild<QToolButton*>("back"));
        QTRY_VERIFY(!preview);

        // Deleted after the question.
        earlier = messageBars(m_surface.get());
        click(rowButton("delete"));
        // The question has to match word for word, with the bill's number in it, before "Delete"
        // is pressed.
        QVERIFY(test::answerDialog(*page, QStringLiteral("Delete Invoice Record"),
                                   "Are you sure you want to delete Invoice '" + number +
                                       "'?\nThis will revert any stock changes associated with this invoice.",
                                   QStringLiteral("Delete")));
        QTRY_VERIFY_WITH_TIMEOUT(
            showsNewMessage(m_surface.get(), earlier, "Invoice '" + number + "' deleted successfully."), kPatienceMs);
        QTRY_COMPARE(table->model()->rowCount(), 0);
    }

    // The details of the activity rows of that type, oldest first.
    QStringList activities(const QString& type)
    {
        // One value for the single placeholder in the query.
        QVariantList arguments{type};
        const sqlite::Rows rows = await(m_db->database().rawQuery(
            QStringLiteral("SELECT details FROM activity_logs WHERE action_type = ? ORDER BY id"), arguments));
        QStringList details;
        for (const sqlite::Row& row : rows)
            details << row.value("details").toString();
        return details;
    }

    // Members are destroyed in reverse order, so even without cleanup() the surface would go first
    // and the database last.
    std::unique_ptr<test::DatabaseFixture> m_db;
    std::unique_ptr<test::FakeWindowManager> m_windows;
    std::unique_ptr<QWidget> m_surface;
};

LARKMEND_TEST_MAIN(EndToEndTest)
#include "tst_end_to_end.moc"
