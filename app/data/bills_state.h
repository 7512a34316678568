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

// The bills of the held company as the screens read them: the bill list screen's page, and what a screen asks
// for (a count, one client's bills, one bill, the drafts), read when asked; no list of every bill is kept. It
// follows every bill write, wherever it was made (a payment that settles a bill too): the page is read again and
// the generation moves, so that a screen knows to read again what it computed over the bills. The stock a bill
// write moves is told to whoever follows it. Emits changed() after each write and with the page's loads.
class BillsState : public QObject {
    Q_OBJECT
public:
    explicit BillsState(QObject* parent = nullptr);

    // -1 while no company is held.
    qint64 companyId() const { return m_companyId; }
    void setCompany(qint64 companyId) { m_companyId = companyId; }
    PagedListState<Invoice>& pagedInvoices() { return *m_page; }
    const PagedListState<Invoice>& pagedInvoices() const { return *m_page; }
    // Moves with every write of the held company's bills and every reload of them.
    quint64 generation() const { return m_generation; }

    // The page read again where the screen left it, the company's bills taken as changed behind the holder's back.
    QCoro::Task<void> reload(qint64 companyId);

    QCoro::Task<void> deleteInvoice(CompanyId companyId, Id<Invoice> invoiceId);
    // A whole bill save (BusinessRepository::saveBill).
    QCoro::Task<SavedBill> saveBill(BillSave save);

    QCoro::Task<QList<InvoiceItem>> getInvoiceItems(CompanyId companyId, Id<Invoice> invoiceId) const;
    QCoro::Task<QList<Invoice>> getDraftBills(CompanyId companyId) const;
    // The company's live bills (no drafts): how many, those of one client newest first, one by its id (none when
    // it is deleted, a draft or not the company's).
    QCoro::Task<qint64> countBills(CompanyId companyId) const;
    QCoro::Task<QList<Invoice>> getClientBills(CompanyId companyId, qint64 clientId) const;
    QCoro::Task<std::optional<Invoice>> getListedBill(CompanyId companyId, Id<Invoice> invoiceId) const;

signals:
    void changed();

private:
    // Reads again the page after a write of bills (this holder's own, or a bill a payment settled).
    QCoro::Task<void> followChange(DataChange change);

    qint64 m_companyId = -1;
    quint64 m_generation = 0;
    PagedListState<Invoice>* m_page;
};

} // namespace larkmend::data
