#pragma once

#include "data/billing_records.h"
#include "data/business_repository.h"
#include "data/data_change.h"
#include "data/paged_list_state.h"
#include "data/record_id.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

namespace larkmend::data {

// The bills of the held company: every live bill newest first (drafts apart), the bill list screen's page, the
// drafts and the bill writes. It follows every bill write, wherever it was made (a payment that settles a bill
// too): the bills it changed are read again with the page. The stock a bill write moves is told to whoever
// follows it. Emits changed() after each and with the page's loads; the whole load notifies through
// BusinessDataState.
class BillsState : public QObject {
    Q_OBJECT
public:
    explicit BillsState(QObject* parent = nullptr);

    // -1 while no company is held.
    qint64 companyId() const { return m_companyId; }
    void setCompany(qint64 companyId) { m_companyId = companyId; }
    const QList<Invoice>& allInvoices() const { return m_allInvoices; }
    PagedListState<Invoice>& pagedInvoices() { return *m_page; }
    const PagedListState<Invoice>& pagedInvoices() const { return *m_page; }

    // Catches its own failure: one console line, the list kept. False when the company changed meanwhile.
    QCoro::Task<bool> load(qint64 companyId);

    QCoro::Task<void> deleteInvoice(CompanyId companyId, Id<Invoice> invoiceId);
    // A whole bill save (BusinessRepository::saveBill).
    QCoro::Task<SavedBill> saveBill(BillSave save);

    QCoro::Task<QList<InvoiceItem>> getInvoiceItems(CompanyId companyId, Id<Invoice> invoiceId) const;
    QCoro::Task<QList<Invoice>> getDraftBills(CompanyId companyId) const;

signals:
    void changed();

private:
    // Reads again the bills a write changed (this holder's own, or a bill a payment settled) and the page.
    QCoro::Task<void> followChange(DataChange change);

    qint64 m_companyId = -1;
    QList<Invoice> m_allInvoices;
    PagedListState<Invoice>* m_page;
};

} // namespace larkmend::data
