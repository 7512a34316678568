#pragma once

#include "data/data_change.h"
#include "data/purchase_bill.h"
#include "data/record_id.h"
#include "data/stock_records.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

namespace larkmend::data {

// The live purchase rows of the held company, newest first (the purchase screens group them by bill), and the
// purchase writes. It follows every write of purchase rows (its own, a product's opening stock), wherever it was
// made, and re-reads the purchases of the products the write names. Emits changed() after each; the whole load
// notifies through BusinessDataState.
class PurchasesState : public QObject {
    Q_OBJECT
public:
    explicit PurchasesState(QObject* parent = nullptr);

    // -1 while no company is held.
    qint64 companyId() const { return m_companyId; }
    void setCompany(qint64 companyId) { m_companyId = companyId; }
    const QList<Purchase>& allPurchases() const { return m_allPurchases; }

    // Catches its own failure: one console line, the list kept. False when the company changed meanwhile.
    QCoro::Task<bool> load(qint64 companyId);
    // A whole bill in one transaction.
    QCoro::Task<SavedPurchaseBill> savePurchaseBill(PurchaseBill bill);
    // The rows of one listed entry, all or none.
    QCoro::Task<void> deletePurchaseRows(CompanyId companyId, QList<Id<Purchase>> purchaseIds);

signals:
    void changed();

private:
    // Re-reads the purchases of the products the change names into the list.
    QCoro::Task<void> followChange(DataChange change);

    qint64 m_companyId = -1;
    QList<Purchase> m_allPurchases;
};

} // namespace larkmend::data
