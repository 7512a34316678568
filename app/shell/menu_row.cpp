/*
 * Draws one clickable menu row: an icon, a text and perhaps a trailing icon, or in compact form
 * the icon alone. setLook() stores the look, and sizeHint() and paintEvent() both work from it and
 * from the same constants, so a change of spacing in one has to be made in the other.
 */
#include "shell/menu_row.h"

#include "ui/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace larkmend::shell {

namespace {

// Rows of a desktop's density: the menu with its longest group unfolded fits a window of the default height.
constexpr int kHeight = 40;
constexpr int kNestedHeight = 36;
constexpr int kNestedIndent = 16;
constexpr int kIconSize = 22;
// The tinted background's margin inside the row, and the room between its edge, the icons and the text.
constexpr int kInset = 4;
constexpr int kGap = 10;
constexpr int kCompactWidth = 48;

} // namespace

MenuRow::MenuRow(const QString& text, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MenuRow::setLook(const Look& look)
{
    m_look = look;
    setToolTip(look.compact ? text() : QString());
    // The look can change width and height, and the vertical policy is Fixed, so the layout has to
    // ask sizeHint() again.
    updateGeometry();
    update();
}

QFont MenuRow::textFont() const
{
    // Measuring and painting share this font, since bold text is usually wider.
    QFont rowFont = font();
    rowFont.setBold(m_look.bold);
    return rowFont;
}

int MenuRow::indent() const
{
    return m_look.nested ? kNestedIndent : 0;
}

QSize MenuRow::sizeHint() const
{
    if (m_look.compact)
        return {kCompactWidth, kHeight};
    const int trailing = m_look.trailingGlyph ? kIconSize + kGap : 0;
    const int text = QFontMetrics(textFont()).horizontalAdvance(this->text());
    // For an unindented row without a trailing icon this is 8 + 10 + 22 + 10 + text + 10, so 60 px
    // plus the text; paintEvent() then starts the text at 46 px and has its exact width left.
    return {indent() + 2 * kInset + kGap + kIconSize + kGap + text + trailing + kGap,
            m_look.nested ? kNestedHeight : kHeight};
}

void MenuRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(kInset + indent(), 2, -kInset, -2);
    if (m_look.tinted || m_hovered) {
        QColor tint = ui::Theme::primary;
        // A tinted row keeps its stronger tint under the mouse; hovering alone gives the fainter
        // one.
        tint.setAlpha(m_look.tinted ? 28 : 12);
        QPainterPath shape;
        shape.addRoundedRect(area, ui::Theme::cornerRadius, ui::Theme::cornerRadius);
        painter.fillPath(shape, tint);
    }
    const QSizeF iconSize(kIconSize, kIconSize);
    if (m_look.compact) {
        ui::drawGlyph(painter, QRectF(area.center() - QPointF(kIconSize, kIconSize) / 2, iconSize), m_look.glyph,
                      m_look.color);
        return;
    }
    const qreal iconTop = area.center().y() - kIconSize / 2.0;
    const QRectF icon(QPointF(area.left() + kGap, iconTop), iconSize);
    ui::drawGlyph(painter, icon, m_look.glyph, m_look.color);
    QRectF textArea(QPointF(icon.right() + kGap, area.top()), QPointF(area.right() - kGap, area.bottom()));
    if (m_look.trailingGlyph) {
        const QRectF trailing(QPointF(area.right() - kGap - kIconSize, iconTop), iconSize);
        ui::drawGlyph(painter, trailing, *m_look.trailingGlyph, m_look.color);
        textArea.setRight(trailing.left() - kGap);
    }
    painter.setFont(textFont());
    painter.setPen(m_look.color);
    // The text ends in an ellipsis when the row is narrower than sizeHint() asked for.
    const QString shown = QFontMetrics(textFont()).elidedText(text(), Qt::ElideRight, int(textArea.width()));
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, shown);
}

void MenuRow::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void MenuRow::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace larkmend::shell
