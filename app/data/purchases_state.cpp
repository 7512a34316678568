/*
 * Holds the purchase rows of one company and refreshes them by product: a change notice carries
 * product ids, and all rows of those products are read again. A full load reports its result on
 * the console and catches its own errors, while the writes pass theirs to the caller. The writes
 * do not edit the list; it moves when the change notice arrives.
 */
#include "data/purchases_state.h"

#include "data/business_repository.h"
#include "data/held_list.h"
#include "platform/app_error.h"
#include "platform/console.h"

#include <QPointer>
#include <QSet>

#include <exception>

namespace larkmend::data {

PurchasesState::PurchasesState(QObject* parent)
    : QObject(parent)
{
    DataChanges::instance().follow(this, ChangedTable::Purchases,
                                   [this](DataChange change) { return followChange(std::move(change)); });
}

QCoro::Task<bool> PurchasesState::load(qint64 companyId)
{
    QPointer<PurchasesState> self(this);
    try {
        const BusinessRepository repository;
        auto purchases =
            keepList(self, companyId, &PurchasesState::m_allPurchases, repository.listPurchases(companyId));
        // False leaves before the held list is read for the console line.
        if (!co_await purchases)
            co_return false;
        platform::consoleLine(QStringLiteral("Successfully fetched %1 purchases.").arg(m_allPurchases.size()));
    } catch (...) {
        platform::consoleLine(QStringLiteral("Error fetching purchases: ") +
                              platform::describeError(std::current_exception()));
    }
    // Also reached after a caught failure, so true does not mean that new rows were loaded.
    co_return true;
}

QCoro::Task<void> PurchasesState::followChange(DataChange change)
{
    if (m_companyId == -1 || m_companyId != change.companyId)
        co_return;
    QPointer<PurchasesState> self(this);
    QList<Id<Product>> products;
    // The same ids twice: the list goes to the query, the set gives the predicate below a quick
    // lookup for each held row.
    QSet<qint64> productIds;
    for (const qint64 productId : std::as_const(change.ids)) {
        products << Id<Product>(productId);
        productIds.insert(productId);
    }
    const BusinessRepository repository;
    auto reading = repository.listPurchasesOfProducts(change.companyId, products);
    const QList<Purchase> fresh = co_await reading;
    if (!self || m_companyId != change.companyId)
        co_return;
    // Held rows are matched by product, not by row id, so rows that the write removed are matched
    // too. If product 4 held rows 10 and 11 and the fresh read brings 11 and 12, the predicate
    // picks out 10 and 11.
    replaceRows(
        m_allPurchases, [&productIds](const Purchase& purchase) { return productIds.contains(purchase.productId); },
        fresh, NewestFirst<&Purchase::date>());
    emit changed();
}

// The repository tells each write, and this holder follows it with the others.
QCoro::Task<SavedPurchaseBill> PurchasesState::savePurchaseBill(PurchaseBill bill)
{
    const BusinessRepository repository;
    auto saving = repository.savePurchaseBill(std::move(bill));
    co_return co_await saving;
}

QCoro::Task<void> PurchasesState::deletePurchaseRows(CompanyId companyId, QList<Id<Purchase>> purchaseIds)
{
    const BusinessRepository repository;
    auto deleting = repository.markPurchasesDeleted(companyId, std::move(purchaseIds));
    co_await deleting;
}

} // namespace larkmend::data
