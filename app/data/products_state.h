#pragma once

#include "data/data_change.h"
#include "data/record_id.h"
#include "data/stock_records.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

namespace larkmend::data {

// Every product of the held company by name, each with its stock, and the product writes. It follows the writes
// of the products (the list read again, each product keeping its stock) and the stock every write moved (a
// bill's, a purchase's, a return's, its own), wherever they were made. Emits changed() after each; the whole
// loads notify through BusinessDataState.
class ProductsState : public QObject {
    Q_OBJECT
public:
    explicit ProductsState(QObject* parent = nullptr);

    // -1 while no company is held.
    void setCompany(qint64 companyId) { m_companyId = companyId; }
    const QList<Product>& allProducts() const { return m_allProducts; }

    // The products and the stock of all of them. A failing stock read leaves every stock at 0 with one console
    // line per product; a failing list reaches the caller. False when the company changed meanwhile.
    QCoro::Task<bool> load(qint64 companyId);
    // An opening stock above 0 is stored as the product's opening-stock purchase. Returns the new product's id.
    QCoro::Task<qint64> addProduct(Product product, qint64 openingStock);
    // An opening stock below 1 retires the product's opening-stock purchase.
    QCoro::Task<void> updateProduct(Product product, qint64 openingStock);
    QCoro::Task<void> deleteProduct(CompanyId companyId, Id<Product> productId);
    QCoro::Task<qint64> getOpeningStock(CompanyId companyId, Id<Product> productId) const;

signals:
    void changed();

private:
    // The product list again, each product keeping the stock held (a new one none until its stock is told).
    QCoro::Task<void> followProducts(DataChange change);
    // The stock of the products a write moved.
    QCoro::Task<void> followStock(DataChange change);

    qint64 m_companyId = -1;
    QList<Product> m_allProducts;
};

} // namespace larkmend::data
