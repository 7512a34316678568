/*
 * Holds one company's products with a stock figure on each, merging two separate reads: the
 * product list and the stock by product id. A full load reads both, a product change re-reads only
 * the list and carries the held stock over, and a stock change re-reads only the figures of the
 * products it names. Each of these checks after its reads that the holder still exists and still
 * has the same company, and otherwise discards the result. The writes go straight to
 * BusinessRepository and leave the held list untouched.
 */
#include "data/products_state.h"

#include "data/business_repository.h"
#include "platform/app_error.h"
#include "platform/console.h"

#include <QHash>
#include <QPointer>

#include <exception>

namespace larkmend::data {

ProductsState::ProductsState(QObject* parent)
    : QObject(parent)
{
    DataChanges::instance().follow(this, ChangedTable::Products,
                                   [this](DataChange change) { return followProducts(std::move(change)); });
    DataChanges::instance().follow(this, ChangedTable::Stock,
                                   [this](DataChange change) { return followStock(std::move(change)); });
}

// The list is read outside the try block, so its failure leaves the held products as they were and
// reaches the caller. The new list is stored only after the stock step, so nobody sees it half
// filled.
QCoro::Task<bool> ProductsState::load(qint64 companyId)
{
    QPointer<ProductsState> self(this);
    const BusinessRepository repository;
    auto listing = repository.listProducts(companyId);
    QList<Product> products = co_await listing;
    if (!self || m_companyId != companyId)
        co_return false;
    try {
        auto computing = repository.getAllProductStock(companyId);
        const QHash<qint64, qint64> stock = co_await computing;
        // A product missing from the stock result gets 0, the default of QHash::value.
        for (Product& product : products)
            product.stock = stock.value(product.id.value_or(-1));
    } catch (...) {
        const QString error = platform::describeError(std::current_exception());
        for (const Product& product : products)
            platform::consoleLine(QStringLiteral("Error fetching product stock for ") +
                                  QString::number(product.id.value_or(-1)) + QStringLiteral(": ") + error);
    }
    // Checked a second time because the company can also change during the stock read.
    if (!self || m_companyId != companyId)
        co_return false;
    m_allProducts = std::move(products);
    co_return true;
}

QCoro::Task<void> ProductsState::followStock(DataChange change)
{
    if (m_companyId == -1 || m_companyId != change.companyId)
        co_return;
    QPointer<ProductsState> self(this);
    QList<Id<Product>> products;
    for (const qint64 productId : std::as_const(change.ids))
        products << Id<Product>(productId);
    const BusinessRepository repository;
    auto computing = repository.getStockOfProducts(change.companyId, products);
    const QHash<qint64, qint64> stock = co_await computing;
    if (!self || m_companyId != change.companyId)
        co_return;
    // Only products found in the result are touched. With product 5 at 12 and product 9 at 4, a
    // result of {5: 10} sets product 5 to 10 and leaves product 9 at 4, where a plain value()
    // lookup would have set it to 0.
    for (Product& product : m_allProducts) {
        if (const auto moved = stock.constFind(product.id.value_or(-1)); moved != stock.cend())
            product.stock = *moved;
    }
    emit changed();
}

QCoro::Task<void> ProductsState::followProducts(DataChange change)
{
    if (m_companyId == -1 || m_companyId != change.companyId)
        co_return;
    QPointer<ProductsState> self(this);
    const BusinessRepository repository;
    auto listing = repository.listProducts(change.companyId);
    QList<Product> products = co_await listing;
    if (!self || m_companyId != change.companyId)
        co_return;
    // Collected after the await, so stock that followStock stored while the list was being read is
    // carried over too.
    QHash<qint64, qint64> held;
    for (const Product& product : std::as_const(m_allProducts))
        held.insert(product.id.value_or(-1), product.stock);
    // With held stock {1: 8, 2: 3} and a new list of products 1 and 3, product 1 keeps 8, product
    // 3 starts at 0 and product 2 drops out.
    for (Product& product : products)
        product.stock = held.value(product.id.value_or(-1));
    m_allProducts = std::move(products);
    emit changed();
}

// The repository tells each write, and this holder follows it with the others.
QCoro::Task<qint64> ProductsState::addProduct(Product product, qint64 openingStock)
{
    const BusinessRepository repository;
    auto inserting = repository.insertProductWithOpeningStock(std::move(product), openingStock);
    co_return co_await inserting;
}

QCoro::Task<void> ProductsState::updateProduct(Product product, qint64 openingStock)
{
    // Company and id are copied first, because the product is moved into the update and both are
    // needed again for the opening stock.
    const CompanyId companyId = product.companyId;
    const std::optional<qint64> productId = product.id;
    const BusinessRepository repository;
    // A product without id fails here, before its id is used.
    auto updating = repository.updateProductRecord(std::move(product));
    co_await updating;
    auto stocking = repository.setOpeningStock(companyId, Id<Product>(*productId), openingStock);
    co_await stocking;
}

QCoro::Task<void> ProductsState::deleteProduct(CompanyId companyId, Id<Product> productId)
{
    const BusinessRepository repository;
    auto deleting = repository.hardDeleteProduct(companyId, productId);
    co_await deleting;
}

QCoro::Task<qint64> ProductsState::getOpeningStock(CompanyId companyId, Id<Product> productId) const
{
    const BusinessRepository repository;
    auto reading = repository.getOpeningStock(companyId, productId);
    co_return co_await reading;
}

} // namespace larkmend::data
