#include "data/quotations_state.h"

#include "data/business_repository.h"
#include "data/held_list.h"
#include "data/repository_queries.h"
#include "platform/app_error.h"
#include "platform/console.h"

#include <QPointer>

#include <exception>

namespace larkmend::data {

QuotationsState::QuotationsState(QObject* parent)
    : QObject(parent)
    , m_page(PagedListState<Quotation>::over<BusinessRepository>(
          &BusinessRepository::countQuotations, &BusinessRepository::listQuotationsPage,
          QStringLiteral("Error fetching paginated quotations: "), this))
{
    connect(m_page, &PagedListBase::changed, this, &QuotationsState::changed);
    connect(&DataChanges::instance(), &DataChanges::committed, this, [this](const DataChange& change) {
        if (change.table == ChangedTable::Quotations && change.companyId != -1 && change.companyId == m_companyId)
            followChange(change); // started, not awaited
    });
}

QCoro::Task<bool> QuotationsState::load(qint64 companyId)
{
    QPointer<QuotationsState> self(this);
    try {
        const BusinessRepository repository;
        auto quotations =
            keepList(self, companyId, &QuotationsState::m_allQuotations, repository.listQuotations(companyId));
        if (!co_await quotations)
            co_return false;
    } catch (...) {
        platform::consoleLine(QStringLiteral("Error fetching quotations: ") +
                              platform::describeError(std::current_exception()));
    }
    co_return true;
}

QCoro::Task<void> QuotationsState::refreshAfterWrite(CompanyId companyId, qint64 quotationId, bool deleted)
{
    QPointer<QuotationsState> self(this);
    const BusinessRepository repository;
    auto reading = repository.getQuotation(companyId, Id<Quotation>(quotationId));
    std::optional<Quotation> stored = co_await reading;
    if (!self || m_companyId != companyId.value())
        co_return;
    if (stored && stored->isDeleted)
        stored.reset();
    replaceRow(m_allQuotations, quotationId, stored, NewestFirst<&Quotation::date>());
    auto paging = deleted ? m_page->fetchAfterDelete(companyId) : m_page->fetch(companyId);
    co_await paging;
    if (self)
        emit changed();
}

QCoro::Task<qint64> QuotationsState::addQuotation(Quotation quotation, QList<QuotationItem> items)
{
    QPointer<QuotationsState> self(this);
    const CompanyId companyId = quotation.companyId;
    const BusinessRepository repository;
    auto inserting = repository.insertQuotation(std::move(quotation), std::move(items));
    const qint64 quotationId = co_await inserting;
    if (self) {
        auto refreshing = refreshAfterCommit(refreshAfterWrite(companyId, quotationId, false),
                                             QStringLiteral("writing the quotation"));
        co_await refreshing;
    }
    co_return quotationId;
}

QCoro::Task<void> QuotationsState::editQuotation(Quotation quotation, QList<QuotationItem> items)
{
    QPointer<QuotationsState> self(this);
    const CompanyId companyId = quotation.companyId;
    const qint64 quotationId = quotation.id.value_or(0);
    const BusinessRepository repository;
    auto updating = repository.updateQuotation(std::move(quotation), std::move(items));
    co_await updating;
    if (self) {
        auto refreshing = refreshAfterCommit(refreshAfterWrite(companyId, quotationId, false),
                                             QStringLiteral("writing the quotation"));
        co_await refreshing;
    }
}

QCoro::Task<void> QuotationsState::setQuotationBilled(CompanyId companyId, Id<Quotation> quotationId)
{
    QPointer<QuotationsState> self(this);
    const BusinessRepository repository;
    auto marking = repository.markQuotationBilled(companyId, quotationId);
    co_await marking;
    if (self) {
        auto refreshing = refreshAfterCommit(refreshAfterWrite(companyId, quotationId.value(), false),
                                             QStringLiteral("writing the quotation"));
        co_await refreshing;
    }
}

QCoro::Task<void> QuotationsState::followChange(DataChange change)
{
    QPointer<QuotationsState> self(this);
    for (const qint64 quotationId : std::as_const(change.ids)) {
        auto refreshing = refreshAfterCommit(refreshAfterWrite(change.companyId, quotationId, false),
                                             QStringLiteral("saving the bill"));
        co_await refreshing;
        if (!self)
            co_return;
    }
}

QCoro::Task<void> QuotationsState::deleteQuotation(CompanyId companyId, Id<Quotation> quotationId)
{
    QPointer<QuotationsState> self(this);
    const BusinessRepository repository;
    auto deleting =
        requireRowChanged(repository.softDeleteQuotation(companyId, quotationId), QStringLiteral("Quotation"));
    co_await deleting;
    if (self) {
        auto refreshing = refreshAfterCommit(refreshAfterWrite(companyId, quotationId.value(), true),
                                             QStringLiteral("writing the quotation"));
        co_await refreshing;
    }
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

QCoro::Task<QList<QuotationItem>> QuotationsState::getQuotationItems(CompanyId companyId,
                                                                     Id<Quotation> quotationId) const
{
    const BusinessRepository repository;
    auto reading = repository.listQuotationItems(companyId, quotationId);
    co_return co_await reading;
}

} // namespace larkmend::data
