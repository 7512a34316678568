#include "shell/sidebar.h"

#include "shell/app_state.h"
#include "shell/brand_logo.h"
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

QToolButton* toggleButton(AppState& state, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("sidebarToggle"));
    button->setIcon(ui::glyphIcon(ui::Glyph::Menu, ui::Theme::text));
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    QObject::connect(button, &QToolButton::clicked, &state, [&state] { state.toggleSidebar(); });
    return button;
}

} // namespace

Sidebar::Sidebar(AppState& state, QWidget* parent)
    : MenuPanel(parent)
    , m_state(state)
    , m_expandedHeader(new QWidget(this))
    , m_collapsedHeader(new QWidget(this))
    , m_menu(new NavigationMenu(state, false, this))
    , m_widthAnimation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("sidebar"));
    auto* expanded = new QHBoxLayout(m_expandedHeader);
    expanded->setContentsMargins(16, 16, 8, 12);
    expanded->addWidget(new BrandLogo(36, BrandName::Dark, m_expandedHeader));
    expanded->addStretch();
    expanded->addWidget(toggleButton(state, m_expandedHeader));

    auto* collapsed = new QVBoxLayout(m_collapsedHeader);
    collapsed->setContentsMargins(0, 16, 0, 8);
    collapsed->addWidget(new BrandLogo(32, BrandName::None, m_collapsedHeader), 0, Qt::AlignHCenter);
    collapsed->addWidget(toggleButton(state, m_collapsedHeader), 0, Qt::AlignHCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_expandedHeader);
    layout->addWidget(m_collapsedHeader);
    layout->addWidget(menuDivider(this));
    layout->addWidget(m_menu, 1);

    m_widthAnimation->setDuration(kResizeMs);
    m_widthAnimation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_widthAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& width) { setFixedWidth(width.toInt()); });
    connect(&m_state, &AppState::sidebarCollapsedChanged, this, &Sidebar::refresh);
    refresh();
}

void Sidebar::refresh()
{
    const bool collapsed = m_state.isSidebarCollapsed();
    if (m_collapsed == collapsed)
        return;
    const int width = collapsed ? kCollapsedWidth : kExpandedWidth;
    if (m_collapsed) {
        m_widthAnimation->stop();
        m_widthAnimation->setStartValue(this->width());
        m_widthAnimation->setEndValue(width);
        m_widthAnimation->start();
    } else {
        setFixedWidth(width);
    }
    m_collapsed = collapsed;
    m_expandedHeader->setVisible(!collapsed);
    m_collapsedHeader->setVisible(collapsed);
    m_menu->setCollapsed(collapsed);
}

} // namespace larkmend::shell
