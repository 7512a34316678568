#pragma once

#include "data/stock_records.h"
#include "ui/picker_field.h"
#include "ui/searchable_list_dialog.h"

#include <QCoroTask>
#include <QList>

#include <optional>

namespace larkmend::billing {

// "Mouse (Price: ₹250.00)": how the field shows the chosen product.
QString productFieldText(const data::Product& product);

// The company's products to choose one from, each with its description, selling price and stock; the search
// looks in the name and the description, letter case ignored. The product with `selectedId` is marked. A
// product out of stock is listed and can be chosen: the stock is checked when its line is added.
class ProductSearchDialog : public ui::SearchableListDialog {
    Q_OBJECT
public:
    ProductSearchDialog(const QList<data::Product>& products, std::optional<qint64> selectedId,
                        QWidget* parent = nullptr);
};

// Shows the product search and answers the chosen product, or none when the dialog was closed without a choice.
QCoro::Task<std::optional<data::Product>> pickProduct(QWidget* parent, QList<data::Product> products,
                                                      std::optional<qint64> selectedId);

// The product of a bill or quotation line: a box that shows the chosen product with its price, empty while none
// of the offered products has the chosen id. A click opens the product search; a choice sets the chosen id and
// says so (productChosen). The owner keeps the choice and may set it back (to none after a line was added).
// Offer every product of the company (BusinessDataState's, with their stock), never one page of a list. The
// form's validator sees the shown text: empty while nothing is chosen.
class ProductSelectorField : public ui::PickerField {
    Q_OBJECT
public:
    explicit ProductSelectorField(QWidget* parent = nullptr);

    void setProducts(QList<data::Product> products);
    const QList<data::Product>& products() const { return m_products; }

    std::optional<qint64> productId() const { return m_productId; }
    // The offered product with the chosen id, none while there is no such product.
    std::optional<data::Product> product() const;
    void setProductId(std::optional<qint64> productId);

signals:
    void productChosen(qint64 productId);

private:
    QCoro::Task<void> chooseProduct();
    void showProduct();

    QList<data::Product> m_products;
    std::optional<qint64> m_productId;
};

} // namespace larkmend::billing
