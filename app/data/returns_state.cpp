/*
 * Holds the list pages of both kinds of return and keeps them in step with the store. A write only
 * passes through here to a ReturnsRepository and touches no page itself. The pages are refreshed
 * from the other side: the constructor subscribes to the changes of both return tables, and
 * followChange looks up the written ids and loads the matching page again. Since each lookup
 * suspends, the holder may be gone or hold another company when it resumes, so both are checked
 * again.
 */
#include "data/returns_state.h"

#include "data/returns_repository.h"

#include <QPointer>

namespace larkmend::data {

// Each page gets its count and its row query from the same search of the repository, so the total
// and the rows agree on what is listed.
ReturnsState::ReturnsState(QObject* parent)
    : QObject(parent)
    , m_salesPage(PagedListState<SalesReturn>::over<ReturnsRepository>(
          &ReturnsRepository::countSalesReturns, &ReturnsRepository::listSalesReturnsPage,
          QStringLiteral("Error fetching paginated sales returns: "), this))
    , m_purchasesPage(PagedListState<PurchaseReturn>::over<ReturnsRepository>(
          &ReturnsRepository::countPurchaseReturns, &ReturnsRepository::listPurchaseReturnsPage,
          QStringLiteral("Error fetching paginated purchase returns: "), this))
{
    // A load started by a page itself, not by a write, reaches the listeners of this holder
    // through these two connections.
    connect(m_salesPage, &PagedListBase::changed, this, &ReturnsState::changed);
    connect(m_purchasesPage, &PagedListBase::changed, this, &ReturnsState::changed);
    // The lambda is no coroutine: it moves the change into followChange, whose frame keeps it over
    // every suspension.
    DataChanges::instance().follow(this, ChangedTable::SalesReturns, [this](DataChange change) {
        return followChange(&ReturnsState::m_salesPage, &ReturnsRepository::getSalesReturn, std::move(change));
    });
    DataChanges::instance().follow(this, ChangedTable::PurchaseReturns, [this](DataChange change) {
        return followChange(&ReturnsState::m_purchasesPage, &ReturnsRepository::getPurchaseReturn, std::move(change));
    });
}

// One body serves both kinds: the member pointers choose the page and the matching lookup. With
// ids 4, 7 and 9 where 7 is gone, 4 is found, 7 sets left and 9 is not read. With no ids the page
// is still loaded, with left false.
template<typename Return>
QCoro::Task<void>
ReturnsState::followChange(PagedListState<Return>* ReturnsState::*page,
                           QCoro::Task<std::optional<Return>> (ReturnsRepository::*get)(CompanyId, Id<Return>) const,
                           DataChange change)
{
    // The -1 test comes first, so a change that carried -1 could not match a holder without a
    // company.
    if (m_companyId == -1 || m_companyId != change.companyId)
        co_return;
    // Turns null when the holder is destroyed, which a plain this would not show after a
    // suspension.
    QPointer<ReturnsState> self(this);
    const CompanyId companyId = change.companyId;
    const ReturnsRepository repository;
    bool left = false;
    for (const qint64 returnId : std::as_const(change.ids)) {
        auto reading = (repository.*get)(companyId, Id<Return>(returnId));
        const std::optional<Return> stored = co_await reading;
        // The order matters: m_companyId is a member and may be read only once self is known to be
        // alive.
        if (!self || m_companyId != companyId.value())
            co_return;
        // One missing return is enough to know that rows went, so the remaining ids need no
        // lookup.
        if (!stored) {
            left = true;
            break;
        }
    }
    // Back from an emptied last page after a delete.
    auto paging = (this->*page)->fetchAfterWrite(companyId, std::nullopt, left);
    co_await paging;
    if (self)
        emit changed();
}

// The repository tells each write, and this holder follows it with the others.
QCoro::Task<qint64> ReturnsState::addSalesReturn(SalesReturn salesReturn, QList<SalesReturnItem> items)
{
    // The repository lives in this coroutine's frame, so it outlasts the task that runs on it. A
    // failure of the insert passes through co_await to the caller.
    const ReturnsRepository repository;
    auto inserting = repository.insertSalesReturn(std::move(salesReturn), std::move(items));
    co_return co_await inserting;
}

QCoro::Task<qint64> ReturnsState::editSalesReturn(Id<SalesReturn> salesReturnId, SalesReturn salesReturn,
                                                  QList<SalesReturnItem> items)
{
    const ReturnsRepository repository;
    auto updating = repository.updateSalesReturn(salesReturnId, std::move(salesReturn), std::move(items));
    co_return co_await updating;
}

QCoro::Task<void> ReturnsState::deleteSalesReturn(CompanyId companyId, Id<SalesReturn> salesReturnId)
{
    const ReturnsRepository repository;
    auto removing = repository.removeSalesReturn(companyId, salesReturnId);
    co_await removing;
}

QCoro::Task<qint64> ReturnsState::addPurchaseReturn(PurchaseReturn purchaseReturn, QList<PurchaseReturnItem> items)
{
    const ReturnsRepository repository;
    auto inserting = repository.insertPurchaseReturn(std::move(purchaseReturn), std::move(items));
    co_return co_await inserting;
}

QCoro::Task<qint64> ReturnsState::editPurchaseReturn(Id<PurchaseReturn> purchaseReturnId, PurchaseReturn purchaseReturn,
                                                     QList<PurchaseReturnItem> items)
{
    const ReturnsRepository repository;
    auto updating = repository.updatePurchaseReturn(purchaseReturnId, std::move(purchaseReturn), std::move(items));
    co_return co_await updating;
}

QCoro::Task<void> ReturnsState::deletePurchaseReturn(CompanyId companyId, Id<PurchaseReturn> purchaseReturnId)
{
    const ReturnsRepository repository;
    auto removing = repository.removePurchaseReturn(companyId, purchaseReturnId);
    co_await removing;
}

// Reads by the company passed in, not by the held one, and changes nothing in this holder.
QCoro::Task<QList<SalesReturnItem>> ReturnsState::getSalesReturnItems(CompanyId companyId,
                                                                      Id<SalesReturn> salesReturnId) const
{
    const ReturnsRepository repository;
    auto reading = repository.listSalesReturnItems(companyId, salesReturnId);
    co_return co_await reading;
}

QCoro::Task<QList<PurchaseReturnItem>> ReturnsState::getPurchaseReturnItems(CompanyId companyId,
                                                                            Id<PurchaseReturn> purchaseReturnId) const
{
    const ReturnsRepository repository;
    auto reading = repository.listPurchaseReturnItems(companyId, purchaseReturnId);
    co_return co_await reading;
}

} // namespace larkmend::data
