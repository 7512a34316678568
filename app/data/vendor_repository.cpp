#include "data/vendor_repository.h"

#include "data/query_parts.h"
#include "data/record_list.h"
#include "data/row_reader.h"

namespace larkmend::data {

namespace {

const QString kVendors = QStringLiteral("vendors");

} // namespace

VendorRepository::VendorRepository(AppDatabase& database)
    : m_database(database)
{
}

QCoro::Task<QList<Vendor>> VendorRepository::listVendors(qint64 companyId, int offset, QString search) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    sqlite::QueryOptions options;
    options.orderBy = QStringLiteral("id DESC");
    options.limit = 10;
    options.offset = offset;
    if (search.isEmpty()) {
        options.where = QStringLiteral("company_id = ? AND is_deleted = 0");
        options.whereArgs = {companyId};
    } else {
        const QString pattern = searchPattern(search);
        options.where = QStringLiteral("company_id = ? AND is_deleted = 0 AND "
                                       "(name LIKE ? OR mobile LIKE ? OR email LIKE ? OR state LIKE ?)");
        options.whereArgs = {companyId, pattern, pattern, pattern, pattern};
    }
    auto reading = queryRecordList<Vendor>(db, kVendors, std::move(options));
    co_return co_await reading;
}

QCoro::Task<qint64> VendorRepository::countVendors(qint64 companyId, QString search) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    QString sql = QStringLiteral("SELECT COUNT(*) FROM vendors WHERE company_id = ? AND is_deleted = 0");
    QVariantList args{companyId};
    if (!search.isEmpty()) {
        const QString pattern = searchPattern(search);
        sql = QStringLiteral("SELECT COUNT(*) FROM vendors\n"
                             "WHERE company_id = ? AND is_deleted = 0\n"
                             "AND (name LIKE ? OR mobile LIKE ? OR email LIKE ? OR state LIKE ?)");
        args << pattern << pattern << pattern << pattern;
    }
    auto counting = db.rawQuery(std::move(sql), std::move(args));
    const sqlite::Rows rows = co_await counting;
    co_return firstInteger(rows);
}

QCoro::Task<QList<Vendor>> VendorRepository::getAllVendors(qint64 companyId) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    sqlite::QueryOptions options;
    options.where = QStringLiteral("company_id = ? AND is_deleted = 0");
    options.whereArgs = {companyId};
    options.orderBy = QStringLiteral("name ASC");
    auto reading = queryRecordList<Vendor>(db, kVendors, std::move(options));
    co_return co_await reading;
}

QCoro::Task<qint64> VendorRepository::insertVendor(Vendor vendor) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    auto inserting = db.insert(kVendors, vendor.toRow());
    co_return co_await inserting;
}

QCoro::Task<int> VendorRepository::updateVendorRecord(Vendor vendor) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    auto updating = db.update(kVendors, vendor.toRow(), kIdInCompany, {nullable(vendor.id), vendor.companyId});
    co_return co_await updating;
}

QCoro::Task<int> VendorRepository::markVendorDeleted(qint64 companyId, qint64 vendorId) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    sqlite::Row deleted{{QStringLiteral("is_deleted"), flagValue(true)}};
    auto updating = db.update(kVendors, std::move(deleted), kIdInCompany, {vendorId, companyId});
    co_return co_await updating;
}

} // namespace larkmend::data
