#pragma once

#include <QPointer>
#include <QWidget>

namespace larkmend::shell {

class AppScope;
class MenuPanel;
class NavigationMenu;

// The narrow layout's navigation: a panel over the page from the left, under a header with the brand and the
// current company, and a dimmed backdrop that closes it when clicked. It covers its parent while open; its
// content is built anew each time it opens. Choosing a page, "Terms" or "Logout" closes it.
class NavigationDrawer : public QWidget {
    Q_OBJECT
public:
    NavigationDrawer(AppScope& scope, QWidget* parent);

    void openDrawer();
    void closeDrawer();
    bool isOpen() const { return !m_panel.isNull(); }
    // The open drawer's menu; null while the drawer is closed.
    NavigationMenu* menu() const { return m_menu; }

signals:
    void termsChosen();
    void logoutChosen();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void placePanel();

    AppScope& m_scope;
    QPointer<MenuPanel> m_panel;
    QPointer<NavigationMenu> m_menu;
};

} // namespace larkmend::shell
