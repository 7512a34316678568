/*
 * Lists, counts and changes a company's vendors. Deletion only flags a row, and the listings and
 * the count filter flagged rows out. A search text is matched against name, mobile, email and
 * state, with the same condition in the page query and the count so that the total fits the pages.
 * Writes are wrapped in an announcement of the change.
 */
#include "data/vendor_repository.h"

#include "data/data_change.h"
#include "data/repository_queries.h"
#include "data/row_reader.h"

namespace larkmend::data {

namespace {

const QString kVendors = QStringLiteral("vendors");
// Holds one placeholder, so the company id has to be the first bound value wherever this is
// extended.
const QString kLiveOfCompany = QStringLiteral("company_id = ? AND is_deleted = 0");

} // namespace

VendorRepository::VendorRepository(AppDatabase& database)
    : m_database(database)
{
}

QCoro::Task<QList<Vendor>> VendorRepository::listVendors(CompanyId companyId, int offset, QString search) const
{
    sqlite::QueryOptions options;
    if (search.isEmpty()) {
        // Ids are unique, so this order is total and rows do not swap places between pages.
        options = listOptions(kLiveOfCompany, {companyId.value()}, QStringLiteral("id DESC"));
    } else {
        const QString pattern = searchPattern(search);
        // The parentheses matter: AND binds tighter than OR, so without them a match on mobile
        // would list deleted vendors and those of other companies. Five placeholders take five
        // values: for company 7 these are 7, then the pattern four times. ESCAPE lets a backslash
        // in the pattern make the following % or _ literal.
        options =
            listOptions(kLiveOfCompany + QStringLiteral(" AND (name LIKE ? ESCAPE '\\' OR mobile LIKE ? ESCAPE '\\' OR "
                                                        "email LIKE ? ESCAPE '\\' OR state LIKE ? ESCAPE '\\')"),
                        {companyId.value(), pattern, pattern, pattern, pattern}, QStringLiteral("id DESC"));
    }
    return queryRecords<Vendor>(m_database, kVendors, pageOptions(std::move(options), offset));
}

QCoro::Task<qint64> VendorRepository::countVendors(CompanyId companyId, QString search) const
{
    if (search.isEmpty())
        return queryCount(m_database,
                          QStringLiteral("SELECT COUNT(*) FROM vendors WHERE company_id = ? AND is_deleted = 0"),
                          {companyId.value()});
    const QString pattern = searchPattern(search);
    // Keep this condition in step with the one in listVendors, or the count and the pages
    // disagree.
    return queryCount(m_database,
                      QStringLiteral("SELECT COUNT(*) FROM vendors\n"
                                     "WHERE company_id = ? AND is_deleted = 0\n"
                                     "AND (name LIKE ? ESCAPE '\\' OR mobile LIKE ? ESCAPE '\\' OR email LIKE ? ESCAPE "
                                     "'\\' OR state LIKE ? ESCAPE '\\')"),
                      {companyId.value(), pattern, pattern, pattern, pattern});
}

// Unpaged and sorted by name, where listVendors goes by id.
QCoro::Task<QList<Vendor>> VendorRepository::getAllVendors(CompanyId companyId) const
{
    return queryRecords<Vendor>(m_database, kVendors,
                                listOptions(kLiveOfCompany, {companyId.value()}, QStringLiteral("name ASC")));
}

QCoro::Task<qint64> VendorRepository::insertVendor(Vendor vendor) const
{
    const qint64 companyId = vendor.companyId;
    return announceAdded(insertRow(m_database, kVendors, vendor.toRow()), ChangedTable::Vendors, companyId);
}

QCoro::Task<int> VendorRepository::updateVendorRecord(Vendor vendor) const
{
    const qint64 companyId = vendor.companyId;
    const qint64 vendorId = vendor.id.value_or(-1);
    return announceWritten(
        updateCompanyRow(m_database, kVendors, vendor.toRow(), companyId, vendor.id, QStringLiteral("Vendor")),
        ChangedTable::Vendors, companyId, vendorId);
}

// The row stays in the table, so its id remains resolvable for records that refer to it.
QCoro::Task<int> VendorRepository::markVendorDeleted(CompanyId companyId, Id<Vendor> vendorId) const
{
    return announceWritten(
        setCompanyRowFlag(m_database, kVendors, QStringLiteral("is_deleted"), companyId, vendorId.value()),
        ChangedTable::Vendors, companyId.value(), vendorId.value());
}

} // namespace larkmend::data
