/*
 * Keeps one page of vendors in step with the table: writes go out through a repository, and the
 * page is loaded again when word of a change to the vendors arrives, not by the write methods
 * themselves. The three writes differ only in the call they pass to store(). followChange() then
 * ignores changes of companies that are not followed.
 */
#include "data/vendors_state.h"

#include "data/repository_queries.h"
#include "data/vendor_repository.h"

#include <QPointer>

namespace larkmend::data {

VendorsState::VendorsState(QObject* parent)
    : QObject(parent)
    , m_page(PagedListState<Vendor>::over<VendorRepository>(&VendorRepository::countVendors,
                                                            &VendorRepository::listVendors,
                                                            QStringLiteral("Error fetching vendors: "), this))
{
    connect(m_page, &PagedListBase::changed, this, &VendorsState::changed);
    DataChanges::instance().follow(this, ChangedTable::Vendors,
                                   [this](DataChange change) { return followChange(std::move(change)); });
}

void VendorsState::setCurrentCompany(qint64 companyId)
{
    if (!m_followedCompany.moveTo(companyId))
        return;
    // The reset comes before the load, which would otherwise ask for the old company's offset and
    // search.
    m_page->reset();
    fetchVendorsPage(companyId); // started, not awaited
}

template<typename Write>
QCoro::Task<void> VendorsState::store(CompanyId companyId, Write write)
{
    // The repository and the write live in this coroutine until the awaited task ends, so the
    // write may hold a reference to the repository.
    const VendorRepository repository;
    auto writing = m_followedCompany.own(this, companyId.value(), write(repository));
    co_await writing;
}

QCoro::Task<void> VendorsState::followChange(DataChange change)
{
    if (!m_followedCompany.follows(change.companyId))
        co_return;
    auto fetching = m_page->fetchAfterDelete(change.companyId);
    co_await fetching;
}

QCoro::Task<void> VendorsState::fetchVendorsPage(CompanyId companyId)
{
    return m_page->fetch(companyId);
}

QCoro::Task<void> VendorsState::addVendor(Vendor vendor)
{
    // Read before the capture below moves the vendor away.
    const CompanyId companyId = vendor.companyId;
    return store(companyId, [vendor = std::move(vendor)](const VendorRepository& repository) {
        return repository.insertVendor(vendor);
    });
}

QCoro::Task<void> VendorsState::updateVendor(Vendor vendor)
{
    const CompanyId companyId = vendor.companyId;
    return store(companyId, [vendor = std::move(vendor)](const VendorRepository& repository) {
        // A count of 0 rows becomes an error here.
        return requireRowChanged(repository.updateVendorRecord(vendor), QStringLiteral("Vendor"));
    });
}

QCoro::Task<void> VendorsState::softDeleteVendor(CompanyId companyId, Id<Vendor> vendorId)
{
    return store(companyId, [companyId, vendorId](const VendorRepository& repository) {
        return requireRowChanged(repository.markVendorDeleted(companyId, vendorId), QStringLiteral("Vendor"));
    });
}

} // namespace larkmend::data
