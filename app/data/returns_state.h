#pragma once

#include "data/data_change.h"
#include "data/paged_list_state.h"
#include "data/record_id.h"
#include "data/stock_records.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

namespace larkmend::data {

class ReturnsRepository;

// The sales returns (credit notes) and purchase returns (debit notes) of the held company: each list whole,
// newest return date first, its list screen's page, and the return writes. It follows every return write,
// wherever it was made: the returns it changed are read again, and the page. Emits changed() after each and with
// the pages' loads; the whole load notifies through BusinessDataState.
class ReturnsState : public QObject {
    Q_OBJECT
public:
    explicit ReturnsState(QObject* parent = nullptr);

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
    // Reads again the returns of one kind a write changed into the whole list, then the page.
    template<typename Return>
    QCoro::Task<void> followChange(Held<Return> ReturnsState::*held,
                                   QCoro::Task<std::optional<Return>> (ReturnsRepository::*get)(CompanyId, Id<Return>)
                                       const,
                                   DataChange change);

    qint64 m_companyId = -1;
    Held<SalesReturn> m_sales;
    Held<PurchaseReturn> m_purchases;
};

} // namespace larkmend::data
