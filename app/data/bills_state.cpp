#include "data/bills_state.h"

#include "data/business_repository.h"
#include "data/held_list.h"
#include "platform/app_error.h"
#include "platform/console.h"

#include <QPointer>

#include <exception>

namespace larkmend::data {

namespace {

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
    connect(m_page, &PagedListBase::changed, this, &BillsState::changed);
    DataChanges::instance().follow(this, ChangedTable::Invoices,
                                   [this](DataChange change) { return followChange(std::move(change)); });
}

QCoro::Task<bool> BillsState::load(qint64 companyId)
{
    QPointer<BillsState> self(this);
    try {
        const BusinessRepository repository;
        auto invoices = keepList(self, companyId, &BillsState::m_allInvoices, repository.listInvoices(companyId));
        if (!co_await invoices)
            co_return false;
    } catch (...) {
        platform::consoleLine(QStringLiteral("Error fetching invoices: ") +
                              platform::describeError(std::current_exception()));
    }
    co_return true;
}

QCoro::Task<void> BillsState::followChange(DataChange change)
{
    if (m_companyId == -1 || m_companyId != change.companyId)
        co_return;
    QPointer<BillsState> self(this);
    const CompanyId companyId = change.companyId;
    const BusinessRepository repository;
    int listed = 0;
    bool left = false;
    for (const qint64 invoiceId : std::as_const(change.ids)) {
        auto reading = repository.getInvoice(companyId, Id<Invoice>(invoiceId));
        std::optional<Invoice> stored = co_await reading;
        if (!self || m_companyId != companyId.value())
            co_return;
        if (stored && !isListedBill(*stored))
            stored.reset();
        replaceRow(m_allInvoices, invoiceId, stored, NewestFirst<&Invoice::date>());
        listed += stored ? 1 : 0;
        left = left || !stored;
    }
    // New bills add themselves to the list unless they are drafts; what an edit or a delete changed is counted.
    const bool allNew = change.added.size() == change.ids.size();
    auto paging = m_page->fetchAfterWrite(companyId, allNew ? std::optional<int>(listed) : std::nullopt, left);
    co_await paging;
    if (self)
        emit changed();
}

// The repository tells each write, and this holder follows it with the others.
QCoro::Task<SavedBill> BillsState::saveBill(BillSave save)
{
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

} // namespace larkmend::data
