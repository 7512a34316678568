#include "shell/navigation_menu.h"

#include "shell/app_state.h"
#include "shell/menu_row.h"
#include "shell/side_menu_group.h"
#include "ui/data_files.h"
#include "ui/theme.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace larkmend::shell {

namespace {

using ui::Glyph;

struct MenuGroup {
    QString title;
    Glyph icon;
    QList<SideMenuEntry> entries;
};

// The groups of page entries, each entry with whether the current user is offered it. Entries whose own page
// cannot be granted follow the module that covers them.
QList<MenuGroup> menuGroups(const AppState& state, bool drawerMode)
{
    const auto permitted = [&state](const char* pageKey) { return state.hasPagePermission(QLatin1String(pageKey)); };
    const auto entry = [&permitted](Glyph icon, Glyph selectedIcon, const char* label, const char* pageKey) {
        return SideMenuEntry{icon, selectedIcon, QLatin1String(label), QLatin1String(pageKey), permitted(pageKey)};
    };
    const auto shownWhen = [](SideMenuEntry shown, bool condition) {
        shown.shown = condition;
        return shown;
    };

    QList<SideMenuEntry> setup{entry(Glyph::Settings, Glyph::Settings, "Settings", "settings")};
    if (!drawerMode)
        setup.append(entry(Glyph::Sync, Glyph::Sync, "Sync Settings", "sync_settings"));
    setup.append(shownWhen(entry(Glyph::Backup, Glyph::Backup, "Google Drive Backup", "backup_settings"), true));
    setup.append(entry(Glyph::Tune, Glyph::Tune, "Masters", "dropdowns"));
    const bool admin = state.currentUser() && state.currentUser()->role == QLatin1String("Admin");
    setup.append(shownWhen(entry(Glyph::AdminPanel, Glyph::AdminPanel, "Admin Panel", "admin_panel"), admin));

    return {
        {QStringLiteral("Operations"),
         Glyph::Handyman,
         {entry(Glyph::PeopleOutline, Glyph::People, "Clients", "clients"),
          entry(Glyph::MoveToInbox, Glyph::MoveToInbox, "Inwards", "inwards"),
          entry(Glyph::Payments, Glyph::Payments, "Payments", "payments"),
          entry(Glyph::ReceiptLong, Glyph::ReceiptLong, "Billing", "billing"),
          entry(Glyph::Inventory, Glyph::Inventory, "Inventory", "inventory")}},
        {QStringLiteral("Accounts"),
         Glyph::AccountBalance,
         {entry(Glyph::LocalShipping, Glyph::LocalShipping, "Vendors", "vendors"),
          entry(Glyph::ShoppingCart, Glyph::ShoppingCart, "Purchases", "purchases"),
          shownWhen(entry(Glyph::ReturnOut, Glyph::ReturnOut, "Purchase Returns", "purchase_returns"),
                    permitted("purchases")),
          shownWhen(entry(Glyph::ReturnIn, Glyph::ReturnIn, "Sales Returns", "sales_returns"), permitted("billing")),
          entry(Glyph::RequestQuote, Glyph::RequestQuote, "Quotations", "quotations"),
          entry(Glyph::LabelOutline, Glyph::Label, "Expense Category", "expense_categories"),
          entry(Glyph::Wallet, Glyph::Wallet, "Expenses", "expenses")}},
        {QStringLiteral("Setup & Settings"), Glyph::SettingsApplications, setup},
        {QStringLiteral("Reports"),
         Glyph::Insights,
         {shownWhen(entry(Glyph::PieChartOutline, Glyph::PieChart, "Reports", "reports"),
                    permitted("daybook") || permitted("profit_loss"))}},
    };
}

QToolButton* footerLink(const QString& label, Glyph glyph, const QColor& color, QWidget* parent)
{
    auto* link = new QToolButton(parent);
    link->setObjectName(QStringLiteral("footerLink"));
    link->setText(label);
    link->setIcon(ui::glyphIcon(glyph, color));
    link->setIconSize(QSize(20, 20));
    link->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    link->setAutoRaise(true);
    link->setCursor(Qt::PointingHandCursor);
    QFont linkFont = link->font();
    linkFont.setPointSizeF(linkFont.pointSizeF() * 0.85);
    link->setFont(linkFont);
    return link;
}

} // namespace

QFrame* menuDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: rgba(0, 0, 0, 30);"));
    return line;
}

MenuPanel::MenuPanel(QWidget* parent)
    : QWidget(parent)
{
}

void MenuPanel::paintEvent(QPaintEvent*)
{
    const QSize pixels = size() * devicePixelRatio();
    if (m_background.size() != pixels) {
        // Scaled to cover the panel, centred and cut to it.
        const QImage cover =
            ui::dataImage(QStringLiteral("assets/images/brand_background.svg"), pixels, Qt::KeepAspectRatioByExpanding);
        const QPoint corner((cover.width() - pixels.width()) / 2, (cover.height() - pixels.height()) / 2);
        m_background = cover.copy(QRect(corner, pixels));
        m_background.setDevicePixelRatio(devicePixelRatio());
    }
    QPainter painter(this);
    painter.fillRect(rect(), ui::Theme::pageBackground);
    painter.drawImage(0, 0, m_background);
    painter.fillRect(rect(), QColor(255, 255, 255, 190));
}

NavigationMenu::NavigationMenu(AppState& state, bool drawerMode, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_drawerMode(drawerMode)
    , m_dashboard(new MenuRow(QStringLiteral("Dashboard"), this))
    , m_version(new QLabel(this))
{
    m_dashboard->setObjectName(QStringLiteral("dashboardEntry"));
    connect(m_dashboard, &MenuRow::clicked, this, [this] {
        m_state.selectPage(QStringLiteral("dashboard"));
        if (m_drawerMode)
            emit entryChosen();
    });

    auto* entries = new QWidget;
    auto* entryLayout = new QVBoxLayout(entries);
    entryLayout->setContentsMargins(8, 8, 8, 8);
    entryLayout->setSpacing(2);
    entryLayout->addWidget(m_dashboard);
    for (MenuGroup& group : menuGroups(state, drawerMode)) {
        auto* groupWidget =
            new SideMenuGroup(group.title, group.icon, false, std::move(group.entries), state, drawerMode, entries);
        connect(groupWidget, &SideMenuGroup::entryChosen, this, &NavigationMenu::entryChosen);
        entryLayout->addWidget(groupWidget);
        m_groups.append(groupWidget);
    }
    entryLayout->addStretch();
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(entries);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));

    QToolButton* terms = footerLink(QStringLiteral("Terms"), Glyph::Description, ui::Theme::primary, this);
    QToolButton* logout = footerLink(QStringLiteral("Logout"), Glyph::Logout, ui::Theme::error, this);
    connect(terms, &QToolButton::clicked, this, &NavigationMenu::termsChosen);
    connect(logout, &QToolButton::clicked, this, &NavigationMenu::logoutChosen);
    m_footer = new QBoxLayout(QBoxLayout::LeftToRight);
    m_footer->setContentsMargins(8, 4, 8, 4);
    m_footer->addWidget(terms, 1);
    m_footer->addWidget(logout, 1);

    m_version->setObjectName(QStringLiteral("version"));
    m_version->setAlignment(Qt::AlignCenter);
    m_version->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(ui::cssColor(ui::Theme::mutedText)));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(0);
    layout->addWidget(scroll, 1);
    layout->addWidget(menuDivider(this));
    layout->addLayout(m_footer);
    layout->addWidget(m_version);

    connect(&m_state, &AppState::changed, this, &NavigationMenu::refresh);
    refresh();
}

void NavigationMenu::setCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    for (SideMenuGroup* group : std::as_const(m_groups))
        group->setCollapsed(collapsed);
    m_footer->setDirection(collapsed ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    refresh();
}

void NavigationMenu::refresh()
{
    const bool selected = m_state.pageKey() == QLatin1String("dashboard");
    m_dashboard->setVisible(m_state.hasPagePermission(QStringLiteral("dashboard")));
    m_dashboard->setLook({.glyph = Glyph::Dashboard,
                          .color = selected ? ui::Theme::primary : ui::Theme::mutedText,
                          .bold = selected,
                          .tinted = selected,
                          .compact = m_collapsed});
    QList<MenuGroup> groups = menuGroups(m_state, m_drawerMode);
    for (qsizetype i = 0; i < groups.size(); ++i)
        m_groups.at(i)->setEntries(std::move(groups[i].entries));
    m_version->setText(m_state.versionText());
    m_version->setVisible(!m_state.versionText().isEmpty());
}

} // namespace larkmend::shell
