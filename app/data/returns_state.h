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

// The sales returns (credit notes) and purchase returns (debit notes) of the held company: each kind's list
// screen page, and the return writes. It follows every return write, wherever it was made: the page of the kind
// it changed is read again (back from a last page a delete emptied). Emits changed() after each and with the
// pages' loads.
class ReturnsState : public QObject {
    Q_OBJECT
public:
    explicit ReturnsState(QObject* parent = nullptr);

    // -1 while no company is held.
    void setCompany(qint64 companyId) { m_companyId = companyId; }
    PagedListState<SalesReturn>& pagedSalesReturns() { return *m_salesPage; }
    const PagedListState<SalesReturn>& pagedSalesReturns() const { return *m_salesPage; }
    PagedListState<PurchaseReturn>& pagedPurchaseReturns() { return *m_purchasesPage; }
    const PagedListState<PurchaseReturn>& pagedPurchaseReturns() const { return *m_purchasesPage; }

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
    // Reads again the page of the kind of return a write changed; whether a return went is read from the store.
    template<typename Return>
    QCoro::Task<void> followChange(PagedListState<Return>* ReturnsState::*page,
                                   QCoro::Task<std::optional<Return>> (ReturnsRepository::*get)(CompanyId, Id<Return>)
                                       const,
                                   DataChange change);

    qint64 m_companyId = -1;
    PagedListState<SalesReturn>* m_salesPage;
    PagedListState<PurchaseReturn>* m_purchasesPage;
};

} // namespace larkmend::data
