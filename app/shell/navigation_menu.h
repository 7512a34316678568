#pragma once

#include "shell/side_menu_group.h"

#include <QImage>
#include <QList>
#include <QWidget>

class QBoxLayout;
class QFrame;
class QLabel;

namespace larkmend::shell {

class AppScope;
class MenuRow;
class NavigationState;
class PcSettings;
class SessionState;

// The thin line between the parts of the sidebar and the drawer.
QFrame* menuDivider(QWidget* parent);

// A panel painted with the brand background, scaled to cover, under a light veil: the sidebar and the drawer.
class MenuPanel : public QWidget {
    Q_OBJECT
public:
    explicit MenuPanel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_background;
};

// The navigation of the sidebar and the drawer under their headers, as the page registry places the pages: the
// entry above the groups ("Dashboard") and the groups of page entries that the current user is offered, then the
// "Terms" and "Logout" links and the version. In drawer mode it is never collapsed, the "Setup & Settings" group has no
// "Sync Settings" and every choice of a page is announced, so that the drawer can close.
class NavigationMenu : public QWidget {
    Q_OBJECT
public:
    NavigationMenu(AppScope& scope, bool drawerMode, QWidget* parent = nullptr);

    void setCollapsed(bool collapsed);

signals:
    void entryChosen();
    void termsChosen();
    void logoutChosen();

private:
    void refresh();

    const SessionState& m_session;
    NavigationState& m_navigation;
    const PcSettings& m_pcSettings;
    bool m_drawerMode;
    bool m_collapsed = false;
    QList<SideMenuEntry> m_topEntries;
    QList<MenuRow*> m_topRows;
    QList<SideMenuGroup*> m_groups;
    QBoxLayout* m_footer;
    QLabel* m_version;
};

} // namespace larkmend::shell
