#pragma once

#include "ui/icons.h"

#include <QLatin1String>
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace larkmend::shell {

class AppScope;

// The page keys that the code names. Every page key is a row of pageRegistry().
namespace page {
inline constexpr QLatin1String dashboard{"dashboard"};
inline constexpr QLatin1String clients{"clients"};
inline constexpr QLatin1String vendors{"vendors"};
inline constexpr QLatin1String inwards{"inwards"};
inline constexpr QLatin1String payments{"payments"};
inline constexpr QLatin1String expenses{"expenses"};
inline constexpr QLatin1String expenseCategories{"expense_categories"};
inline constexpr QLatin1String settings{"settings"};
inline constexpr QLatin1String syncSettings{"sync_settings"};
inline constexpr QLatin1String masters{"dropdowns"};
inline constexpr QLatin1String inventory{"inventory"};
inline constexpr QLatin1String purchases{"purchases"};
inline constexpr QLatin1String billing{"billing"};
inline constexpr QLatin1String quotations{"quotations"};
inline constexpr QLatin1String daybook{"daybook"};
inline constexpr QLatin1String profitLoss{"profit_loss"};
inline constexpr QLatin1String purchaseReturns{"purchase_returns"};
inline constexpr QLatin1String salesReturns{"sales_returns"};
inline constexpr QLatin1String reports{"reports"};
inline constexpr QLatin1String outstanding{"outstanding"};
inline constexpr QLatin1String backupSettings{"backup_settings"};
inline constexpr QLatin1String adminPanel{"admin_panel"};
} // namespace page

// Where the sidebar and the drawer place a page's entry: the single entry above the groups, one of the four
// titled groups, or nowhere (pages that other pages open).
enum class MenuGroup { Top, Operations, Accounts, Setup, Reports, None };

struct MenuGroupInfo {
    MenuGroup group;
    QString title;
    ui::Glyph icon;
};

// The titled groups, in their order in the menus.
const QList<MenuGroupInfo>& menuGroups();

// When the menus offer a page's entry to the current user.
struct MenuOffer {
    enum class Rule {
        OwnPage,       // its own page key is permitted
        AnyPermitted,  // one of `pages` is permitted: pages no user can be granted follow the module covering them
        Administrator, // a current user whose role is "Admin"; no one else may open the page either
    };
    Rule rule = Rule::OwnPage;
    QStringList pages;
};

// Builds a page's screen for the scope of the current generation.
using PageFactory = QWidget* (*)(AppScope& scope);

// One page of the shell.
struct PageInfo {
    QLatin1String key;
    // The label of its menu entry and of its module in the user editor, and its page's title.
    QString title;
    ui::Glyph icon;
    ui::Glyph selectedIcon;
    MenuGroup group;
    MenuOffer offer;
    // The drawer offers every entry of the sidebar but these.
    bool inDrawer = true;
    // Its place in the list of modules an administrator can grant (1 for the first check box); 0 when no user
    // can be granted the page.
    int module = 0;
    // Its label in the narrow layout's bottom bar; empty when the bar does not offer it.
    QString tabTitle;
    // Its screen (see registerPageScreen); null while the page has no screen of its own yet, and then its title
    // stands in for it.
    PageFactory factory = nullptr;
};

// Every page of the shell, in the order of the menus (the single entry, then the groups' entries, then the
// pages outside the menus).
const QList<PageInfo>& pageRegistry();

// Gives the page of `key` its screen. The business subsystems sit above the shell, so each registers its pages'
// screens from its own source file when the application library loads (see makeScreen).
bool registerPageScreen(QLatin1String key, PageFactory factory);

// The factory of a screen made from the scope alone, for registerPageScreen:
//     const bool clientsRegistered = registerPageScreen(page::clients, &makeScreen<ClientsScreen>);
template<typename Screen>
QWidget* makeScreen(AppScope& scope)
{
    return new Screen(scope);
}

// The page of the key; null for a key of no page.
const PageInfo* findPage(const QString& key);

} // namespace larkmend::shell
