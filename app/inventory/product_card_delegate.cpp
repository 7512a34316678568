#include "inventory/product_card_delegate.h"

#include "ui/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace larkmend::inventory {

namespace {

// The gap under each card, the card's inner padding and the space between its lines.
constexpr int kGap = 10;
constexpr int kPadding = 14;
constexpr int kLineSpacing = 6;
constexpr int kBadgePadding = 8;

QFont boldFont(const QFont& font)
{
    QFont bold = font;
    bold.setBold(true);
    return bold;
}

// The card's own rectangle within the list row, which also holds the gap under it.
QRect cardRect(const QRect& row)
{
    return row.adjusted(0, 0, -1, -kGap);
}

} // namespace

QStringList ProductCard::texts() const
{
    QStringList lines{name};
    if (!description.isEmpty())
        lines << description;
    lines << price;
    if (!location.isEmpty())
        lines << location;
    lines << stock;
    return lines;
}

ProductCardDelegate::ProductCardDelegate(CardOf cardOf, QObject* parent)
    : RowActionsDelegate(QStringLiteral("Edit Product"), QStringLiteral("Delete Product"), parent)
    , m_cardOf(std::move(cardOf))
{
}

QRect ProductCardDelegate::actionsArea(const QRect& cell, const QFont& font) const
{
    // Beside the name, in the card's top right corner; as tall as a table row's links so they are easy to hit.
    const QRect card = cardRect(cell);
    const QSize size = linksSize(font);
    const int nameHeight = QFontMetrics(boldFont(font)).height();
    return {card.right() - kPadding / 2 - size.width(), card.top() + kPadding + (nameHeight - size.height()) / 2,
            size.width(), size.height()};
}

QSize ProductCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ProductCard card = m_cardOf(index.row());
    const int line = QFontMetrics(option.font).height();
    const int name = QFontMetrics(boldFont(option.font)).height();
    int height = kPadding + name + kLineSpacing;
    if (!card.description.isEmpty())
        height += line + kLineSpacing;
    // The price with the stock badge beside it, then the location.
    height += line + 2 * (kBadgePadding / 2);
    if (!card.location.isEmpty())
        height += kLineSpacing + line;
    // The width follows the list's; a card never asks for more.
    return {0, height + kPadding + kGap};
}

void ProductCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ProductCard card = m_cardOf(index.row());
    const QRect frame = cardRect(option.rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(ui::Theme::border);
    painter->setBrush(ui::Theme::card);
    painter->drawRoundedRect(QRectF(frame).adjusted(0.5, 0.5, -0.5, -0.5), ui::Theme::cornerRadius,
                             ui::Theme::cornerRadius);

    const QFont bold = boldFont(option.font);
    const QFontMetrics boldMetrics(bold);
    const QFontMetrics metrics(option.font);
    const int left = frame.left() + kPadding;
    const int width = frame.width() - 2 * kPadding;
    int top = frame.top() + kPadding;

    // The name, cut short of the links beside it.
    const QRect actions = actionsArea(option.rect, option.font);
    const int nameWidth = actions.left() - 8 - left;
    painter->setFont(bold);
    painter->setPen(ui::Theme::text);
    painter->drawText(QRect(left, top, nameWidth, boldMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      boldMetrics.elidedText(card.name, Qt::ElideRight, nameWidth));
    top += boldMetrics.height() + kLineSpacing;
    painter->setFont(option.font);
    if (!card.description.isEmpty()) {
        painter->setPen(ui::Theme::mutedText);
        painter->drawText(QRect(left, top, width, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(card.description, Qt::ElideRight, width));
        top += metrics.height() + kLineSpacing;
    }

    // The price on the left, the stock badge on the right of the same line.
    const int badgeHeight = metrics.height() + kBadgePadding;
    const int badgeWidth = boldMetrics.horizontalAdvance(card.stock) + 2 * kBadgePadding;
    const QRect badge(frame.right() - kPadding - badgeWidth, top, badgeWidth, badgeHeight);
    painter->setPen(ui::Theme::text);
    const int priceWidth = badge.left() - 8 - left;
    painter->drawText(QRect(left, top, priceWidth, badgeHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      metrics.elidedText(card.price, Qt::ElideRight, priceWidth));
    QColor fill = card.stockTone;
    fill.setAlpha(30);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->drawRoundedRect(badge, badgeHeight / 2.0, badgeHeight / 2.0);
    painter->setFont(bold);
    painter->setPen(card.stockTone);
    painter->drawText(badge, Qt::AlignCenter, card.stock);
    top += badgeHeight;

    if (!card.location.isEmpty()) {
        top += kLineSpacing;
        painter->setFont(option.font);
        painter->setPen(ui::Theme::mutedText);
        painter->drawText(QRect(left, top, width, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          metrics.elidedText(card.location, Qt::ElideRight, width));
    }
    painter->restore();

    paintLinks(painter, option.font, option.rect);
}

} // namespace larkmend::inventory
