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
}

void VendorsState::setCurrentCompany(qint64 companyId)
{
    if (!m_followedCompany.moveTo(companyId))
        return;
    m_page->reset();
    fetchVendorsPage(companyId); // started, not awaited
}

template<typename Write>
QCoro::Task<void> VendorsState::storeThenReload(CompanyId companyId, bool deletes, Write write)
{
    QPointer<VendorsState> self(this);
    const VendorRepository repository;
    auto writing = write(repository);
    co_await writing;
    if (!self)
        co_return;
    auto fetching = deletes ? m_page->fetchAfterDelete(companyId) : m_page->fetch(companyId);
    co_await fetching;
}

QCoro::Task<void> VendorsState::fetchVendorsPage(CompanyId companyId)
{
    return m_page->fetch(companyId);
}

QCoro::Task<void> VendorsState::addVendor(Vendor vendor)
{
    const CompanyId companyId = vendor.companyId;
    return storeThenReload(companyId, false, [vendor = std::move(vendor)](const VendorRepository& repository) {
        return repository.insertVendor(vendor);
    });
}

QCoro::Task<void> VendorsState::updateVendor(Vendor vendor)
{
    const CompanyId companyId = vendor.companyId;
    return storeThenReload(companyId, false, [vendor = std::move(vendor)](const VendorRepository& repository) {
        return requireRowChanged(repository.updateVendorRecord(vendor), QStringLiteral("Vendor"));
    });
}

QCoro::Task<void> VendorsState::softDeleteVendor(CompanyId companyId, Id<Vendor> vendorId)
{
    return storeThenReload(companyId, true, [companyId, vendorId](const VendorRepository& repository) {
        return requireRowChanged(repository.markVendorDeleted(companyId, vendorId), QStringLiteral("Vendor"));
    });
}

} // namespace larkmend::data
