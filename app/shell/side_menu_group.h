#pragma once

#include "ui/icons.h"

#include <QList>
#include <QString>
#include <QWidget>

namespace larkmend::shell {

class NavigationState;
class MenuRow;

// One page entry of the sidebar or the drawer.
struct SideMenuEntry {
    ui::Glyph icon;
    ui::Glyph selectedIcon;
    QString label;
    QString pageKey;
    bool shown = true;
};

// A titled group of page entries in the sidebar or the drawer: an accordion section while the sidebar is
// expanded, a button with a pop-up menu of the entries while it is collapsed. Which group is unfolded lives in
// navigation, so at most one is, and the sidebar's and the drawer's groups of one title unfold together. A group
// none of whose entries is shown takes no space.
class SideMenuGroup : public QWidget {
    Q_OBJECT
public:
    SideMenuGroup(const QString& title, ui::Glyph icon, bool collapsed, QList<SideMenuEntry> entries,
                  NavigationState& navigation, bool drawerMode, QWidget* parent = nullptr);

    const QString& title() const { return m_title; }
    void setCollapsed(bool collapsed);
    void setEntries(QList<SideMenuEntry> entries);

signals:
    // In drawer mode, after an entry was chosen, whether or not its page could be opened.
    void entryChosen();

private:
    bool holdsActivePage() const;
    bool isUnfolded() const;
    void unfoldWhenNoneIs();
    void toggleFold();
    void choose(const QString& pageKey);
    void showPopup();
    void refresh();

    QString m_title;
    ui::Glyph m_icon;
    bool m_collapsed;
    QList<SideMenuEntry> m_entries;
    NavigationState& m_navigation;
    bool m_drawerMode;
    MenuRow* m_header;
    QWidget* m_entryBox;
    QList<MenuRow*> m_entryRows;
    MenuRow* m_popupButton;
};

} // namespace larkmend::shell
