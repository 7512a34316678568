#include "shell/bottom_bar.h"

#include "shell/app_state.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace larkmend::shell {

namespace {

struct Item {
    ui::Glyph glyph;
    const char* label;
    const char* pageKey;
};

constexpr Item kItems[] = {
    {ui::Glyph::Dashboard, "Dashboard", "dashboard"},
    {ui::Glyph::MoveToInbox, "Inward", "inwards"},
    {ui::Glyph::Payments, "Payment", "payments"},
    {ui::Glyph::ReceiptLong, "Billing", "billing"},
};

} // namespace

BottomBar::BottomBar(AppState& state, QWidget* parent)
    : QFrame(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("bottomBar"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#bottomBar { background: %1; border-top: 1px solid %2; }")
                      .arg(ui::cssColor(ui::Theme::card), ui::cssColor(ui::Theme::border)));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(0);
    for (const Item& item : kItems) {
        auto* button = new QToolButton(this);
        button->setText(QLatin1String(item.label));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(24, 24));
        button->setAutoRaise(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        connect(button, &QToolButton::clicked, this,
                [this, pageKey = QLatin1String(item.pageKey)] { m_state.selectPage(pageKey); });
        layout->addWidget(button);
        m_items.append(button);
    }
    connect(&m_state, &AppState::changed, this, &BottomBar::refresh);
    refresh();
}

void BottomBar::refresh()
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const bool current = m_state.pageKey() == QLatin1String(kItems[i].pageKey);
        const QColor color = current ? ui::Theme::primary : ui::Theme::mutedText;
        m_items[i]->setIcon(ui::glyphIcon(kItems[i].glyph, color));
        m_items[i]->setStyleSheet(
            QStringLiteral("QToolButton { color: %1; font-weight: %2; }")
                .arg(ui::cssColor(color), current ? QStringLiteral("bold") : QStringLiteral("normal")));
    }
}

} // namespace larkmend::shell
