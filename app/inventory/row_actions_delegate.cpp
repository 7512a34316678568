/*
 * Paints an edit and a delete link in a list row and turns left clicks on them into signals that
 * carry the row number. Painting, clicks and tooltips all take their rectangles from links(), so
 * what is drawn is also what reacts. links() in turn asks the virtual actionsArea(), so a subclass
 * moves all three by overriding that one method.
 */
#include "inventory/row_actions_delegate.h"

#include "ui/theme.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace larkmend::inventory {

namespace {
// Used for measuring as well as drawing, so the size hint follows the words.
const QString kEdit = QStringLiteral("Edit");
const QString kDelete = QStringLiteral("Delete");
} // namespace

RowActionsDelegate::RowActionsDelegate(QString editTip, QString deleteTip, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_editTip(std::move(editTip))
    , m_deleteTip(std::move(deleteTip))
{
}

QRect RowActionsDelegate::actionsArea(const QRect& cell, const QFont&) const
{
    return cell;
}

// The delete half takes the remainder, so an odd width loses no pixel: 101 splits into 50 and 51.
std::pair<QRect, QRect> RowActionsDelegate::links(const QRect& cell, const QFont& font) const
{
    const QRect area = actionsArea(cell, font);
    const int half = area.width() / 2;
    return {QRect(area.left(), area.top(), half, area.height()),
            QRect(area.left() + half, area.top(), area.width() - half, area.height())};
}

// Beyond the text itself, the 48 is shared by both links and the 16 by top and bottom.
QSize RowActionsDelegate::linksSize(const QFont& font)
{
    const QFontMetrics metrics(font);
    return {metrics.horizontalAdvance(kEdit + kDelete) + 48, metrics.height() + 16};
}

// The painter belongs to the view and goes on to other cells, so the font and pen are restored
// afterwards.
void RowActionsDelegate::paintLinks(QPainter* painter, const QFont& font, const QRect& cell) const
{
    const auto [edit, remove] = links(cell, font);
    painter->save();
    QFont bold = font;
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(ui::Theme::primary);
    painter->drawText(edit, Qt::AlignCenter, kEdit);
    painter->setPen(ui::Theme::error);
    painter->drawText(remove, Qt::AlignCenter, kDelete);
    painter->restore();
}

void RowActionsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    paintLinks(painter, option.font, option.rect);
}

QSize RowActionsDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return linksSize(option.font);
}

// Acts on the release of the left button; other events are left to the view.
bool RowActionsDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                     const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const auto [edit, remove] = links(option.rect, option.font);
    if (edit.contains(mouse->position().toPoint()))
        emit editRequested(index.row());
    else if (remove.contains(mouse->position().toPoint()))
        emit deleteRequested(index.row());
    // A left release counts as handled even when it hits neither link, as can happen where a
    // subclass narrows the area.
    return true;
}

// Other help events, and points outside both links, go to the default handling.
bool RowActionsDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                   const QModelIndex& index)
{
    const auto [edit, remove] = links(option.rect, option.font);
    if (event->type() != QEvent::ToolTip || !(edit.contains(event->pos()) || remove.contains(event->pos())))
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    QToolTip::showText(event->globalPos(), edit.contains(event->pos()) ? m_editTip : m_deleteTip, view);
    return true;
}

} // namespace larkmend::inventory
