/*
 * Builds the rows, groups and footer links of the navigation and keeps them in step with the
 * session and the selected page. Entries come from the page registry, each with a flag that says
 * whether the user is offered it. The constructor makes the widgets once; refresh() then only
 * restyles, shows or hides the top rows and hands the groups new entries. A click on a top row
 * goes to NavigationState, whose pageChanged signal comes back to refresh(). MenuPanel paints the
 * background behind the menu.
 */
#include "shell/navigation_menu.h"

#include "shell/app_scope.h"
#include "shell/menu_row.h"
#include "shell/navigation_state.h"
#include "shell/page_permissions.h"
#include "shell/page_registry.h"
#include "shell/pc_settings.h"
#include "shell/session_state.h"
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

// Whether the menus offer the page's entry to the current user.
bool isOffered(const SessionState& session, const PageInfo& info)
{
    // OwnPage judges the entry by the page's own permission, AnyPermitted by those of the pages it
    // lists, where one is enough and an empty list offers nothing.
    switch (info.offer.rule) {
    case MenuOffer::Rule::OwnPage:
        return hasPagePermission(session.currentUser(), info.key);
    case MenuOffer::Rule::AnyPermitted:
        return std::any_of(info.offer.pages.cbegin(), info.offer.pages.cend(),
                           [&session](const QString& key) { return hasPagePermission(session.currentUser(), key); });
    case MenuOffer::Rule::Administrator:
        return hasRole(session.currentUser(), Role::Admin);
    }
    // Reached only with a value outside the enumerators. The switch has no default, so that a
    // compiler can warn when a new rule is not handled.
    return false;
}

// The entries of one place of the menus, each with whether the current user is offered it.
QList<SideMenuEntry> entriesOf(const SessionState& session, MenuGroup group, bool drawerMode)
{
    QList<SideMenuEntry> entries;
    for (const PageInfo& info : pageRegistry()) {
        // Only the place and the mode leave a page out. One the user is not offered stays in the
        // list with its flag down, so the number and order of entries do not depend on the session
        // and refresh() can match them to the rows by index.
        if (info.group != group || (drawerMode && !info.inDrawer))
            continue;
        entries.append({info.icon, info.selectedIcon, info.title, info.key, isOffered(session, info)});
    }
    return entries;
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
    // The fractional size is used so that the result is not rounded: 10 points become 8.5.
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
    // The scaled image is kept between repaints and made again only when the size in device pixels
    // changes, by a resize or by a move to a screen with another scale.
    if (m_background.size() != pixels) {
        // Scaled to cover the panel, centred and cut to it.
        const QImage cover =
            ui::dataImage(QStringLiteral("assets/images/brand_background.svg"), pixels, Qt::KeepAspectRatioByExpanding);
        // Half of the excess is cut from each side: a cover of 800 by 600 for a panel of 304 by
        // 600 pixels starts at x = 248, y = 0.
        const QPoint corner((cover.width() - pixels.width()) / 2, (cover.height() - pixels.height()) / 2);
        m_background = cover.copy(QRect(corner, pixels));
        // With the ratio set, the image is drawn at its logical size: 608 pixels at a ratio of 2
        // fill a panel 304 wide. The cut above counts in device pixels and therefore comes first.
        m_background.setDevicePixelRatio(devicePixelRatio());
    }
    QPainter painter(this);
    painter.fillRect(rect(), ui::Theme::pageBackground);
    painter.drawImage(0, 0, m_background);
    painter.fillRect(rect(), QColor(255, 255, 255, 190));
}

// The session, navigation and settings are kept by reference and must outlive the menu. The top
// entries are read through m_session in the initialiser list, which works because m_session is
// declared before m_topEntries.
NavigationMenu::NavigationMenu(AppScope& scope, bool drawerMode, QWidget* parent)
    : QWidget(parent)
    , m_session(scope.session())
    , m_navigation(scope.navigation())
    , m_pcSettings(scope.pcSettings())
    , m_drawerMode(drawerMode)
    , m_topEntries(entriesOf(m_session, MenuGroup::Top, drawerMode))
    , m_version(new QLabel(this))
{
    auto* entries = new QWidget;
    auto* entryLayout = new QVBoxLayout(entries);
    entryLayout->setContentsMargins(8, 8, 8, 8);
    entryLayout->setSpacing(2);
    for (const SideMenuEntry& entry : std::as_const(m_topEntries)) {
        auto* row = new MenuRow(entry.label, entries);
        row->setObjectName(entry.pageKey + QStringLiteral("Entry"));
        // The key is copied into the slot because refresh() replaces the entries. In drawer mode
        // entryChosen follows even when selectPage() refuses the page or finds it already shown,
        // so the drawer closes in those cases too.
        connect(row, &MenuRow::clicked, this, [this, key = entry.pageKey] {
            m_navigation.selectPage(key);
            if (m_drawerMode)
                emit entryChosen();
        });
        entryLayout->addWidget(row);
        // Rows are appended in the order of m_topEntries; refresh() relies on the same index in
        // both lists.
        m_topRows.append(row);
    }
    for (const MenuGroupInfo& group : menuGroups()) {
        auto* groupWidget =
            new SideMenuGroup(group.title, group.icon, false, entriesOf(m_session, group.group, drawerMode),
                              m_navigation, drawerMode, entries);
        connect(groupWidget, &SideMenuGroup::entryChosen, this, &NavigationMenu::entryChosen);
        entryLayout->addWidget(groupWidget);
        m_groups.append(groupWidget);
    }
    // Takes up the spare height, so that the rows stay together at the top when they are shorter
    // than the scroll area.
    entryLayout->addStretch();
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(entries);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without this the fill of the scroll area and its content would cover the background painted
    // by the panel underneath.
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

    connect(&m_session, &SessionState::sessionChanged, this, &NavigationMenu::refresh);
    connect(&m_navigation, &NavigationState::pageChanged, this, &NavigationMenu::refresh);
    // Has to come after the rows, groups, footer and version label are made, since it gives them
    // their first look and text.
    refresh();
}

// The groups are told directly, while the top rows get the new state through refresh(), which puts
// m_collapsed into their look. The footer links are stacked when collapsed, so that they need the
// width of one link instead of two.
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
    m_topEntries = entriesOf(m_session, MenuGroup::Top, m_drawerMode);
    for (qsizetype i = 0; i < m_topEntries.size(); ++i) {
        const SideMenuEntry& entry = m_topEntries.at(i);
        const bool selected = m_navigation.pageKey() == entry.pageKey;
        m_topRows.at(i)->setVisible(entry.shown);
        m_topRows.at(i)->setLook({.glyph = selected ? entry.selectedIcon : entry.icon,
                                  .color = selected ? ui::Theme::primary : ui::Theme::mutedText,
                                  .bold = selected,
                                  .tinted = selected,
                                  .compact = m_collapsed});
    }
    const QList<MenuGroupInfo>& groups = menuGroups();
    // The constructor made one group widget for each element of this same list, in its order, so
    // an index names the same group in both.
    for (qsizetype i = 0; i < groups.size(); ++i)
        m_groups.at(i)->setEntries(entriesOf(m_session, groups.at(i).group, m_drawerMode));
    m_version->setText(m_pcSettings.versionText());
    // A hidden label takes no room in the layout, so an empty version leaves no blank line under
    // the footer.
    m_version->setVisible(!m_pcSettings.versionText().isEmpty());
}

} // namespace larkmend::shell
