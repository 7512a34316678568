/*
 * Tests the logged-in shell on its own: which menu entries a user is offered, how pages are
 * chosen, the change between wide and narrow layout, and switching companies. Each test gets a
 * fresh database with one company and three users, logs in through loggedIn() and then builds the
 * shell with showShell(), in that order, because the shell works on the scope that the login has
 * set up. The menu helpers read what is visible and unfold groups as a user would. Web pages are
 * replaced by a factory that records what was asked for.
 */
#include "await.h"
#include "database_fixture.h"
#include "test_registry.h"
#include "widget_lookup.h"

#include "data/company_repository.h"
#include "data/user_repository.h"
#include "platform/preferences.h"
#include "shell/app_scope.h"
#include "shell/app_state.h"
#include "shell/celebration_overlay.h"
#include "shell/company_switcher.h"
#include "shell/home_gate.h"
#include "shell/home_shell.h"
#include "shell/menu_row.h"
#include "shell/navigation_drawer.h"
#include "shell/navigation_menu.h"
#include "shell/page_area.h"
#include "shell/page_permissions.h"
#include "shell/page_registry.h"
#include "shell/password_hash.h"
#include "shell/placeholder_screen.h"
#include "shell/side_menu_group.h"
#include "shell/switch_company_dialog.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using namespace larkmend;
using larkmend::test::await;
using larkmend::test::visibleButton;
using larkmend::test::visibleChild;

namespace {

// The title of the page that the page area shows.
QString shownPage(const shell::HomeShell& shell)
{
    // Assumes that a page is shown and that it has a label named "title"; there is no fallback for
    // a missing one.
    return shell.pageArea()->page()->findChild<QLabel*>("title")->text();
}

// What a menu offers, as a user finds it by unfolding each group in turn: "Dashboard", then each group shown
// as "Title: Entry|Entry".
QStringList offeredEntries(const QWidget* menu, const shell::NavigationState& navigation)
{
    QStringList offered;
    if (menu->findChild<shell::MenuRow*>("dashboardEntry")->isVisible())
        offered << "Dashboard";
    for (shell::SideMenuGroup* group : menu->findChildren<shell::SideMenuGroup*>()) {
        if (!group->isVisible())
            continue;
        // The header toggles, so it is clicked only if the group isn't the unfolded one already.
        // The state holds a single title, hence the groups are read one after the other instead of
        // all being unfolded first.
        if (navigation.expandedMenuGroup() != group->title())
            group->findChild<shell::MenuRow*>("groupHeader")->click();
        // Rows of entries that the user may not see exist but are hidden, so they are left out
        // here.
        QStringList labels;
        for (shell::MenuRow* row : group->findChildren<shell::MenuRow*>("menuEntry"))
            if (row->isVisible())
                labels << row->text();
        // A technician with the single module "inwards" gives "Operations: Inwards".
        offered << group->title() + ": " + labels.join('|');
    }
    return offered;
}

// Finds the row whether it is visible or not, so the caller has to check whether the user could
// really click it. Null if no group has the label.
shell::MenuRow* entryRow(const QWidget* menu, const QString& label)
{
    for (shell::SideMenuGroup* group : menu->findChildren<shell::SideMenuGroup*>())
        for (shell::MenuRow* row : group->findChildren<shell::MenuRow*>("menuEntry"))
            if (row->text() == label)
                return row;
    return nullptr;
}

// Unfolds the group that holds the entry and clicks it.
void chooseEntry(const QWidget* menu, const shell::NavigationState& navigation, const QString& label)
{
    shell::MenuRow* row = entryRow(menu, label);
    QVERIFY(row);
    if (!row->isVisible()) {
        // The row sits in a container inside the group, so the group is two parents up.
        auto* group = qobject_cast<shell::SideMenuGroup*>(row->parentWidget()->parentWidget());
        // A hidden row in a group that is already unfolded means that the entry isn't offered.
        // Clicking the header would then fold the group and hide the real cause.
        QVERIFY(navigation.expandedMenuGroup() != group->title());
        group->findChild<shell::MenuRow*>("groupHeader")->click();
    }
    // QAbstractButton::click() works on hidden buttons too, so without this check an entry that
    // the user can't see would seem to work.
    QVERIFY(row->isVisible());
    row->click();
}

} // namespace

// The tests share one object, so what init() doesn't reset, such as the password hashes, lasts for
// the whole run. Tests that switch or add companies do so within their own database.
class HomeShellTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationVersion("1.0.0");
        // The program's fonts and style, which the rows' sizes follow.
        ui::applyTheme(*qApp);
    }

    void init()
    {
        m_db = std::make_unique<test::DatabaseFixture>();
        m_shopId = addCompany("Sharma Repairs"); // the first company is the default one
        // The three accounts cover the kinds of permission: the default modules of a role, a list
        // with a single module, and "all". "owner" isn't among them, as it logs in with the
        // company's own credentials.
        addUser(m_shopId, "desk", "Front Desk", shell::defaultModulesForRole("Front Desk"));
        addUser(m_shopId, "tech", "Technician", {"inwards"});
        addUser(m_shopId, "admin", "Admin", {"all"});
        // The list is a member that outlives each test, so requests recorded by an earlier one
        // have to go.
        m_webPages.clear();
    }

    void cleanup()
    {
        // The shell refers to the scope, and the scope works on the database, so they are released
        // in this order.
        m_shell.reset();
        m_scope.reset();
        m_db.reset();
    }

    void entriesFollowTheUsersPermissions_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("offered");
        const QString allOperations = "Operations: Clients|Inwards|Payments|Billing|Inventory";
        const QString allAccounts =
            "Accounts: Vendors|Purchases|Purchase Returns|Sales Returns|Quotations|Expense Category|Expenses";
        // "Inventory" is missing here, and from the accounts only two entries remain.
        QTest::newRow("front desk") << "desk" << 1024
                                    << QStringList{"Dashboard", "Operations: Clients|Inwards|Payments|Billing",
                                                   "Accounts: Sales Returns|Quotations"};
        // The dashboard isn't offered at all to a user whose list holds just "inwards".
        QTest::newRow("technician") << "tech" << 1024 << QStringList{"Operations: Inwards"};
        QTest::newRow("company owner")
            << "owner" << 1024
            << QStringList{"Dashboard", allOperations, allAccounts,
                           "Setup & Settings: Settings|Sync Settings|Google Drive Backup|Masters|Admin Panel",
                           "Reports: Reports"};
        QTest::newRow("administrator")
            << "admin" << 1024
            << QStringList{"Dashboard", allOperations, allAccounts,
                           "Setup & Settings: Settings|Sync Settings|Google Drive Backup|Masters|Admin Panel",
                           "Reports: Reports"};
        // At 767 pixels the menu comes from the drawer; compared with the row above, only "Sync
        // Settings" is missing.
        QTest::newRow("drawer without sync settings")
            << "admin" << 767
            << QStringList{"Dashboard", allOperations, allAccounts,
                           "Setup & Settings: Settings|Google Drive Backup|Masters|Admin Panel", "Reports: Reports"};
    }

    void entriesFollowTheUsersPermissions()
    {
        QFETCH(QString, username);
        QFETCH(int, width);
        QFETCH(QStringList, offered);
        // The login comes before the shell, so the menus are built for the user under test.
        shell::AppState& state = loggedIn(username);
        shell::HomeShell& shell = showShell(width);
        const QWidget* menu = shell.findChild<shell::NavigationMenu*>();
        if (shell.isNarrow()) {
            // offeredEntries() goes by visibility, so the drawer has to be open before its menu is
            // read.
            shell.findChild<QToolButton*>("drawerButton")->click();
            menu = shell.drawer()->menu();
        }
        QCOMPARE(offeredEntries(menu, state.navigation()), offered);
    }

    void technicianStartsInTheUnfoldedOperations()
    {
        shell::AppState& state = loggedIn("tech");
        showShell(1024);
        // The technician starts on the inwards page, which belongs to this group. The unfolding
        // happens after the first frame, for which showShell() has already processed the events.
        QCOMPARE(state.navigation().expandedMenuGroup(), std::optional<QString>("Operations"));

        // Once every group is folded, none unfolds by itself until one is created anew.
        state.navigation().setExpandedMenuGroup(std::nullopt);
        // Selects the page that is already shown, the likeliest thing to unfold its group again;
        // the events are processed so that a delayed unfolding would show.
        state.navigation().selectPage("inwards");
        QCoreApplication::processEvents();
        QCOMPARE(state.navigation().expandedMenuGroup(), std::nullopt);
    }

    void layoutChangesAt768Pixels_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("narrow");
        // The two widths on either side of the limit: 767 is still narrow, 768 is the first wide
        // one.
        QTest::newRow("767") << 767 << true;
        QTest::newRow("768") << 768 << false;
    }

    void layoutChangesAt768Pixels()
    {
        QFETCH(int, width);
        QFETCH(bool, narrow);
        loggedIn("owner");
        shell::HomeShell& shell = showShell(width);
        // Four flags in a fixed order: sidebar, top bar, app bar, bottom bar. Exactly one pair may
        // be visible, so a mixture of the two layouts fails as well.
        const auto layout = [&shell] {
            return QList<bool>{visibleChild<QWidget>(&shell, "sidebar") != nullptr,
                               visibleChild<QWidget>(&shell, "topBar") != nullptr,
                               visibleChild<QWidget>(&shell, "appBar") != nullptr,
                               visibleChild<QWidget>(&shell, "bottomBar") != nullptr};
        };
        const QList<bool> wide{true, true, false, false};
        const QList<bool> small{false, false, true, true};
        QCOMPARE(layout(), narrow ? small : wide);

        // Across the break point the page stays the same.
        const QPointer<QWidget> page = shell.pageArea()->page();
        // Each row crosses to the other side: from 767 to 1024, or from 768 to 700.
        shell.resize(narrow ? 1024 : 700, 700);
        QCoreApplication::processEvents();
        QCOMPARE(layout(), narrow ? wide : small);
        // The same pointer shows that the page was kept and not built anew, so whatever the user
        // had entered there isn't lost by resizing. It also has to be visible in its new
        // surroundings.
        QCOMPARE(shell.pageArea()->page(), page.data());
        QVERIFY(shell.pageArea()->isVisible());
    }

    void choosingAnEntryShowsItsPageAndChoosingItAgainRebuildsIt()
    {
        shell::AppState& state = loggedIn("owner");
        shell::HomeShell& shell = showShell(1024);
        const QWidget* menu = shell.findChild<shell::NavigationMenu*>();
        QCOMPARE(shownPage(shell), QStringLiteral("Shop Overview"));

        chooseEntry(menu, state.navigation(), "Clients");
        QCOMPARE(state.navigation().pageKey(), QStringLiteral("clients"));
        QCOMPARE(shownPage(shell), QStringLiteral("Clients Management"));

        // The title is the same before and after, so only the end of the old widget shows that the
        // page was rebuilt. The QPointer turns null when it is deleted.
        const QPointer<QWidget> clients = shell.pageArea()->page();
        chooseEntry(menu, state.navigation(), "Clients");
        QTRY_VERIFY(!clients);
        QCOMPARE(shownPage(shell), QStringLiteral("Clients Management"));

        // The dashboard stays and rebuilds itself.
        menu->findChild<shell::MenuRow*>("dashboardEntry")->click();
        const QPointer<QWidget> dashboard = shell.pageArea()->page();
        QCOMPARE(shownPage(shell), QStringLiteral("Shop Overview"));
        // Created after the first click, so only the second one, on the page already shown, is
        // counted.
        QSignalSpy reselected(&state.navigation(), &shell::NavigationState::pageReselected);
        menu->findChild<shell::MenuRow*>("dashboardEntry")->click();
        QCOMPARE(reselected.count(), 1);
        // Gives a deferred replacement the chance to happen before the pointers are compared.
        QCoreApplication::processEvents();
        QCOMPARE(shell.pageArea()->page(), dashboard.data());

        // A key of no page leads to the dashboard, which stays.
        state.navigation().selectPage("no_such_page");
        // Selecting the unknown key must leave the very same dashboard widget in place, even after
        // pending work has run.
        QCoreApplication::processEvents();
        QCOMPARE(shell.pageArea()->page(), dashboard.data());
    }

    void sidebarCollapsesAndStaysCollapsedAfterARestart()
    {
        shell::AppState& state = loggedIn("owner");
        shell::HomeShell& shell = showShell(1024);
        QWidget* sidebar = shell.findChild<QWidget*>("sidebar");
        QCOMPARE(sidebar->width(), 260);
        visibleChild<QToolButton>(sidebar, "sidebarToggle")->click();
        QVERIFY(state.navigation().isSidebarCollapsed());
        QTRY_COMPARE(sidebar->width(), 78);

        // The setting is written some time after the click. Waiting until it is in the file makes
        // sure that the simulated restart below finds it there.
        const QString file = await(platform::Preferences::instance())->filePath();
        // Each stored preference is an object whose "value" holds the setting, so the flag is one
        // level further down.
        QTRY_VERIFY(
            platform::Preferences::readFile(file).value("isSidebarCollapsed").toObject().value("value").toBool());
        // The shell has to go before startState() replaces the scope it refers to. From here on
        // `state`, `shell` and `sidebar` must not be used any more.
        m_shell.reset();
        platform::Preferences::resetForTests();
        startState();
        // Read from the new scope; nobody has logged in again, so the flag belongs to the
        // installation rather than to a session.
        QVERIFY(m_scope->navigation().isSidebarCollapsed());
        // The new shell starts with the collapsed width at once, with no click and no wait.
        QCOMPARE(showShell(1024).findChild<QWidget*>("sidebar")->width(), 78);
    }

    void menuFitsTheDefaultWindowWithAnyGroupUnfolded_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("sidebar") << 1200;
        QTest::newRow("drawer") << 700;
    }

    // At the height the program opens in, the owner's menu shows whichever group is unfolded without a scroll
    // bar of its own; only a really short window scrolls it.
    void menuFitsTheDefaultWindowWithAnyGroupUnfolded()
    {
        QFETCH(int, width);
        shell::AppState& state = loggedIn("owner");
        shell::HomeShell& shell = showShell(width);
        shell.resize(width, 680);
        // In the narrow layout the menu is in the drawer, and its scroll bar can be judged only
        // while the drawer is open.
        if (shell.isNarrow())
            shell.findChild<QToolButton*>("drawerButton")->click();
        const auto* menu = shell.isNarrow() ? shell.drawer()->menu() : shell.findChild<shell::NavigationMenu*>();
        const QScrollBar* scrollBar = menu->findChild<QScrollArea*>()->verticalScrollBar();
        // One pass isn't enough for certain: handling a layout request can post further ones to
        // parent or child widgets. Three passes let these follow before the scroll bar is read.
        const auto settled = [] {
            for (int pass = 0; pass < 3; ++pass)
                QCoreApplication::processEvents();
        };
        for (const shell::MenuGroupInfo& group : shell::menuGroups()) {
            // Sets the state directly instead of clicking headers, so each group is tried in turn
            // whichever was unfolded before.
            state.navigation().setExpandedMenuGroup(group.title);
            settled();
            QVERIFY2(!scrollBar->isVisible(), qPrintable(group.title));
        }
        // "Accounts" has the most entries for the owner, 7 against 5 in "Operations", so it is the
        // one to overflow a window of 460 pixels.
        state.navigation().setExpandedMenuGroup("Accounts");
        shell.resize(width, 460);
        settled();
        QVERIFY(scrollBar->isVisible());
    }

    void collapsedGroupOffersItsShownEntriesInAPopUp()
    {
        shell::AppState& state = loggedIn("desk");
        // Collapsed before the shell exists, so the sidebar is built in that state.
        await(state.navigation().toggleSidebar());
        shell::HomeShell& shell = showShell(1024);
        // None of the entries may be in view; the pop-up is the only way to them here.
        QVERIFY(!visibleChild<shell::MenuRow>(&shell, "menuEntry"));

        shell::SideMenuGroup* operations = nullptr;
        for (shell::SideMenuGroup* group : shell.findChildren<shell::SideMenuGroup*>())
            if (group->title() == "Operations")
                operations = group;
        operations->findChild<shell::MenuRow*>("groupPopupButton")->click();
        auto* popup = operations->findChild<QMenu*>();
        QVERIFY(popup);
        QStringList labels;
        for (QAction* action : popup->actions())
            labels << action->text();
        // The same four entries as in the unfolded group: the pop-up leaves out "Inventory" for
        // this user too.
        QCOMPARE(labels, (QStringList{"Clients", "Inwards", "Payments", "Billing"}));

        // Choosing from the pop-up opens the page just as a click on the entry would.
        popup->actions().first()->trigger();
        QCOMPARE(shownPage(shell), QStringLiteral("Clients Management"));
    }

    void bottomBarOffersItsFourPagesToEveryone()
    {
        shell::AppState& state = loggedIn("tech");
        shell::HomeShell& shell = showShell(767);
        QWidget* bar = shell.findChild<QWidget*>("bottomBar");
        QStringList items;
        for (QToolButton* button : bar->findChildren<QToolButton*>())
            items << button->text();
        // All four are there although this user may open only one of them; the permission is
        // applied when a button is clicked.
        QCOMPARE(items, (QStringList{"Dashboard", "Inward", "Payment", "Billing"}));

        // A clicked tab takes no keyboard focus, so no focus frame is drawn on it.
        QTest::mouseClick(visibleButton(bar, "Billing"), Qt::LeftButton);
        // This needs the mouse click above: QAbstractButton::click() would send no mouse event and
        // so could not move the focus at all.
        QVERIFY(!visibleButton(bar, "Billing")->hasFocus());
        // The technician lacks the module for billing, so the click is refused and the page stays
        // where it was.
        QCOMPARE(state.navigation().pageKey(), QStringLiteral("inwards"));
        QCOMPARE(shownPage(shell), QStringLiteral("Jobs / Inwards"));
    }

    void drawerClosesAfterAChoiceEvenARefusedOne()
    {
        // The entry is shown under "billing", but no module grants its own page.
        shell::AppState& state = loggedIn("desk");
        shell::HomeShell& shell = showShell(700);
        shell.findChild<QToolButton*>("drawerButton")->click();
        QVERIFY(shell.drawer()->isOpen());
        // The entry is visible, so it can be clicked, yet the selection is refused. The two checks
        // below keep this apart: the drawer reacts to the click, the page to the permission.
        chooseEntry(shell.drawer()->menu(), state.navigation(), "Sales Returns");
        QVERIFY(!shell.drawer()->isOpen());
        QCOMPARE(state.navigation().pageKey(), QStringLiteral("dashboard"));
    }

    // Only the role opens the pages that act on the whole installation, whatever a stored list names.
    void aStoredListOpensNoAdministratorsPage_data()
    {
        QTest::addColumn<QString>("pageKey");
        QTest::newRow("admin panel") << "admin_panel";
        QTest::newRow("drive backup") << "backup_settings";
    }

    void aStoredListOpensNoAdministratorsPage()
    {
        QFETCH(QString, pageKey);
        // The list names both administrators' pages on purpose, while the role remains
        // "Technician".
        addUser(m_shopId, "sly", "Technician", {"inwards", "admin_panel", "backup_settings"});
        shell::AppState& state = loggedIn("sly");
        shell::HomeShell& shell = showShell(1024);
        QCOMPARE(offeredEntries(shell.findChild<shell::NavigationMenu*>(), state.navigation()),
                 QStringList{"Operations: Inwards"});
        // The menu hiding an entry isn't enough, since a page can also be selected by its key.
        // Therefore the permission and the selection are checked as well.
        QVERIFY(!state.navigation().hasPagePermission(pageKey));
        QSignalSpy changed(&state.navigation(), &shell::NavigationState::pageChanged);
        state.navigation().selectPage(pageKey);
        // A refused selection is silent: no signal goes out, and the key and the shown page remain
        // as they were.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(state.navigation().pageKey(), QStringLiteral("inwards"));
        QCOMPARE(shownPage(shell), QStringLiteral("Jobs / Inwards"));
    }

    // However long, the company's name stays in the bar over the page, cut short rather than widening the bar.
    void companyNameStaysInTheBar_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("narrow") << 600;
        QTest::newRow("wide") << 800;
    }

    void companyNameStaysInTheBar()
    {
        QFETCH(int, width);
        shell::AppState& state = loggedIn("owner");
        data::Company company = *state.session().currentCompany();
        company.name = "Sharma Mobile Repairs and Computer Services of Greater Bengaluru Private Limited";
        // Stored before the shell is built, so the first layout already has to cope with the long
        // name.
        await(state.companies().updateCompany(company));
        shell::HomeShell& shell = showShell(width);
        auto* name = visibleChild<QLabel>(&shell, "companyName");
        QVERIFY(name);
        // The label keeps the full text; only its drawing is cut short.
        QCOMPARE(name->text(), company.name);
        // The lower limit keeps the name from being squeezed to nothing, which would pass the
        // check of the right edge below.
        QVERIFY(name->width() >= 60);
        // Maps the label's right edge to the shell. At a width of 600, a label that starts at 100
        // may be at most 500 wide.
        QVERIFY(name->mapTo(&shell, QPoint(name->width(), 0)).x() <= width);
        // A label that insisted on its full text would raise the minimum width of the window and
        // push it beyond the requested size.
        QCOMPARE(shell.width(), width);
    }

    void switcherNeedsTwoCompanies()
    {
        shell::AppState& state = loggedIn("owner");
        shell::HomeShell& shell = showShell(1024);
        QVERIFY(!visibleChild<shell::CompanySwitcher>(&shell, "companySwitcher"));

        addCompany("Verma Electronics");
        // The company was inserted past the state, directly through the repository, so the list
        // has to be loaded again for the visible shell to learn of it.
        await(state.companies().loadCompanies());
        QCOMPARE(visibleChild<shell::CompanySwitcher>(&shell, "companySwitcher")->text(),
                 QStringLiteral("Switch Company"));
        shell.resize(700, 700);
        QCoreApplication::processEvents();
        // The button is still there in the narrow layout, but without its text.
        QCOMPARE(visibleChild<shell::CompanySwitcher>(&shell, "companySwitcher")->text(), QString());
    }

    void switchingCompany_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("switched");
        QTest::addColumn<QString>("message");
        // The trailing blank makes the password wrong: passwords are compared as typed, without
        // trimming.
        QTest::newRow("wrong password") << "ravi"
                                        << "ravi-pass " << false << "Incorrect username or password!";
        // Blanks around the username, on the other hand, don't matter.
        QTest::newRow("technician of the chosen company")
            << " ravi "
            << "ravi-pass" << true << "Switched to company 'Verma Electronics'";
        // An empty message stands for a refusal by the form itself: the field shows the error and
        // no message bar is expected.
        QTest::newRow("no username") << ""
                                     << "ravi-pass" << false << "";
    }

    void switchingCompany()
    {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(bool, switched);
        QFETCH(QString, message);
        // Added before the login, so the state knows both companies from its start and the
        // switcher is visible at once.
        const qint64 vermaId = addCompany("Verma Electronics");
        addUser(vermaId, "ravi", "Technician", {"inwards"});
        shell::AppState& state = loggedIn("owner");
        shell::HomeShell& shell = showShell(1024);
        QVERIFY(visibleChild<QLabel>(&shell, "defaultBadge"));

        visibleChild<shell::CompanySwitcher>(&shell, "companySwitcher")->click();
        auto* companies = shell.findChild<QMenu*>("companyMenu");
        QCOMPARE(companies->actions().size(), 2);
        // The company added last is the last one in the menu; the window title below confirms the
        // choice.
        companies->actions().last()->trigger();
        QPointer<shell::SwitchCompanyDialog> dialog = shell.findChild<shell::SwitchCompanyDialog*>();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Log in to Verma Electronics"));
        // Relies on the order of the fields in the dialog: username first, then password.
        const QList<ui::TextField*> fields = dialog->findChildren<ui::TextField*>();
        fields[0]->setText(username);
        fields[1]->setText(password);
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == "Switch Context")
                button->click();

        if (message.isEmpty()) {
            QCOMPARE(fields[0]->message(), QStringLiteral("Username is required"));
        } else {
            // The check of the password runs on after the click, since hashing takes time, so the
            // bar is awaited.
            QTRY_VERIFY(shell.findChild<ui::MessageBar*>());
            QCOMPARE(shell.findChild<ui::MessageBar*>()->text(), message);
        }
        // By now the outcome is settled, because the message or the field's error has appeared; a
        // refused attempt has to leave the session with the first company.
        QCOMPARE(state.session().currentCompany()->name, switched ? "Verma Electronics" : "Sharma Repairs");
        if (switched) {
            QTRY_VERIFY(!dialog);
            // The new user has only "inwards", so the shell must leave the dashboard that the
            // owner was looking at.
            QCOMPARE(shownPage(shell), QStringLiteral("Jobs / Inwards"));
            QVERIFY(!visibleChild<QLabel>(&shell, "defaultBadge"));
        } else {
            // After a refusal the dialog stays open for another try.
            QVERIFY(dialog->isVisible());
        }
    }

    void footerLinksOpenTheTermsAndLogOut()
    {
        shell::AppState& state = loggedIn("desk");
        ui::Navigator navigator;
        ui::setAppNavigator(&navigator);
        // The gate gets one factory for each face and chooses by the session. This test lets it
        // build the shell, so showShell() and m_shell aren't used.
        auto* gate = new shell::HomeGate(
            *m_scope, [](shell::AppScope&) -> QWidget* { return new shell::PlaceholderScreen("Login"); },
            [this](shell::AppScope& scope) -> QWidget* { return new shell::HomeShell(scope, webPageFactory()); });
        navigator.push(gate);
        navigator.resize(1024, 700);
        navigator.show();
        // The login came before the gate was made, so it shows the shell straight away.
        QCOMPARE(gate->face(), shell::HomeGate::Face::Shell);

        visibleButton(gate, "Terms")->click();
        // The entry joins path and title as webPageFactory() records them, so both are checked in
        // one comparison.
        QCOMPARE(m_webPages, (QStringList{"/terms|Terms & Conditions"}));
        QCOMPARE(navigator.depth(), 2);
        navigator.pop();

        visibleButton(gate, "Logout")->click();
        // Logging out finishes after the click, so the face is awaited; the session has no company
        // from then on.
        QTRY_COMPARE(gate->face(), shell::HomeGate::Face::Login);
        QVERIFY(!state.session().currentCompany());
    }

    void celebrationPlaysWhenAskedFor()
    {
        shell::AppState& state = loggedIn("desk");
        state.navigation().triggerCelebration(); // before the shell: never played
        shell::HomeShell& shell = showShell(1024);
        QVERIFY(!shell.celebrationOverlay()->isPlaying());
        state.navigation().triggerCelebration();
        QVERIFY(shell.celebrationOverlay()->isPlaying());
    }

private:
    // Writes to the repository directly and returns the new id. Each company gets the login
    // "owner" with "owner-pass", the pattern that loggedIn() expects; a state that is already
    // running doesn't notice the new row by itself.
    qint64 addCompany(const QString& name)
    {
        data::Company company;
        company.name = name;
        company.username = "owner";
        company.password = hashed("owner-pass");
        company.createdAt = {QDateTime::currentDateTime()};
        return await(data::CompanyRepository().insertCompany(company));
    }

    // The password is always the username followed by "-pass", for example "desk-pass", so that
    // tests can log in knowing just the name.
    void addUser(qint64 companyId, const QString& username, const QString& role, const QStringList& permissions)
    {
        data::User user;
        user.companyId = companyId;
        user.fullName = username;
        user.username = username;
        user.password = hashed(username + "-pass");
        user.role = role;
        user.permissions = permissions;
        user.createdAt = {QDateTime::currentDateTime()};
        await(data::UserRepository().insertUser(user));
    }

    // Hashing is slow on purpose: each password is hashed once for the whole run.
    QString hashed(const QString& password)
    {
        // The cache is kept between tests, so init() pays for the hashes only the first time,
        // although it runs before each test.
        if (!m_hashes.contains(password))
            m_hashes.insert(password, await(shell::hashPassword(password)));
        return m_hashes.value(password);
    }

    void startState()
    {
        // Replaces any former scope; references into the old one become invalid. A shell built on
        // it has to be released before.
        m_scope = std::make_unique<shell::AppScope>();
        // Ends the program on a timeout, because a failed QVERIFY would only leave this helper and
        // let the test go on with an unfinished state.
        if (!QTest::qWaitFor([this] { return !m_scope->appState().isLoading(); }, 10000))
            qFatal("AppState did not finish starting");
    }

    // Logs in to "Sharma Repairs"; "owner" with the company's own credentials.
    shell::AppState& loggedIn(const QString& username)
    {
        // Always starts a new state, so a test should call this once and before showShell().
        startState();
        shell::AppState& state = m_scope->appState();
        // Ends the program too if the login fails: the method returns a reference, so the QTest
        // macros, which return nothing, can't be used here.
        if (!await(state.session().login("Sharma Repairs", username, username + "-pass")))
            qFatal("login failed");
        return state;
    }

    shell::HomeShell& showShell(int width)
    {
        // Needs the scope of a preceding startState() or loggedIn(). The reference returned is
        // valid until the next call or cleanup().
        m_shell = std::make_unique<shell::HomeShell>(*m_scope, webPageFactory());
        m_shell->resize(width, 700);
        m_shell->show();
        // Groups unfold themselves after the first frame.
        QCoreApplication::processEvents();
        return *m_shell;
    }

    shell::HomeShell::WebPageFactory webPageFactory()
    {
        return [this](const QString& path, const QString& title) -> QWidget* {
            // Notes the request as "path|title" and returns an empty widget, so no web engine is
            // started by these tests.
            m_webPages << path + "|" + title;
            return new QWidget;
        };
    }

    // The order of declaration matters: destruction runs backwards, so the shell goes before the
    // scope and the scope before the database, as in cleanup().
    std::unique_ptr<test::DatabaseFixture> m_db;
    std::unique_ptr<shell::AppScope> m_scope;
    std::unique_ptr<shell::HomeShell> m_shell;
    qint64 m_shopId = 0;
    QStringList m_webPages;
    QHash<QString, QString> m_hashes;
};

LARKMEND_TEST_MAIN(HomeShellTest)
#include "tst_home_shell.moc"
