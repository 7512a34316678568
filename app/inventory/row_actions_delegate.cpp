#include "inventory/row_actions_delegate.h"

#include "ui/theme.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace larkmend::inventory {

namespace {
const QString kEdit = QStringLiteral("Edit");
const QString kDelete = QStringLiteral("Delete");
} // namespace

RowActionsDelegate::RowActionsDelegate(QString editTip, QString deleteTip, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_editTip(std::move(editTip))
    , m_deleteTip(std::move(deleteTip))
{
}

std::pair<QRect, QRect> RowActionsDelegate::links(const QRect& cell)
{
    const int half = cell.width() / 2;
    return {QRect(cell.left(), cell.top(), half, cell.height()),
            QRect(cell.left() + half, cell.top(), cell.width() - half, cell.height())};
}

void RowActionsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    const auto [edit, remove] = links(option.rect);
    painter->save();
    QFont font = option.font;
    font.setBold(true);
    painter->setFont(font);
    painter->setPen(ui::Theme::primary);
    painter->drawText(edit, Qt::AlignCenter, kEdit);
    painter->setPen(ui::Theme::error);
    painter->drawText(remove, Qt::AlignCenter, kDelete);
    painter->restore();
}

QSize RowActionsDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    const QFontMetrics metrics(option.font);
    return {metrics.horizontalAdvance(kEdit + kDelete) + 48, metrics.height() + 16};
}

bool RowActionsDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                     const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const auto [edit, remove] = links(option.rect);
    if (edit.contains(mouse->position().toPoint()))
        emit editRequested(index.row());
    else if (remove.contains(mouse->position().toPoint()))
        emit deleteRequested(index.row());
    return true;
}

bool RowActionsDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                   const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const auto [edit, remove] = links(option.rect);
    QToolTip::showText(event->globalPos(), edit.contains(event->pos()) ? m_editTip : m_deleteTip, view);
    return true;
}

} // namespace larkmend::inventory
