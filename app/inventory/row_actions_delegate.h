#pragma once

#include <QStyledItemDelegate>

namespace larkmend::inventory {

// The actions column of a list table: an edit and a delete link in each row, painted rather than made of
// widgets so a table of thousands of rows stays light.
class RowActionsDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    RowActionsDelegate(QString editTip, QString deleteTip, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

signals:
    void editRequested(int row);
    void deleteRequested(int row);

private:
    // The two links' rectangles within the cell.
    static std::pair<QRect, QRect> links(const QRect& cell);

    QString m_editTip;
    QString m_deleteTip;
};

} // namespace larkmend::inventory
