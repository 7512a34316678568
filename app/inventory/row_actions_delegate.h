#pragma once

#include <QStyledItemDelegate>

namespace larkmend::inventory {

// The actions of a list row: an edit and a delete link, painted rather than made of widgets so a list of
// thousands of rows stays light. In a table they fill their own column; a subclass that paints the whole row
// (a card) places them within it.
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

    // The edit and the delete link's rectangles for a row drawn in `cell`.
    std::pair<QRect, QRect> links(const QRect& cell, const QFont& font) const;

signals:
    void editRequested(int row);
    void deleteRequested(int row);

protected:
    // Where the two links stand within the row's rectangle: the whole cell in a table.
    virtual QRect actionsArea(const QRect& cell, const QFont& font) const;
    // The room the two links need side by side.
    static QSize linksSize(const QFont& font);
    void paintLinks(QPainter* painter, const QFont& font, const QRect& cell) const;

private:
    QString m_editTip;
    QString m_deleteTip;
};

} // namespace larkmend::inventory
