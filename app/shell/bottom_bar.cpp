/*
 * Builds a button for each registered page that has a tab title and keeps the buttons' look in
 * step with the navigation. A click only asks the navigation to select a page; the highlight moves
 * when pageChanged comes back and refresh() compares the keys. The bar therefore keeps no
 * selection of its own.
 */
#include "shell/bottom_bar.h"

#include "shell/navigation_state.h"
#include "shell/page_registry.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace larkmend::shell {

BottomBar::BottomBar(NavigationState& navigation, QWidget* parent)
    : QFrame(parent)
    , m_navigation(navigation)
{
    setObjectName(QStringLiteral("bottomBar"));
    setAttribute(Qt::WA_StyledBackground);
    // The id selector needs the object name set above; it keeps the border off the buttons inside
    // the bar.
    setStyleSheet(QStringLiteral("#bottomBar { background: %1; border-top: 1px solid %2; }")
                      .arg(ui::cssColor(ui::Theme::card), ui::cssColor(ui::Theme::border)));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(0);
    for (const PageInfo& info : pageRegistry()) {
        if (info.tabTitle.isEmpty())
            continue;
        auto* button = new QToolButton(this);
        button->setText(info.tabTitle);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(24, 24));
        button->setAutoRaise(true);
        // Reached with the Tab key; a click leaves no focus frame on the tab.
        button->setFocusPolicy(Qt::TabFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        const QString pageKey = info.key;
        connect(button, &QToolButton::clicked, this, [this, pageKey] { m_navigation.selectPage(pageKey); });
        layout->addWidget(button);
        // Only the entry's address is kept, so the registry's entries must stay in place while the
        // bar lives.
        m_items.append({&info, button});
    }
    connect(&m_navigation, &NavigationState::pageChanged, this, &BottomBar::refresh);
    // The signal reports later changes only, so the first look is drawn here.
    refresh();
}

void BottomBar::refresh()
{
    for (const Item& item : std::as_const(m_items)) {
        const bool current = m_navigation.pageKey() == item.page->key;
        const QColor color = current ? ui::Theme::primary : ui::Theme::mutedText;
        item.button->setIcon(ui::glyphIcon(current ? item.page->selectedIcon : item.page->icon, color));
        item.button->setStyleSheet(
            QStringLiteral("QToolButton { color: %1; font-weight: %2; }")
                .arg(ui::cssColor(color), current ? QStringLiteral("bold") : QStringLiteral("normal")));
    }
}

} // namespace larkmend::shell
