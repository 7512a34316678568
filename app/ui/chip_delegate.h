#pragma once

#include <QStyledItemDelegate>

namespace larkmend::ui {

// Paints a table cell's text as a small bold chip: the text in the cell's colour (its ForegroundRole, the brand
// blue when it has none) on a pale fill of that colour, at the chip's own size on the left of the cell. Painted
// rather than a label per row, so a page of rows stays light and the chip scrolls with its row.
class ChipDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace larkmend::ui
