/*
 * Keeps a page of quotations current and forwards quotation reads and writes to
 * BusinessRepository. The page is loaded by an explicit reload or after a change notice for the
 * held company. On a notice each named quotation is looked up first, and the outcome decides how
 * the page is fetched. The other reads go straight to the caller and leave the page alone, and
 * errors in reads and writes are not caught here.
 */
#include "data/quotations_state.h"

#include "data/business_repository.h"
#include "data/repository_queries.h"

#include <QPointer>

#include <optional>

namespace larkmend::data {

QuotationsState::QuotationsState(QObject* parent)
    : QObject(parent)
    , m_page(PagedListState<Quotation>::over<BusinessRepository>(
          &BusinessRepository::countQuotations, &BusinessRepository::listQuotationsPage,
          QStringLiteral("Error fetching paginated quotations: "), this))
{
    // Page loads, including those started directly on the page object, are announced as changes of
    // this holder.
    connect(m_page, &PagedListBase::changed, this, &QuotationsState::changed);
    DataChanges::instance().follow(this, ChangedTable::Quotations,
                                   [this](DataChange change) { return followChange(std::move(change)); });
}

QCoro::Task<void> QuotationsState::reload(qint64 companyId)
{
    // Raised before the fetch starts, here and in followChange, so the new number already holds
    // while the page is still loading.
    ++m_generation;
    auto fetching = m_page->fetch(companyId);
    co_await fetching;
}

// The page, moved back from an emptied last page when a quotation the write changed is gone.
QCoro::Task<void> QuotationsState::followChange(DataChange change)
{
    // The test for -1 comes first, so a notice can never match while no company is held.
    if (m_companyId == -1 || m_companyId != change.companyId)
        co_return;
    ++m_generation;
    QPointer<QuotationsState> self(this);
    const CompanyId companyId = change.companyId;
    bool left = false;
    for (const qint64 quotationId : std::as_const(change.ids)) {
        auto reading = getLiveQuotation(companyId, Id<Quotation>(quotationId));
        const std::optional<Quotation> stored = co_await reading;
        // Repeated after each lookup, since the company can change or the holder go away between
        // two ids; the remaining ids and the page are then skipped.
        if (!self || m_companyId != companyId.value())
            co_return;
        // Once true it stays true. With quotations 7 and 8, where 7 is deleted and 8 is live, the
        // page is fetched by fetchAfterDelete.
        left = left || !stored;
    }
    auto paging = left ? m_page->fetchAfterDelete(companyId) : m_page->fetch(companyId);
    co_await paging;
    if (self)
        emit changed();
}

// Returns the value that the insert reports. The page is not touched here; it is fetched when
// followChange receives the notice.
QCoro::Task<qint64> QuotationsState::addQuotation(Quotation quotation, QList<QuotationItem> items)
{
    const BusinessRepository repository;
    auto inserting = repository.insertQuotation(std::move(quotation), std::move(items));
    co_return co_await inserting;
}

QCoro::Task<void> QuotationsState::editQuotation(Quotation quotation, QList<QuotationItem> items)
{
    const BusinessRepository repository;
    auto updating = repository.updateQuotation(std::move(quotation), std::move(items));
    co_await updating;
}

QCoro::Task<void> QuotationsState::deleteQuotation(CompanyId companyId, Id<Quotation> quotationId)
{
    const BusinessRepository repository;
    // The delete's result passes through requireRowChanged before it is awaited, and a failure
    // from either reaches the caller.
    auto deleting =
        requireRowChanged(repository.softDeleteQuotation(companyId, quotationId), QStringLiteral("Quotation"));
    co_await deleting;
}

QCoro::Task<QuotationSummary> QuotationsState::summarize(CompanyId companyId, QString search) const
{
    const BusinessRepository repository;
    auto reading = repository.summarizeQuotations(companyId, std::move(search));
    co_return co_await reading;
}

QCoro::Task<QStringList> QuotationsState::quotationNumbers(CompanyId companyId, QString prefix) const
{
    const BusinessRepository repository;
    auto reading = repository.listQuotationNumbers(companyId, std::move(prefix));
    co_return co_await reading;
}

QCoro::Task<QList<Quotation>> QuotationsState::getQuotations(CompanyId companyId) const
{
    const BusinessRepository repository;
    auto reading = repository.listQuotations(companyId);
    co_return co_await reading;
}

QCoro::Task<QList<Quotation>> QuotationsState::getOpenQuotations(CompanyId companyId) const
{
    const BusinessRepository repository;
    auto reading = repository.listOpenQuotations(companyId);
    co_return co_await reading;
}

// The repository can return a quotation whose isDeleted flag is set. Such a row is turned into an
// empty result, so callers see deleted and missing quotations alike; followChange relies on this
// to notice a deletion.
QCoro::Task<std::optional<Quotation>> QuotationsState::getLiveQuotation(CompanyId companyId,
                                                                        Id<Quotation> quotationId) const
{
    const BusinessRepository repository;
    auto reading = repository.getQuotation(companyId, quotationId);
    std::optional<Quotation> stored = co_await reading;
    if (stored && stored->isDeleted)
        stored.reset();
    co_return stored;
}

QCoro::Task<QList<QuotationItem>> QuotationsState::getQuotationItems(CompanyId companyId,
                                                                     Id<Quotation> quotationId) const
{
    // The local repository stays in the coroutine frame until the read completes, which returning
    // the inner task directly would not ensure.
    const BusinessRepository repository;
    auto reading = repository.listQuotationItems(companyId, quotationId);
    co_return co_await reading;
}

} // namespace larkmend::data
