#pragma once

#include "inventory/row_actions_delegate.h"

#include <QColor>
#include <QStringList>

#include <functional>

namespace larkmend::inventory {

// What a product's card says, line by line.
struct ProductCard {
    QString name;
    // Empty when the product has none; the card then leaves the line out.
    QString description;
    QString price;
    // Empty when the product has no live location.
    QString location;
    QString stock;
    // The stock badge's tint, as the table's stock column is tinted.
    QColor stockTone;

    QStringList texts() const;
};

// A product of the narrow products list as a card painted in one row of a list view: the name in bold with the
// edit and delete links beside it, the description, the price, the location and the stock badge. Painted
// rather than built of widgets, as the list holds every product of the company.
class ProductCardDelegate : public RowActionsDelegate {
    Q_OBJECT
public:
    using CardOf = std::function<ProductCard(int row)>;

    explicit ProductCardDelegate(CardOf cardOf, QObject* parent = nullptr);

    ProductCard card(int row) const { return m_cardOf(row); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    QRect actionsArea(const QRect& cell, const QFont& font) const override;

private:
    CardOf m_cardOf;
};

} // namespace larkmend::inventory
