#include "data/returns_state.h"

#include "data/held_list.h"
#include "data/returns_repository.h"

#include <QPointer>

namespace larkmend::data {

ReturnsState::ReturnsState(QObject* parent)
    : QObject(parent)
{
    m_sales.page = PagedListState<SalesReturn>::over<ReturnsRepository>(
        &ReturnsRepository::countSalesReturns, &ReturnsRepository::listSalesReturnsPage,
        QStringLiteral("Error fetching paginated sales returns: "), this);
    m_purchases.page = PagedListState<PurchaseReturn>::over<ReturnsRepository>(
        &ReturnsRepository::countPurchaseReturns, &ReturnsRepository::listPurchaseReturnsPage,
        QStringLiteral("Error fetching paginated purchase returns: "), this);
    connect(m_sales.page, &PagedListBase::changed, this, &ReturnsState::changed);
    connect(m_purchases.page, &PagedListBase::changed, this, &ReturnsState::changed);
    DataChanges::instance().follow(this, ChangedTable::SalesReturns, [this](DataChange change) {
        return followChange(&ReturnsState::m_sales, &ReturnsRepository::getSalesReturn, std::move(change));
    });
    DataChanges::instance().follow(this, ChangedTable::PurchaseReturns, [this](DataChange change) {
        return followChange(&ReturnsState::m_purchases, &ReturnsRepository::getPurchaseReturn, std::move(change));
    });
}

QCoro::Task<bool> ReturnsState::load(qint64 companyId)
{
    QPointer<ReturnsState> self(this);
    const ReturnsRepository repository;
    auto sales = repository.listSalesReturns(companyId);
    QList<SalesReturn> salesReturns = co_await sales;
    if (!self || m_companyId != companyId)
        co_return false;
    m_sales.all = std::move(salesReturns);
    auto purchases = repository.listPurchaseReturns(companyId);
    QList<PurchaseReturn> purchaseReturns = co_await purchases;
    if (!self || m_companyId != companyId)
        co_return false;
    m_purchases.all = std::move(purchaseReturns);
    co_return true;
}

template<typename Return>
QCoro::Task<void>
ReturnsState::followChange(Held<Return> ReturnsState::*held,
                           QCoro::Task<std::optional<Return>> (ReturnsRepository::*get)(CompanyId, Id<Return>) const,
                           DataChange change)
{
    if (m_companyId == -1 || m_companyId != change.companyId)
        co_return;
    QPointer<ReturnsState> self(this);
    const CompanyId companyId = change.companyId;
    const ReturnsRepository repository;
    bool left = false;
    for (const qint64 returnId : std::as_const(change.ids)) {
        auto reading = (repository.*get)(companyId, Id<Return>(returnId));
        const std::optional<Return> stored = co_await reading;
        if (!self || m_companyId != companyId.value())
            co_return;
        replaceRow((this->*held).all, returnId, stored, NewestFirst<&Return::returnDate>());
        left = left || !stored;
    }
    // Back from an emptied last page after a delete.
    auto paging = (this->*held).page->fetchAfterWrite(companyId, std::nullopt, left);
    co_await paging;
    if (self)
        emit changed();
}

// The repository tells each write, and this holder follows it with the others.
QCoro::Task<qint64> ReturnsState::addSalesReturn(SalesReturn salesReturn, QList<SalesReturnItem> items)
{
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
