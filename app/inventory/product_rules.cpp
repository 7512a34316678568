/*
 * Decides which products are low or pass the filter, adds up the summary figures and checks the
 * product form. The functions work only on their arguments and keep no state, so the page can call
 * them again after each reload or filter change.
 */
#include "inventory/product_rules.h"

#include "data/money.h"

#include <cmath>

namespace larkmend::inventory {

namespace {

// An integer as the form accepts it: a leading sign allowed; empty reads as 0.
std::optional<qint64> wholeNumber(const QString& text)
{
    // A blank gives a present 0, not an empty optional, so callers can take an empty optional to
    // mean unreadable text.
    return text.trimmed().isEmpty() ? 0 : data::readWholeNumber(text);
}

} // namespace

bool isLowStock(const data::Product& product)
{
    // With a minimum of 5, a stock of 5 is low and 6 is not.
    return product.stock <= product.minQtyAlert;
}

bool ProductFilter::passes(const data::Product& product) const
{
    if (!search.isEmpty() && !product.name.contains(search, Qt::CaseInsensitive) &&
        !product.description.contains(search, Qt::CaseInsensitive))
        return false;
    // Both sides are optionals, so a product without a category never equals a chosen one and is
    // left out.
    if (categoryId && product.categoryId != categoryId)
        return false;
    if (locationId && product.locationId != locationId)
        return false;
    return !lowStockOnly || isLowStock(product);
}

QList<data::Product> filterProducts(const QList<data::Product>& products, const ProductFilter& filter)
{
    QList<data::Product> shown;
    for (const data::Product& product : products)
        if (filter.passes(product))
            shown.append(product);
    return shown;
}

InventorySummary summarizeInventory(const QList<data::Product>& products, qsizetype liveCategories)
{
    InventorySummary summary;
    summary.productCount = products.size();
    summary.categoryCount = liveCategories;
    for (const data::Product& product : products) {
        if (isLowStock(product))
            ++summary.lowStockCount;
        // Multiplied as doubles: 3 pieces at 100 and -2 at 50 give 300 - 100 = 200.
        summary.stockValue += double(product.stock) * product.price;
    }
    return summary;
}

std::variant<ProductFormValues, QString> readProductForm(const ProductFormInput& input)
{
    // Checks run in order and the first problem is returned, so the user sees one message at a
    // time.
    if (input.name.isEmpty() || input.price.isEmpty() || input.hsnCode.trimmed().isEmpty())
        return QStringLiteral("Product Name, Price, and HSN Code are required");
    const std::optional<qint64> minimum = wholeNumber(input.minQtyAlert);
    if (!minimum)
        return QStringLiteral("Please enter a valid number for Minimum Qty Alert");
    const std::optional<qint64> opening = wholeNumber(input.openingStock);
    if (!opening)
        return QStringLiteral("Please enter a valid number for Opening Stock");
    ProductFormValues values;
    values.product.name = input.name;
    values.product.description = input.description;
    values.product.price = data::readAmount(input.price);
    values.product.hsnCode = input.hsnCode.trimmed();
    values.product.minQtyAlert = *minimum;
    values.product.categoryId = input.categoryId;
    values.product.locationId = input.locationId;
    values.openingStock = *opening;
    return values;
}

} // namespace larkmend::inventory
