/*
 * Keeps one page of a company's bills and a generation counter in step with the stored data.
 * Writes go to the repository and do not touch the page themselves; the change notice that follows
 * reaches followChange, which reads the written bills again and then has the page refreshed. The
 * other reads go straight to the repository and leave nothing behind here.
 */
#include "data/bills_state.h"

#include "data/business_repository.h"

#include <QPointer>

#include <optional>

namespace larkmend::data {

namespace {

// The one test for a bill that belongs on the list. followChange and getListedBill share it, so
// the page's total and a lookup by id agree on what counts.
bool isListedBill(const Invoice& invoice)
{
    return !invoice.isDeleted && !invoice.isDraft;
}

} // namespace

BillsState::BillsState(QObject* parent)
    : QObject(parent)
    , m_page(PagedListState<Invoice>::over<BusinessRepository>(
          &BusinessRepository::countInvoices, &BusinessRepository::listInvoicesPage,
          QStringLiteral("Error fetching paginated invoices: "), this))
{
    // The page's own signal is passed on, so a screen needs only this object's changed() to hear
    // of page loads and of writes.
    connect(m_page, &PagedListBase::changed, this, &BillsState::changed);
    DataChanges::instance().follow(this, ChangedTable::Invoices,
                                   [this](DataChange change) { return followChange(std::move(change)); });
}

QCoro::Task<void> BillsState::reload(qint64 companyId)
{
    // Raised before the fetch, so a screen woken by changed() during the load already sees the new
    // number. Nothing of this object is used after the await.
    ++m_generation;
    auto fetching = m_page->fetch(companyId);
    co_await fetching;
}

QCoro::Task<void> BillsState::followChange(DataChange change)
{
    // The test for -1 comes first so that a change carrying -1 cannot match a holder without a
    // company.
    if (m_companyId == -1 || m_companyId != change.companyId)
        co_return;
    ++m_generation;
    // The coroutine can outlive this object while it is suspended, so a guarded pointer tells
    // whether members may still be used.
    QPointer<BillsState> self(this);
    const CompanyId companyId = change.companyId;
    const BusinessRepository repository;
    // `listed` counts the written bills that belong on the list now, and `left` tells whether at
    // least one does not: missing, deleted or a draft. For ids 4, 5 and 6 with 5 deleted, listed
    // is 2 and left is true.
    int listed = 0;
    bool left = false;
    for (const qint64 invoiceId : std::as_const(change.ids)) {
        auto reading = repository.getInvoice(companyId, Id<Invoice>(invoiceId));
        const std::optional<Invoice> stored = co_await reading;
        // Checked after each read, `self` first because m_companyId is a member. Once the company
        // has been switched, these counts say nothing about the page now wanted.
        if (!self || m_companyId != companyId.value())
            co_return;
        const bool isListed = stored && isListedBill(*stored);
        listed += isListed ? 1 : 0;
        left = left || !isListed;
    }
    // New bills add themselves to the page's total unless they are drafts; what an edit or a delete changed is
    // counted.
    const bool allNew = change.added.size() == change.ids.size();
    // Two new bills of which one is a draft pass 1 as the addition to the total. An edit of one
    // bill has no added ids against one id, so nullopt is passed and the total is counted again.
    auto paging = m_page->fetchAfterWrite(companyId, allNew ? std::optional<int>(listed) : std::nullopt, left);
    co_await paging;
    if (self)
        emit changed();
}

// The repository tells each write, and this holder follows it with the others.
QCoro::Task<SavedBill> BillsState::saveBill(BillSave save)
{
    // The repository is a local of the coroutine, so it stays alive until the save has ended.
    // Returning the task without awaiting it would end the repository first.
    const BusinessRepository repository;
    auto saving = repository.saveBill(std::move(save));
    co_return co_await saving;
}

QCoro::Task<void> BillsState::deleteInvoice(CompanyId companyId, Id<Invoice> invoiceId)
{
    const BusinessRepository repository;
    auto deleting = repository.softDeleteInvoice(companyId, invoiceId);
    co_await deleting;
}

QCoro::Task<QList<InvoiceItem>> BillsState::getInvoiceItems(CompanyId companyId, Id<Invoice> invoiceId) const
{
    const BusinessRepository repository;
    auto reading = repository.listInvoiceItems(companyId, invoiceId);
    co_return co_await reading;
}

QCoro::Task<QList<Invoice>> BillsState::getDraftBills(CompanyId companyId) const
{
    const BusinessRepository repository;
    auto reading = repository.loadDraftBills(companyId);
    co_return co_await reading;
}

QCoro::Task<qint64> BillsState::countBills(CompanyId companyId) const
{
    const BusinessRepository repository;
    auto counting = repository.countInvoices(companyId, QString());
    co_return co_await counting;
}

QCoro::Task<QList<Invoice>> BillsState::getClientBills(CompanyId companyId, qint64 clientId) const
{
    const BusinessRepository repository;
    auto reading = repository.listClientBills(companyId, clientId);
    co_return co_await reading;
}

QCoro::Task<std::optional<Invoice>> BillsState::getListedBill(CompanyId companyId, Id<Invoice> invoiceId) const
{
    const BusinessRepository repository;
    auto reading = repository.getInvoice(companyId, invoiceId);
    std::optional<Invoice> stored = co_await reading;
    // A deleted bill or a draft is turned into the same empty answer as a bill that was not found.
    if (stored && !isListedBill(*stored))
        stored.reset();
    co_return stored;
}

} // namespace larkmend::data
