/*
 * Shows one group of the menu as a header over its entry rows or, when collapsed, as a single
 * button that opens the entries in a pop-up menu. Both forms exist from the start and refresh()
 * decides which is visible. Clicks change no widget directly: they write the page or the unfolded
 * group to NavigationState, whose signals lead back to refresh(). The rows run parallel to
 * m_entries, row i showing entry i, and setEntries() restores that match before it refreshes.
 */
#include "shell/side_menu_group.h"

#include "shell/menu_row.h"
#include "shell/navigation_state.h"
#include "ui/theme.h"

#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

namespace larkmend::shell {

SideMenuGroup::SideMenuGroup(const QString& title, ui::Glyph icon, bool collapsed, QList<SideMenuEntry> entries,
                             NavigationState& navigation, bool drawerMode, QWidget* parent)
    : QWidget(parent)
    , m_title(title)
    , m_icon(icon)
    , m_collapsed(collapsed)
    , m_navigation(navigation)
    , m_drawerMode(drawerMode)
    , m_header(new MenuRow(title, this))
    , m_entryBox(new QWidget(this))
    , m_popupButton(new MenuRow(title, this))
{
    m_header->setObjectName(QStringLiteral("groupHeader"));
    m_popupButton->setObjectName(QStringLiteral("groupPopupButton"));
    connect(m_header, &MenuRow::clicked, this, &SideMenuGroup::toggleFold);
    connect(m_popupButton, &MenuRow::clicked, this, &SideMenuGroup::showPopup);
    auto* entryLayout = new QVBoxLayout(m_entryBox);
    entryLayout->setContentsMargins(0, 0, 0, 0);
    entryLayout->setSpacing(0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_popupButton);
    layout->addWidget(m_entryBox);

    connect(&m_navigation, &NavigationState::pageChanged, this, &SideMenuGroup::refresh);
    connect(&m_navigation, &NavigationState::expandedMenuGroupChanged, this, &SideMenuGroup::refresh);
    // Comes after the layouts are in place, because it adds rows to the entry box's layout and
    // ends in refresh(), which touches the header, the box and the pop-up button.
    setEntries(std::move(entries));
    // After the first frame, so that a group that comes into being unfolds only while no other group is.
    QTimer::singleShot(0, this, &SideMenuGroup::unfoldWhenNoneIs);
}

void SideMenuGroup::setCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    refresh();
}

// Keeps the rows it can and adds or drops only the difference: going from 3 entries to 5 keeps
// rows 0 to 2 and makes rows 3 and 4. Rows are dropped from the end, so the index that each
// remaining row's click handler holds stays right.
void SideMenuGroup::setEntries(QList<SideMenuEntry> entries)
{
    m_entries = std::move(entries);
    while (m_entryRows.size() > m_entries.size())
        m_entryRows.takeLast()->deleteLater();
    while (m_entryRows.size() < m_entries.size()) {
        auto* row = new MenuRow(QString(), m_entryBox);
        row->setObjectName(QStringLiteral("menuEntry"));
        // The handler keeps the position, not the page key, so a row reused for another entry
        // opens that entry's page.
        const qsizetype index = m_entryRows.size();
        connect(row, &MenuRow::clicked, this, [this, index] { choose(m_entries.at(index).pageKey); });
        m_entryBox->layout()->addWidget(row);
        m_entryRows.append(row);
    }
    refresh();
}

// Entries that are not shown count too, so the group is marked active even when the current page's
// own row is hidden.
bool SideMenuGroup::holdsActivePage() const
{
    return std::any_of(m_entries.cbegin(), m_entries.cend(),
                       [this](const SideMenuEntry& entry) { return entry.pageKey == m_navigation.pageKey(); });
}

bool SideMenuGroup::isUnfolded() const
{
    // While no group is unfolded the optional is empty, which equals no title.
    return m_navigation.expandedMenuGroup() == m_title;
}

void SideMenuGroup::unfoldWhenNoneIs()
{
    if (holdsActivePage() && !m_navigation.expandedMenuGroup())
        m_navigation.setExpandedMenuGroup(m_title);
}

void SideMenuGroup::toggleFold()
{
    // Unfolding overwrites the title of whichever group was unfolded, which folds that one;
    // folding this group leaves none unfolded.
    m_navigation.setExpandedMenuGroup(isUnfolded() ? std::nullopt : std::optional<QString>(m_title));
}

void SideMenuGroup::choose(const QString& pageKey)
{
    m_navigation.selectPage(pageKey);
    if (m_drawerMode)
        emit entryChosen();
}

// The menu is built anew at each opening, so it lists the entries as they are then. popup()
// returns at once, so the menu lives on the heap and deletes itself on closing.
void SideMenuGroup::showPopup()
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const SideMenuEntry& entry : std::as_const(m_entries)) {
        if (!entry.shown)
            continue;
        QAction* action = menu->addAction(ui::glyphIcon(entry.icon, ui::Theme::mutedText), entry.label);
        // The key is copied because m_entries may be replaced while the menu is open.
        connect(action, &QAction::triggered, this, [this, key = entry.pageKey] { choose(key); });
    }
    menu->popup(m_popupButton->mapToGlobal(QPoint(m_popupButton->width(), 0)));
}

void SideMenuGroup::refresh()
{
    const bool anyShown =
        std::any_of(m_entries.cbegin(), m_entries.cend(), [](const SideMenuEntry& entry) { return entry.shown; });
    setVisible(anyShown);
    // The two early returns leave the hidden widgets with their old look. That holds because each
    // change of entries, collapsed state or navigation runs refresh() again.
    if (!anyShown)
        return;

    const bool active = holdsActivePage();
    const QColor groupColor = active ? ui::Theme::primary : ui::Theme::text;
    m_popupButton->setVisible(m_collapsed);
    m_header->setVisible(!m_collapsed);
    m_entryBox->setVisible(!m_collapsed && isUnfolded());
    if (m_collapsed) {
        m_popupButton->setLook({.glyph = m_icon, .color = groupColor, .tinted = active, .compact = true});
        return;
    }
    m_header->setLook({.glyph = m_icon,
                       .trailingGlyph = isUnfolded() ? ui::Glyph::ExpandLess : ui::Glyph::ExpandMore,
                       .color = groupColor,
                       .bold = true,
                       .tinted = active});
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const SideMenuEntry& entry = m_entries.at(i);
        MenuRow* row = m_entryRows.at(i);
        const bool selected = entry.pageKey == m_navigation.pageKey();
        row->setText(entry.label);
        row->setVisible(entry.shown);
        row->setLook({.glyph = selected ? entry.selectedIcon : entry.icon,
                      .color = selected ? ui::Theme::primary : ui::Theme::mutedText,
                      .bold = selected,
                      .tinted = selected,
                      .nested = true});
    }
}

} // namespace larkmend::shell
