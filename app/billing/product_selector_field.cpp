/*
 * Lets the user choose one product from a searchable list and shows the choice in a field. The
 * dialog answers a row number, pickProduct turns it back into a product, and the field keeps just
 * the product's id. The shown text is looked up from that id whenever the id or the offered
 * products change, so the two may be set in either order.
 */
#include "billing/product_selector_field.h"

#include "data/money.h"

#include <QPointer>

namespace larkmend::billing {

namespace {

// Names, details and search texts are filled in step, one entry per product in the given order.
// Row n of the list is therefore product n, which pickProduct relies on; leaving out or sorting
// rows here would make it return the wrong product.
ui::SearchableList productList(const QList<data::Product>& products, std::optional<qint64> selectedId)
{
    ui::SearchableList list{.title = QStringLiteral("Select Product / Part"),
                            .searchHint = QStringLiteral("Search product by name or description..."),
                            .emptyText = QStringLiteral("No products found.")};
    list.items.reserve(products.size());
    list.details.reserve(products.size());
    list.searchTexts.reserve(products.size());
    for (qsizetype row = 0; row < products.size(); ++row) {
        const data::Product& product = products.at(row);
        list.items.append(product.name);
        list.details.append(product.description + QStringLiteral("\nSelling Price: ") +
                            data::shownRupeeText(product.price) + QStringLiteral(" | In Stock: ") +
                            QString::number(product.stock));
        // Apart, so that a search never matches across the name and the description.
        list.searchTexts.append(product.name + QChar(0x1f) + product.description);
        // The test of selectedId keeps a product without an id from matching an empty choice. With
        // repeated ids the first row is marked.
        if (selectedId && product.id == selectedId && list.selectedRow < 0)
            list.selectedRow = int(row);
    }
    return list;
}

} // namespace

QString productFieldText(const data::Product& product)
{
    return product.name + QStringLiteral(" (Price: ") + data::shownRupeeText(product.price) + QLatin1Char(')');
}

ProductSearchDialog::ProductSearchDialog(const QList<data::Product>& products, std::optional<qint64> selectedId,
                                         QWidget* parent)
    : SearchableListDialog(productList(products, selectedId), parent)
{
}

// The products are taken by value, so the coroutine owns its list while the dialog is open and the
// row number still fits when the answer comes.
QCoro::Task<std::optional<data::Product>> pickProduct(QWidget* parent, QList<data::Product> products,
                                                      std::optional<qint64> selectedId)
{
    auto picking = ui::pickRowFromList(new ProductSearchDialog(products, selectedId, parent));
    const std::optional<int> row = co_await picking;
    if (!row || *row < 0 || *row >= products.size())
        co_return std::nullopt;
    co_return products.at(*row);
}

ProductSelectorField::ProductSelectorField(QWidget* parent)
    : PickerField(QStringLiteral("Select Product / Part"), parent)
{
    connect(this, &PickerField::pickRequested, this, [this] { chooseProduct(); });
}

// The chosen id is kept even if the new list lacks it: the box goes empty, and fills again once a
// later list holds that product.
void ProductSelectorField::setProducts(QList<data::Product> products)
{
    m_products = std::move(products);
    showProduct();
}

// Does not emit productChosen, so an owner can set or clear the choice from its own handler
// without starting a loop.
void ProductSelectorField::setProductId(std::optional<qint64> productId)
{
    m_productId = productId;
    showProduct();
}

std::optional<data::Product> ProductSelectorField::product() const
{
    if (m_productId)
        for (const data::Product& product : m_products)
            if (product.id == m_productId)
                return product;
    return std::nullopt;
}

void ProductSelectorField::showProduct()
{
    const std::optional<data::Product> chosen = product();
    setValue(chosen ? productFieldText(*chosen) : QString());
}

QCoro::Task<void> ProductSelectorField::chooseProduct()
{
    // The field can be destroyed while the dialog is open; the pointer then turns null and nothing
    // of the field is touched.
    QPointer<ProductSelectorField> self(this);
    auto picking = pickProduct(this, m_products, m_productId);
    const std::optional<data::Product> picked = co_await picking;
    // A product not stored yet has no id to keep.
    if (!self || !picked || !picked->id)
        co_return;
    // The id is set before the signal goes out, so a handler that asks product() already gets the
    // new choice.
    setProductId(picked->id);
    emit productChosen(*picked->id);
}

} // namespace larkmend::billing
