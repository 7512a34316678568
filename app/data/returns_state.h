#pragma once

#include "data/paged_list_state.h"
#include "data/record_id.h"
#include "data/stock_records.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>

namespace larkmend::data {

class ProductsState;
class ReturnsRepository;

// The sales returns (credit notes) and purchase returns (debit notes) of the held company: each list whole,
// newest return date first, its list screen's page, and the return writes. A write re-reads the return it
// wrote, the page and the stock of the products on the return before and after. Emits changed() after a write
// and with the pages' loads; the whole load notifies through BusinessDataState.
class ReturnsState : public QObject {
    Q_OBJECT
public:
    explicit ReturnsState(ProductsState& products, QObject* parent = nullptr);

    // -1 while no company is held.
    qint64 companyId() const { return m_companyId; }
    void setCompany(qint64 companyId) { m_companyId = companyId; }
    const QList<SalesReturn>& allSalesReturns() const { return m_sales.all; }
    const QList<PurchaseReturn>& allPurchaseReturns() const { return m_purchases.all; }
    PagedListState<SalesReturn>& pagedSalesReturns() { return *m_sales.page; }
    const PagedListState<SalesReturn>& pagedSalesReturns() const { return *m_sales.page; }
    PagedListState<PurchaseReturn>& pagedPurchaseReturns() { return *m_purchases.page; }
    const PagedListState<PurchaseReturn>& pagedPurchaseReturns() const { return *m_purchases.page; }

    // Both whole lists; a failure reaches the caller. False when the company changed meanwhile.
    QCoro::Task<bool> load(qint64 companyId);

    // An add returns the new return's id, an edit the id of the return it rewrote.
    QCoro::Task<qint64> addSalesReturn(SalesReturn salesReturn, QList<SalesReturnItem> items);
    QCoro::Task<qint64> editSalesReturn(Id<SalesReturn> salesReturnId, SalesReturn salesReturn,
                                        QList<SalesReturnItem> items);
    QCoro::Task<void> deleteSalesReturn(CompanyId companyId, Id<SalesReturn> salesReturnId);
    QCoro::Task<qint64> addPurchaseReturn(PurchaseReturn purchaseReturn, QList<PurchaseReturnItem> items);
    QCoro::Task<qint64> editPurchaseReturn(Id<PurchaseReturn> purchaseReturnId, PurchaseReturn purchaseReturn,
                                           QList<PurchaseReturnItem> items);
    QCoro::Task<void> deletePurchaseReturn(CompanyId companyId, Id<PurchaseReturn> purchaseReturnId);

    QCoro::Task<QList<SalesReturnItem>> getSalesReturnItems(CompanyId companyId, Id<SalesReturn> salesReturnId) const;
    QCoro::Task<QList<PurchaseReturnItem>> getPurchaseReturnItems(CompanyId companyId,
                                                                  Id<PurchaseReturn> purchaseReturnId) const;

signals:
    void changed();

private:
    // One kind of return as held: the whole list and its page.
    template<typename Return>
    struct Held {
        QList<Return> all;
        PagedListState<Return>* page = nullptr;
    };
    // The repository's operations on one kind of return.
    template<typename Return, typename Item>
    struct Operations;
    static Operations<SalesReturn, SalesReturnItem> salesOperations();
    static Operations<PurchaseReturn, PurchaseReturnItem> purchaseOperations();

    template<typename Return, typename Item>
    QCoro::Task<qint64> writeReturn(Held<Return> ReturnsState::*held, Operations<Return, Item> operations,
                                    std::optional<qint64> rewrittenId, Return header, QList<Item> items);
    template<typename Return, typename Item>
    QCoro::Task<void> removeReturn(Held<Return> ReturnsState::*held, Operations<Return, Item> operations,
                                   CompanyId companyId, qint64 returnId);
    template<typename Return, typename Item>
    QCoro::Task<void> refreshAfterWrite(Held<Return> ReturnsState::*held, Operations<Return, Item> operations,
                                        CompanyId companyId, qint64 returnId, QSet<qint64> productIds, bool deleted);

    ProductsState& m_products;
    qint64 m_companyId = -1;
    Held<SalesReturn> m_sales;
    Held<PurchaseReturn> m_purchases;
};

} // namespace larkmend::data
