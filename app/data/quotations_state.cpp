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
    DataChanges::instance().follow(this, ChangedTable::Quotations,
                                   [this](DataChange change) { return followChange(std::move(change)); });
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

// The quotations a write changed, as stored now (gone once deleted), and the page.
QCoro::Task<void> QuotationsState::followChange(DataChange change)
{
    if (m_companyId == -1 || m_companyId != change.companyId)
        co_return;
    QPointer<QuotationsState> self(this);
    const CompanyId companyId = change.companyId;
    const BusinessRepository repository;
    bool left = false;
    for (const qint64 quotationId : std::as_const(change.ids)) {
        auto reading = repository.getQuotation(companyId, Id<Quotation>(quotationId));
        std::optional<Quotation> stored = co_await reading;
        if (!self || m_companyId != companyId.value())
            co_return;
        if (stored && stored->isDeleted)
            stored.reset();
        replaceRow(m_allQuotations, quotationId, stored, NewestFirst<&Quotation::date>());
        left = left || !stored;
    }
    auto paging = left ? m_page->fetchAfterDelete(companyId) : m_page->fetch(companyId);
    co_await paging;
    if (self)
        emit changed();
}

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

QCoro::Task<QList<QuotationItem>> QuotationsState::getQuotationItems(CompanyId companyId,
                                                                     Id<Quotation> quotationId) const
{
    const BusinessRepository repository;
    auto reading = repository.listQuotationItems(companyId, quotationId);
    co_return co_await reading;
}

} // namespace larkmend::data
