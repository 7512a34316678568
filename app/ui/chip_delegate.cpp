/*
 * Draws a cell in two passes: the style first paints the item without its text, then the text goes
 * on top as a rounded chip. Painting and the size hint both measure with the same reduced bold
 * font, so a column sized from the hint has room for the whole chip. Nothing is kept between
 * calls; all of it comes from the option and the model index.
 */
#include "ui/chip_delegate.h"

#include "ui/theme.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace larkmend::ui {

namespace {

constexpr int kCellMargin = 8;
constexpr int kChipPadding = 8;
// Out of 255, so the fill is about 15 percent opaque and the cell's background shows through.
constexpr int kFillAlpha = 38;

QFont chipFont(const QFont& cellFont)
{
    return boldFont(cellFont, 0.85);
}

QColor chipColor(const QModelIndex& index)
{
    const QVariant color = index.data(Qt::ForegroundRole);
    if (color.canConvert<QColor>() && color.value<QColor>().isValid())
        return color.value<QColor>();
    if (color.canConvert<QBrush>())
        return color.value<QBrush>().color();
    return Theme::primary;
}

// The text's width rounded up, so that a fraction of a pixel does not cut the text short.
int textWidth(const QFont& font, const QString& text)
{
    return static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text))) + 1;
}

// The chip's rectangle for `text`, on the left of the cell and centred on its height.
QRect chipRect(const QRect& cell, const QFont& font, const QString& text)
{
    const int height = QFontMetrics(font).height() + 4;
    // The chip shrinks to keep its margins: in a cell 100 wide, a text 120 wide asks for 136 and
    // gets 84. A cell narrower than 16 would make this negative, hence the floor of zero in the
    // next statement.
    const int width = std::min(textWidth(font, text) + 2 * kChipPadding, cell.width() - 2 * kCellMargin);
    return {cell.left() + kCellMargin, cell.top() + (cell.height() - height) / 2, std::max(width, 0), height};
}

} // namespace

void ChipDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem cell = option;
    // Fills the copy with the index's text, state and colours; the option passed in stays
    // unchanged.
    initStyleOption(&cell, index);
    const QString text = cell.text;
    // The cell's own background (alternate rows, hover) without its text.
    cell.text.clear();
    const QStyle* style = cell.widget ? cell.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
    if (text.isEmpty())
        return;

    const QFont font = chipFont(option.font);
    const QRect chip = chipRect(option.rect, font, text);
    const QColor color = chipColor(index);
    // The painter is shared with the view's other cells, so the pen, brush, font and antialiasing
    // set below must be undone by the restore at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    QColor fill = color;
    fill.setAlpha(kFillAlpha);
    painter->setBrush(fill);
    // A radius of half the height makes the ends full half circles.
    painter->drawRoundedRect(QRectF(chip), chip.height() / 2.0, chip.height() / 2.0);
    painter->setFont(font);
    painter->setPen(color);
    const QRect textArea = chip.adjusted(kChipPadding, 0, -kChipPadding, 0);
    painter->drawText(textArea, Qt::AlignCenter, QFontMetrics(font).elidedText(text, Qt::ElideRight, textArea.width()));
    painter->restore();
}

QSize ChipDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QFont font = chipFont(option.font);
    const QString text = index.data(Qt::DisplayRole).toString();
    // Padding and margin count on both sides, 32 in all. The height is 8 more than the chip's,
    // which leaves 4 pixels above and below it.
    return {textWidth(font, text) + 2 * (kChipPadding + kCellMargin), QFontMetrics(font).height() + 12};
}

} // namespace larkmend::ui
