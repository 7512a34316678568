#pragma once

#include "shell/navigation_menu.h"

#include <optional>

class QVariantAnimation;

namespace larkmend::shell {

class AppScope;
class NavigationState;

// The wide layout's navigation: a header with the brand and the button that collapses or expands the sidebar,
// then the navigation menu. 260 px wide expanded and 78 collapsed, the change animated; the collapsed state
// is remembered on this PC and so survives restarts.
class Sidebar : public MenuPanel {
    Q_OBJECT
public:
    explicit Sidebar(AppScope& scope, QWidget* parent = nullptr);

    NavigationMenu* menu() const { return m_menu; }

private:
    void refresh();

    NavigationState& m_navigation;
    std::optional<bool> m_collapsed;
    QWidget* m_expandedHeader;
    QWidget* m_collapsedHeader;
    NavigationMenu* m_menu;
    QVariantAnimation* m_widthAnimation;
};

} // namespace larkmend::shell
