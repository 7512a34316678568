#pragma once

#include "data/app_database.h"
#include "data/company_records.h"
#include "data/record_id.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace larkmend::data {

// The SQL of the `vendors` table. Vendors are never removed: a deleted one keeps its row with `is_deleted` 1
// and leaves every list and count here. A vendor is reached by its id only within its own company. An empty
// search text means no search; otherwise name, mobile, e-mail and state are matched with LIKE.
class VendorRepository {
public:
    explicit VendorRepository(AppDatabase& database = AppDatabase::instance());

    // A page of 10, newest first.
    QCoro::Task<QList<Vendor>> listVendors(CompanyId companyId, int offset, QString search) const;
    // The number of vendors the same search lists, without limit and offset.
    QCoro::Task<qint64> countVendors(CompanyId companyId, QString search) const;
    // Every vendor of the company that is not deleted, by name.
    QCoro::Task<QList<Vendor>> getAllVendors(CompanyId companyId) const;
    QCoro::Task<qint64> insertVendor(Vendor vendor) const;
    // Rewrites every column of the row of the vendor's id within the vendor's company; returns the rows changed.
    QCoro::Task<int> updateVendorRecord(Vendor vendor) const;
    // Returns the rows changed: 0 for an id of no vendor of the company.
    QCoro::Task<int> markVendorDeleted(CompanyId companyId, Id<Vendor> vendorId) const;

private:
    AppDatabase& m_database;
};

} // namespace larkmend::data
