/*
 * Keeps the one table of pages from which the menus, the permission checks and the page area all
 * take their facts. A row gives a page's key, texts, icons, place in the menus, module number and
 * the rule by which its entry is offered. The rows are fixed; what changes at run time is a row's
 * factory, which registerPageScreen() sets through the private, mutable pageTable(). Other code
 * reads the same rows through pageRegistry() and findPage().
 */
#include "shell/page_registry.h"

#include "shell/admin_panel_screen.h"
#include "shell/dashboard_screen.h"

#include <algorithm>

namespace larkmend::shell {

namespace {

using ui::Glyph;
using Rule = MenuOffer::Rule;

} // namespace

// The order here is the order of the groups in the menus, because NavigationMenu builds one widget
// per element. A group without an element would never be drawn, nor would its pages. Top is left
// out because its entries stand above the groups, and None because its pages have no entry of
// their own.
const QList<MenuGroupInfo>& menuGroups()
{
    static const QList<MenuGroupInfo> groups = {
        {MenuGroup::Operations, QStringLiteral("Operations"), Glyph::Handyman},
        {MenuGroup::Accounts, QStringLiteral("Accounts"), Glyph::AccountBalance},
        {MenuGroup::Setup, QStringLiteral("Setup & Settings"), Glyph::SettingsApplications},
        {MenuGroup::Reports, QStringLiteral("Reports"), Glyph::Insights},
    };
    return groups;
}

namespace {

// The table is created at the first call and not at program start, so code that runs during the
// initialisation of another source file can already use it. Being local to this file, it leaves
// registerPageScreen() as the only way to change a row from elsewhere.
QList<PageInfo>& pageTable()
{
    // Within a group, the order of the rows is the order of the entries. Fields left out take the
    // defaults of PageInfo, and those named must follow the order of its declaration. Module
    // numbers only sort the grantable pages, so they need not follow the rows: Billing (13) stands
    // before Inventory (11) in the menu but after it among the modules. The Administrator rule
    // does more than hide an entry: isAdministratorsPage() reads it to refuse the page itself.
    // Sync Settings has inDrawer off and so appears in the sidebar alone.
    static QList<PageInfo> pages = {
        {.key = page::dashboard,
         .title = QStringLiteral("Dashboard"),
         .icon = Glyph::Dashboard,
         .selectedIcon = Glyph::Dashboard,
         .group = MenuGroup::Top,
         .module = 1,
         .tabTitle = QStringLiteral("Dashboard"),
         .factory = &makeDashboardScreen},

        {.key = page::clients,
         .title = QStringLiteral("Clients"),
         .icon = Glyph::PeopleOutline,
         .selectedIcon = Glyph::People,
         .group = MenuGroup::Operations,
         .module = 2},
        {.key = page::inwards,
         .title = QStringLiteral("Inwards"),
         .icon = Glyph::MoveToInbox,
         .selectedIcon = Glyph::MoveToInbox,
         .group = MenuGroup::Operations,
         .module = 4,
         .tabTitle = QStringLiteral("Inward")},
        {.key = page::payments,
         .title = QStringLiteral("Payments"),
         .icon = Glyph::Payments,
         .selectedIcon = Glyph::Payments,
         .group = MenuGroup::Operations,
         .module = 5,
         .tabTitle = QStringLiteral("Payment")},
        {.key = page::billing,
         .title = QStringLiteral("Billing"),
         .icon = Glyph::ReceiptLong,
         .selectedIcon = Glyph::ReceiptLong,
         .group = MenuGroup::Operations,
         .module = 13,
         .tabTitle = QStringLiteral("Billing")},
        {.key = page::inventory,
         .title = QStringLiteral("Inventory"),
         .icon = Glyph::Inventory,
         .selectedIcon = Glyph::Inventory,
         .group = MenuGroup::Operations,
         .module = 11},

        {.key = page::vendors,
         .title = QStringLiteral("Vendors"),
         .icon = Glyph::LocalShipping,
         .selectedIcon = Glyph::LocalShipping,
         .group = MenuGroup::Accounts,
         .module = 3},
        {.key = page::purchases,
         .title = QStringLiteral("Purchases"),
         .icon = Glyph::ShoppingCart,
         .selectedIcon = Glyph::ShoppingCart,
         .group = MenuGroup::Accounts,
         .module = 12},
        {.key = page::purchaseReturns,
         .title = QStringLiteral("Purchase Returns"),
         .icon = Glyph::ReturnOut,
         .selectedIcon = Glyph::ReturnOut,
         .group = MenuGroup::Accounts,
         .offer = {Rule::AnyPermitted, {page::purchases}}},
        {.key = page::salesReturns,
         .title = QStringLiteral("Sales Returns"),
         .icon = Glyph::ReturnIn,
         .selectedIcon = Glyph::ReturnIn,
         .group = MenuGroup::Accounts,
         .offer = {Rule::AnyPermitted, {page::billing}}},
        {.key = page::quotations,
         .title = QStringLiteral("Quotations"),
         .icon = Glyph::RequestQuote,
         .selectedIcon = Glyph::RequestQuote,
         .group = MenuGroup::Accounts,
         .module = 14},
        {.key = page::expenseCategories,
         .title = QStringLiteral("Expense Category"),
         .icon = Glyph::LabelOutline,
         .selectedIcon = Glyph::Label,
         .group = MenuGroup::Accounts,
         .module = 7},
        {.key = page::expenses,
         .title = QStringLiteral("Expenses"),
         .icon = Glyph::Wallet,
         .selectedIcon = Glyph::Wallet,
         .group = MenuGroup::Accounts,
         .module = 6},

        {.key = page::settings,
         .title = QStringLiteral("Settings"),
         .icon = Glyph::Settings,
         .selectedIcon = Glyph::Settings,
         .group = MenuGroup::Setup,
         .module = 8},
        {.key = page::syncSettings,
         .title = QStringLiteral("Sync Settings"),
         .icon = Glyph::Sync,
         .selectedIcon = Glyph::Sync,
         .group = MenuGroup::Setup,
         .inDrawer = false,
         .module = 9},
        {.key = page::backupSettings,
         .title = QStringLiteral("Google Drive Backup"),
         .icon = Glyph::Backup,
         .selectedIcon = Glyph::Backup,
         .group = MenuGroup::Setup,
         .offer = {Rule::Administrator, {}}},
        {.key = page::masters,
         .title = QStringLiteral("Masters"),
         .icon = Glyph::Tune,
         .selectedIcon = Glyph::Tune,
         .group = MenuGroup::Setup,
         .module = 10},
        {.key = page::adminPanel,
         .title = QStringLiteral("Admin Panel"),
         .icon = Glyph::AdminPanel,
         .selectedIcon = Glyph::AdminPanel,
         .group = MenuGroup::Setup,
         .offer = {Rule::Administrator, {}},
         .factory = &makeAdminPanelScreen},

        {.key = page::reports,
         .title = QStringLiteral("Reports"),
         .icon = Glyph::PieChartOutline,
         .selectedIcon = Glyph::PieChart,
         .group = MenuGroup::Reports,
         .offer = {Rule::AnyPermitted, {page::daybook, page::profitLoss}}},

        {.key = page::outstanding,
         .title = QStringLiteral("Outstanding"),
         .icon = Glyph::AccountBalance,
         .selectedIcon = Glyph::AccountBalance,
         .group = MenuGroup::None},
        {.key = page::daybook,
         .title = QStringLiteral("Daybook"),
         .icon = Glyph::Description,
         .selectedIcon = Glyph::Description,
         .group = MenuGroup::None,
         .module = 15},
        {.key = page::profitLoss,
         .title = QStringLiteral("Profit & Loss"),
         .icon = Glyph::Insights,
         .selectedIcon = Glyph::Insights,
         .group = MenuGroup::None,
         .module = 16},
    };
    return pages;
}

} // namespace

// Pointers to the rows, such as those grantableModules() sorts, hold because no code here adds or
// removes a row.
const QList<PageInfo>& pageRegistry()
{
    return pageTable();
}

// Gives a page its screen. Until then a page without a factory is shown as a placeholder with its
// title. A second call for the same key replaces the first factory, and a page already on display
// stays as it is until the page area builds it again.
bool registerPageScreen(QLatin1String key, PageFactory factory)
{
    QList<PageInfo>& pages = pageTable();
    // The non-const begin() detaches the list if a copy of it exists. The rows then move to new
    // storage, and pointers that findPage() gave out earlier refer to the copy's rows, which do
    // not get the new factory.
    const auto found =
        std::find_if(pages.begin(), pages.end(), [key](const PageInfo& each) { return each.key == key; });
    // A debug build stops here on an unknown key; a release build compiles the assertion out, goes
    // on to the test below and reports false with the table unchanged.
    Q_ASSERT_X(found != pages.end(), "registerPageScreen", "a screen for a key of no page");
    if (found == pages.end())
        return false;
    found->factory = factory;
    return true;
}

// Searches the rows from the start and compares keys exactly, letter case included. The result is
// null for a key of no page, so callers have to test it. The dashboard's row must stay in the
// table, because the page area falls back to it without such a test.
const PageInfo* findPage(const QString& key)
{
    const QList<PageInfo>& pages = pageRegistry();
    const auto found =
        std::find_if(pages.cbegin(), pages.cend(), [&key](const PageInfo& each) { return each.key == key; });
    return found == pages.cend() ? nullptr : &*found;
}

} // namespace larkmend::shell
