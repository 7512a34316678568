/*
 * Lays out two alternative headers above one shared navigation menu and switches between them as
 * the sidebar collapses or expands. A toggle button only changes NavigationState; its signal calls
 * refresh(), which sets the width, the visible header and the menu's form together.
 */
#include "shell/sidebar.h"

#include "shell/app_scope.h"
#include "shell/brand_logo.h"
#include "shell/navigation_state.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace larkmend::shell {

namespace {

constexpr int kExpandedWidth = 260;
constexpr int kCollapsedWidth = 78;
constexpr int kResizeMs = 200;

// Called once for each header, since a widget can have only one parent.
QToolButton* toggleButton(NavigationState& navigation, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("sidebarToggle"));
    button->setIcon(ui::glyphIcon(ui::Glyph::Menu, ui::Theme::text));
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    QObject::connect(button, &QToolButton::clicked, &navigation, [&navigation] { navigation.toggleSidebar(); });
    return button;
}

} // namespace

Sidebar::Sidebar(AppScope& scope, QWidget* parent)
    : MenuPanel(parent)
    , m_navigation(scope.navigation())
    , m_expandedHeader(new QWidget(this))
    , m_collapsedHeader(new QWidget(this))
    , m_menu(new NavigationMenu(scope, false, this))
    , m_widthAnimation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("sidebar"));
    auto* expanded = new QHBoxLayout(m_expandedHeader);
    expanded->setContentsMargins(16, 16, 8, 12);
    expanded->addWidget(new BrandLogo(36, BrandName::Dark, m_expandedHeader));
    expanded->addStretch();
    expanded->addWidget(toggleButton(m_navigation, m_expandedHeader));

    auto* collapsed = new QVBoxLayout(m_collapsedHeader);
    collapsed->setContentsMargins(0, 16, 0, 8);
    collapsed->addWidget(new BrandLogo(32, BrandName::None, m_collapsedHeader), 0, Qt::AlignHCenter);
    collapsed->addWidget(toggleButton(m_navigation, m_collapsedHeader), 0, Qt::AlignHCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_expandedHeader);
    layout->addWidget(m_collapsedHeader);
    layout->addWidget(menuDivider(this));
    layout->addWidget(m_menu, 1);

    m_widthAnimation->setDuration(kResizeMs);
    m_widthAnimation->setEasingCurve(QEasingCurve::InOutCubic);
    // A fixed width sets the minimum and maximum at once, so the surrounding layout has to follow
    // each step of the animation.
    connect(m_widthAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& width) { setFixedWidth(width.toInt()); });
    connect(&m_navigation, &NavigationState::sidebarCollapsedChanged, this, &Sidebar::refresh);
    // Last, because it uses both headers, the menu and the animation; it also gives the menu the
    // collapsed state held by navigation.
    refresh();
}

void Sidebar::refresh()
{
    const bool collapsed = m_navigation.isSidebarCollapsed();
    // m_collapsed is empty until the first call, and an empty optional differs from both true and
    // false, so that call always goes through.
    if (m_collapsed == collapsed)
        return;
    const int width = collapsed ? kCollapsedWidth : kExpandedWidth;
    // Tests whether a state was applied before, not whether it was collapsed: the first width is
    // set without animation.
    if (m_collapsed) {
        m_widthAnimation->stop();
        // Starts from the width of the moment, so a toggle during the animation turns back
        // smoothly: at 150 px on the way to 78, it grows from 150 to 260.
        m_widthAnimation->setStartValue(this->width());
        m_widthAnimation->setEndValue(width);
        m_widthAnimation->start();
    } else {
        setFixedWidth(width);
    }
    m_collapsed = collapsed;
    // The headers and the menu change at the start of the animation, not when the final width is
    // reached.
    m_expandedHeader->setVisible(!collapsed);
    m_collapsedHeader->setVisible(collapsed);
    m_menu->setCollapsed(collapsed);
}

} // namespace larkmend::shell
