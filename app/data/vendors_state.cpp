#include "data/vendors_state.h"

#include "data/page_read.h"
#include "data/vendor_repository.h"
#include "platform/console.h"

#include <QPointer>

namespace larkmend::data {

VendorsState::VendorsState(QObject* parent)
    : QObject(parent)
{
}

template<typename Write>
QCoro::Task<void> VendorsState::storeThenReload(qint64 companyId, Write write)
{
    QPointer<VendorsState> self(this);
    const VendorRepository repository;
    auto writing = write(repository);
    co_await writing;
    if (!self)
        co_return;
    auto fetching = fetchVendorsPage(companyId);
    co_await fetching;
}

QCoro::Task<void> VendorsState::fetchVendorsPage(qint64 companyId)
{
    QPointer<VendorsState> self(this);
    const quint64 ticket = m_pageGeneration.begin();
    m_loading.begin();
    emit changed();

    auto reading = readPage<Vendor, VendorRepository>(companyId, m_page.offset(), m_page.searchQuery,
                                                      &VendorRepository::countVendors, &VendorRepository::listVendors);
    const PageRead<Vendor> read = co_await reading;
    if (!self)
        co_return;
    if (m_pageGeneration.isCurrent(ticket)) {
        read.applyTo(m_page);
        if (read.failure)
            platform::consoleLine(QStringLiteral("Error fetching vendors: ") + *read.failure);
    }
    m_loading.end();
    emit changed();
}

QCoro::Task<void> VendorsState::searchVendors(qint64 companyId, QString text)
{
    m_page.searchQuery = std::move(text);
    m_page.currentPage = 0;
    auto fetching = fetchVendorsPage(companyId);
    co_await fetching;
}

QCoro::Task<void> VendorsState::nextVendorsPage(qint64 companyId)
{
    if (!m_page.hasNextPage())
        co_return;
    ++m_page.currentPage;
    auto fetching = fetchVendorsPage(companyId);
    co_await fetching;
}

QCoro::Task<void> VendorsState::previousVendorsPage(qint64 companyId)
{
    if (!m_page.hasPreviousPage())
        co_return;
    --m_page.currentPage;
    auto fetching = fetchVendorsPage(companyId);
    co_await fetching;
}

QCoro::Task<void> VendorsState::goToVendorsPage(qint64 companyId, int page)
{
    if (!m_page.isValidPage(page))
        co_return;
    m_page.currentPage = page;
    auto fetching = fetchVendorsPage(companyId);
    co_await fetching;
}

QCoro::Task<void> VendorsState::addVendor(Vendor vendor)
{
    const qint64 companyId = vendor.companyId;
    return storeThenReload(companyId, [vendor = std::move(vendor)](const VendorRepository& repository) {
        return repository.insertVendor(vendor);
    });
}

QCoro::Task<void> VendorsState::updateVendor(Vendor vendor)
{
    const qint64 companyId = vendor.companyId;
    return storeThenReload(companyId, [vendor = std::move(vendor)](const VendorRepository& repository) {
        return repository.updateVendorRecord(vendor);
    });
}

QCoro::Task<void> VendorsState::softDeleteVendor(CompanyId companyId, Id<Vendor> vendorId)
{
    return storeThenReload(companyId.value(), [companyId, vendorId](const VendorRepository& repository) {
        return repository.markVendorDeleted(companyId, vendorId);
    });
}

} // namespace larkmend::data
