#include "data/purchases_state.h"

#include "data/business_repository.h"
#include "data/held_list.h"
#include "data/products_state.h"
#include "platform/app_error.h"
#include "platform/console.h"

#include <QPointer>

#include <exception>

namespace larkmend::data {

PurchasesState::PurchasesState(ProductsState& products, QObject* parent)
    : QObject(parent)
    , m_products(products)
{
}

QCoro::Task<bool> PurchasesState::load(qint64 companyId)
{
    QPointer<PurchasesState> self(this);
    try {
        const BusinessRepository repository;
        auto purchases =
            keepList(self, companyId, &PurchasesState::m_allPurchases, repository.listPurchases(companyId));
        if (!co_await purchases)
            co_return false;
        platform::consoleLine(QStringLiteral("Successfully fetched %1 purchases.").arg(m_allPurchases.size()));
    } catch (...) {
        platform::consoleLine(QStringLiteral("Error fetching purchases: ") +
                              platform::describeError(std::current_exception()));
    }
    co_return true;
}

QCoro::Task<void> PurchasesState::refreshPurchasesOf(CompanyId companyId, QSet<qint64> productIds)
{
    QPointer<PurchasesState> self(this);
    QList<Id<Product>> products;
    for (const qint64 productId : productIds)
        products << Id<Product>(productId);
    const BusinessRepository repository;
    auto reading = repository.listPurchasesOfProducts(companyId, products);
    const QList<Purchase> fresh = co_await reading;
    if (!self || m_companyId != companyId.value())
        co_return;
    replaceRows(
        m_allPurchases, [&productIds](const Purchase& purchase) { return productIds.contains(purchase.productId); },
        fresh, NewestFirst<&Purchase::date>());
    emit changed();
}

QCoro::Task<void> PurchasesState::refreshAfterWrite(CompanyId companyId, QSet<qint64> productIds)
{
    QPointer<PurchasesState> self(this);
    auto refreshing = refreshPurchasesOf(companyId, productIds);
    co_await refreshing;
    if (!self)
        co_return;
    auto stocking = m_products.refreshStock(companyId, productIds);
    co_await stocking;
}

QCoro::Task<qint64> PurchasesState::addPurchase(Purchase purchase)
{
    QPointer<PurchasesState> self(this);
    const CompanyId companyId = purchase.companyId;
    const qint64 productId = purchase.productId;
    const BusinessRepository repository;
    auto inserting = repository.insertPurchase(std::move(purchase));
    const qint64 purchaseId = co_await inserting;
    if (self) {
        auto refreshing =
            refreshAfterCommit(refreshAfterWrite(companyId, {productId}), QStringLiteral("writing the purchase"));
        co_await refreshing;
    }
    co_return purchaseId;
}

QCoro::Task<void> PurchasesState::deletePurchaseRow(CompanyId companyId, Id<Purchase> purchaseId)
{
    QPointer<PurchasesState> self(this);
    QSet<qint64> moved;
    for (const Purchase& purchase : std::as_const(m_allPurchases)) {
        if (purchase.id == purchaseId.value())
            moved.insert(purchase.productId);
    }
    const BusinessRepository repository;
    auto deleting = repository.markPurchaseDeleted(companyId, purchaseId);
    co_await deleting;
    if (self && !moved.isEmpty()) {
        auto refreshing =
            refreshAfterCommit(refreshAfterWrite(companyId, moved), QStringLiteral("writing the purchase"));
        co_await refreshing;
    }
}

QCoro::Task<void> PurchasesState::deletePurchaseBill(CompanyId companyId, QString invoiceNo, QString sellerName)
{
    QPointer<PurchasesState> self(this);
    QSet<qint64> moved;
    for (const Purchase& purchase : std::as_const(m_allPurchases)) {
        if (purchase.invoiceNo == invoiceNo && purchase.sellerName == sellerName)
            moved.insert(purchase.productId);
    }
    const BusinessRepository repository;
    auto deleting = repository.markPurchaseBillDeleted(companyId, std::move(invoiceNo), std::move(sellerName));
    co_await deleting;
    if (self && !moved.isEmpty()) {
        auto refreshing =
            refreshAfterCommit(refreshAfterWrite(companyId, moved), QStringLiteral("writing the purchase"));
        co_await refreshing;
    }
}

QCoro::Task<SavedPurchaseBill> PurchasesState::savePurchaseBill(PurchaseBill bill)
{
    QPointer<PurchasesState> self(this);
    const CompanyId companyId = bill.companyId;
    bool madeProducts = false;
    for (const PurchaseBillLine& line : std::as_const(bill.lines))
        madeProducts = madeProducts || line.newProduct.has_value();
    const BusinessRepository repository;
    auto saving = repository.savePurchaseBill(std::move(bill));
    SavedPurchaseBill saved = co_await saving;
    if (self && madeProducts) {
        auto listing = refreshAfterCommit(m_products.refreshProductList(companyId, saved.movedProductIds),
                                          QStringLiteral("writing the purchase"));
        co_await listing;
    }
    if (self) {
        auto refreshing = refreshAfterCommit(refreshAfterWrite(companyId, saved.movedProductIds),
                                             QStringLiteral("writing the purchase"));
        co_await refreshing;
    }
    co_return saved;
}

QCoro::Task<void> PurchasesState::deletePurchaseRows(CompanyId companyId, QList<Id<Purchase>> purchaseIds)
{
    QPointer<PurchasesState> self(this);
    QSet<qint64> ids;
    for (const Id<Purchase> id : std::as_const(purchaseIds))
        ids.insert(id.value());
    QSet<qint64> moved;
    for (const Purchase& purchase : std::as_const(m_allPurchases)) {
        if (ids.contains(purchase.id.value_or(-1)))
            moved.insert(purchase.productId);
    }
    const BusinessRepository repository;
    auto deleting = repository.markPurchasesDeleted(companyId, std::move(purchaseIds));
    co_await deleting;
    if (self && !moved.isEmpty()) {
        auto refreshing =
            refreshAfterCommit(refreshAfterWrite(companyId, moved), QStringLiteral("writing the purchase"));
        co_await refreshing;
    }
}

} // namespace larkmend::data
