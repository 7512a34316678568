#include "data/returns_state.h"

#include "data/held_list.h"
#include "data/products_state.h"
#include "data/returns_repository.h"

#include <QPointer>

namespace larkmend::data {

template<typename Return, typename Item>
struct ReturnsState::Operations {
    QCoro::Task<qint64> (ReturnsRepository::*insert)(Return, QList<Item>) const;
    QCoro::Task<qint64> (ReturnsRepository::*update)(Id<Return>, Return, QList<Item>) const;
    QCoro::Task<void> (ReturnsRepository::*remove)(CompanyId, Id<Return>) const;
    QCoro::Task<std::optional<Return>> (ReturnsRepository::*get)(CompanyId, Id<Return>) const;
    QCoro::Task<QList<Item>> (ReturnsRepository::*items)(CompanyId, Id<Return>) const;
};

namespace {

template<typename Item>
QSet<qint64> productsOf(const QList<Item>& items)
{
    QSet<qint64> products;
    for (const Item& item : items)
        products.insert(item.productId);
    return products;
}

} // namespace

ReturnsState::ReturnsState(ProductsState& products, QObject* parent)
    : QObject(parent)
    , m_products(products)
{
    m_sales.page = PagedListState<SalesReturn>::over<ReturnsRepository>(
        &ReturnsRepository::countSalesReturns, &ReturnsRepository::listSalesReturnsPage,
        QStringLiteral("Error fetching paginated sales returns: "), this);
    m_purchases.page = PagedListState<PurchaseReturn>::over<ReturnsRepository>(
        &ReturnsRepository::countPurchaseReturns, &ReturnsRepository::listPurchaseReturnsPage,
        QStringLiteral("Error fetching paginated purchase returns: "), this);
    connect(m_sales.page, &PagedListBase::changed, this, &ReturnsState::changed);
    connect(m_purchases.page, &PagedListBase::changed, this, &ReturnsState::changed);
}

ReturnsState::Operations<SalesReturn, SalesReturnItem> ReturnsState::salesOperations()
{
    return {&ReturnsRepository::insertSalesReturn, &ReturnsRepository::updateSalesReturn,
            &ReturnsRepository::removeSalesReturn, &ReturnsRepository::getSalesReturn,
            &ReturnsRepository::listSalesReturnItems};
}

ReturnsState::Operations<PurchaseReturn, PurchaseReturnItem> ReturnsState::purchaseOperations()
{
    return {&ReturnsRepository::insertPurchaseReturn, &ReturnsRepository::updatePurchaseReturn,
            &ReturnsRepository::removePurchaseReturn, &ReturnsRepository::getPurchaseReturn,
            &ReturnsRepository::listPurchaseReturnItems};
}

QCoro::Task<bool> ReturnsState::load(qint64 companyId)
{
    QPointer<ReturnsState> self(this);
    const ReturnsRepository repository;
    auto sales = repository.listSalesReturns(companyId);
    QList<SalesReturn> salesReturns = co_await sales;
    if (!self || m_companyId != companyId)
        co_return false;
    m_sales.all = std::move(salesReturns);
    auto purchases = repository.listPurchaseReturns(companyId);
    QList<PurchaseReturn> purchaseReturns = co_await purchases;
    if (!self || m_companyId != companyId)
        co_return false;
    m_purchases.all = std::move(purchaseReturns);
    co_return true;
}

template<typename Return, typename Item>
QCoro::Task<void> ReturnsState::refreshAfterWrite(Held<Return> ReturnsState::*held, Operations<Return, Item> operations,
                                                  CompanyId companyId, qint64 returnId, QSet<qint64> productIds,
                                                  bool deleted)
{
    QPointer<ReturnsState> self(this);
    const ReturnsRepository repository;
    auto reading = (repository.*operations.get)(companyId, Id<Return>(returnId));
    const std::optional<Return> stored = co_await reading;
    if (!self || m_companyId != companyId.value())
        co_return;
    replaceRow((this->*held).all, returnId, stored, NewestFirst<&Return::returnDate>());
    auto refreshing = refreshPageAndStock(QPointer<PagedListState<Return>>((this->*held).page), &m_products, companyId,
                                          productIds, deleted);
    if (co_await refreshing && self)
        emit changed();
}

// An add (no rewritten id) inserts; an edit rewrites the return in place and gives back what its old lines held.
template<typename Return, typename Item>
QCoro::Task<qint64> ReturnsState::writeReturn(Held<Return> ReturnsState::*held, Operations<Return, Item> operations,
                                              std::optional<qint64> rewrittenId, Return header, QList<Item> items)
{
    QPointer<ReturnsState> self(this);
    const CompanyId companyId = header.companyId;
    const ReturnsRepository repository;
    QSet<qint64> moved = productsOf(items);
    qint64 returnId = 0;
    if (rewrittenId) {
        auto reading = (repository.*operations.items)(companyId, Id<Return>(*rewrittenId));
        const QList<Item> before = co_await reading;
        moved.unite(productsOf(before));
        auto updating = (repository.*operations.update)(Id<Return>(*rewrittenId), std::move(header), std::move(items));
        returnId = co_await updating;
    } else {
        auto inserting = (repository.*operations.insert)(std::move(header), std::move(items));
        returnId = co_await inserting;
    }
    if (self) {
        auto refreshing = refreshAfterCommit(refreshAfterWrite(held, operations, companyId, returnId, moved, false),
                                             QStringLiteral("writing the return"));
        co_await refreshing;
    }
    co_return returnId;
}

template<typename Return, typename Item>
QCoro::Task<void> ReturnsState::removeReturn(Held<Return> ReturnsState::*held, Operations<Return, Item> operations,
                                             CompanyId companyId, qint64 returnId)
{
    QPointer<ReturnsState> self(this);
    const ReturnsRepository repository;
    // The lines go with the return, so what they held is read first.
    auto reading = (repository.*operations.items)(companyId, Id<Return>(returnId));
    const QList<Item> items = co_await reading;
    auto removing = (repository.*operations.remove)(companyId, Id<Return>(returnId));
    co_await removing;
    if (self) {
        auto refreshing =
            refreshAfterCommit(refreshAfterWrite(held, operations, companyId, returnId, productsOf(items), true),
                               QStringLiteral("writing the return"));
        co_await refreshing;
    }
}

QCoro::Task<qint64> ReturnsState::addSalesReturn(SalesReturn salesReturn, QList<SalesReturnItem> items)
{
    return writeReturn(&ReturnsState::m_sales, salesOperations(), std::nullopt, std::move(salesReturn),
                       std::move(items));
}

QCoro::Task<qint64> ReturnsState::editSalesReturn(Id<SalesReturn> salesReturnId, SalesReturn salesReturn,
                                                  QList<SalesReturnItem> items)
{
    return writeReturn(&ReturnsState::m_sales, salesOperations(), std::optional<qint64>(salesReturnId.value()),
                       std::move(salesReturn), std::move(items));
}

QCoro::Task<void> ReturnsState::deleteSalesReturn(CompanyId companyId, Id<SalesReturn> salesReturnId)
{
    return removeReturn(&ReturnsState::m_sales, salesOperations(), companyId, salesReturnId.value());
}

QCoro::Task<qint64> ReturnsState::addPurchaseReturn(PurchaseReturn purchaseReturn, QList<PurchaseReturnItem> items)
{
    return writeReturn(&ReturnsState::m_purchases, purchaseOperations(), std::nullopt, std::move(purchaseReturn),
                       std::move(items));
}

QCoro::Task<qint64> ReturnsState::editPurchaseReturn(Id<PurchaseReturn> purchaseReturnId, PurchaseReturn purchaseReturn,
                                                     QList<PurchaseReturnItem> items)
{
    return writeReturn(&ReturnsState::m_purchases, purchaseOperations(),
                       std::optional<qint64>(purchaseReturnId.value()), std::move(purchaseReturn), std::move(items));
}

QCoro::Task<void> ReturnsState::deletePurchaseReturn(CompanyId companyId, Id<PurchaseReturn> purchaseReturnId)
{
    return removeReturn(&ReturnsState::m_purchases, purchaseOperations(), companyId, purchaseReturnId.value());
}

QCoro::Task<QList<SalesReturnItem>> ReturnsState::getSalesReturnItems(CompanyId companyId,
                                                                      Id<SalesReturn> salesReturnId) const
{
    const ReturnsRepository repository;
    auto reading = repository.listSalesReturnItems(companyId, salesReturnId);
    co_return co_await reading;
}

QCoro::Task<QList<PurchaseReturnItem>> ReturnsState::getPurchaseReturnItems(CompanyId companyId,
                                                                            Id<PurchaseReturn> purchaseReturnId) const
{
    const ReturnsRepository repository;
    auto reading = repository.listPurchaseReturnItems(companyId, purchaseReturnId);
    co_return co_await reading;
}

} // namespace larkmend::data
