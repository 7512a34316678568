#pragma once

#include "data/company_records.h"
#include "data/stock_records.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace larkmend::inventory {

// A product is low on stock at or below its minimum, so a minimum of 0 flags an empty or oversold product.
bool isLowStock(const data::Product& product);

// What the products page narrows its list by.
struct ProductFilter {
    QString search;
    std::optional<qint64> categoryId;
    std::optional<qint64> locationId;
    bool lowStockOnly = false;

    // The search is not trimmed and matches the name or the description, ignoring case.
    bool passes(const data::Product& product) const;
};

QList<data::Product> filterProducts(const QList<data::Product>& products, const ProductFilter& filter);

// The four summary cards, always over every product of the company.
struct InventorySummary {
    qint64 productCount = 0;
    qint64 lowStockCount = 0;
    qint64 categoryCount = 0;
    // Stock times selling price; negative stock lowers it.
    double stockValue = 0.0;
};

InventorySummary summarizeInventory(const QList<data::Product>& products, qsizetype liveCategories);

// The live entry's name, or an empty text when the product has none or it was retired.
template<typename Entry>
QString liveEntryName(const QList<Entry>& live, const std::optional<qint64>& id)
{
    if (id) {
        for (const Entry& entry : live)
            if (entry.id == id)
                return entry.name;
    }
    return {};
}

// The live entry's name, or "-" when the product has none or it was retired.
template<typename Entry>
QString liveName(const QList<Entry>& live, const std::optional<qint64>& id)
{
    const QString name = liveEntryName(live, id);
    return name.isEmpty() ? QStringLiteral("-") : name;
}

// The product form's texts as typed.
struct ProductFormInput {
    QString name;
    QString description;
    QString price;
    QString minQtyAlert;
    QString openingStock;
    QString hsnCode;
    std::optional<qint64> categoryId;
    std::optional<qint64> locationId;
};

// What a valid form saves: the product (without id and company) and its opening stock.
struct ProductFormValues {
    data::Product product;
    qint64 openingStock = 0;
};

// The values of a valid form, or the message that says what is wrong with it.
std::variant<ProductFormValues, QString> readProductForm(const ProductFormInput& input);

} // namespace larkmend::inventory
