#pragma once

#include "data/company_records.h"
#include "data/data_change.h"
#include "data/paged_list_state.h"
#include "data/record_id.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

namespace larkmend::data {

// The vendors of the screens: one page of the company's vendors with its search. Company-blind: each operation
// takes the company from its caller and the holder keeps what the last call loaded. A load that a newer load of
// the page has overtaken is dropped. Emits changed() whenever the loading flag or the page changes.
class VendorsState : public QObject {
    Q_OBJECT
public:
    explicit VendorsState(QObject* parent = nullptr);

    // The session's company: a new one starts the load of its page (not awaited), from the first page without a
    // search; the company already followed, or none (-1), loads nothing.
    void setCurrentCompany(qint64 companyId);

    // The page as the list screens bind to it: its loads, search and moves.
    PagedListState<Vendor>& pagedVendors() { return *m_page; }
    bool isLoading() const { return m_page->isLoading(); }

    // Reloads the page the list stands on, with its search text.
    QCoro::Task<void> fetchVendorsPage(CompanyId companyId);

    // Each stores; the page of the vendor's company follows the write. A failed store reaches the caller and
    // reloads nothing; so does an update or delete of an id that is no vendor of the company.
    QCoro::Task<void> addVendor(Vendor vendor);
    QCoro::Task<void> updateVendor(Vendor vendor);
    QCoro::Task<void> softDeleteVendor(CompanyId companyId, Id<Vendor> vendorId);

signals:
    void changed();

private:
    template<typename Write>
    QCoro::Task<void> store(CompanyId companyId, Write write);
    // After a committed write of the company's vendors: the page again, moved back from an emptied last page.
    QCoro::Task<void> followChange(DataChange change);

    FollowedCompany m_followedCompany;

    PagedListState<Vendor>* m_page;
};

} // namespace larkmend::data
