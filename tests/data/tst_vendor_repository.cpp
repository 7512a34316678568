/*
 * Checks that vendors are listed by name within one company, that writes by id stay in that
 * company, and that deleting a vendor only marks its row. Compile-time assertions first fix the
 * argument types of markVendorDeleted, so a mistake there stops the build before a test runs. The
 * run-time tests then add vendors for two companies through addVendor() and compare the names the
 * repository lists.
 */
#include "await.h"
#include "record_keys.h"
#include "test_registry.h"
#include "two_company_fixture.h"

#include "data/vendor_repository.h"

#include <QtTest>

#include <type_traits>

using namespace larkmend;
using larkmend::test::await;

namespace {

// A row is reached by (company, row id) in that order only: the pair swapped, or given as bare numbers, does not
// compile, and one table's id is not taken for another's.
using MarkVendorDeleted = decltype(&data::VendorRepository::markVendorDeleted);
// This positive check gives the refusals below their meaning: if the method's signature changed
// altogether, they would still pass and this one would fail.
static_assert(
    std::is_invocable_v<MarkVendorDeleted, const data::VendorRepository&, data::CompanyId, data::Id<data::Vendor>>);
static_assert(
    !std::is_invocable_v<MarkVendorDeleted, const data::VendorRepository&, data::Id<data::Vendor>, data::CompanyId>);
static_assert(!std::is_invocable_v<MarkVendorDeleted, const data::VendorRepository&, qint64, qint64>);
static_assert(
    !std::is_invocable_v<MarkVendorDeleted, const data::VendorRepository&, data::CompanyId, data::Id<data::Client>>);
static_assert(!std::is_convertible_v<data::Id<data::Vendor>, data::CompanyId>);

data::Vendor vendor(qint64 companyId, const QString& name)
{
    data::Vendor vendor;
    vendor.companyId = companyId;
    vendor.name = name;
    vendor.createdAt = {QDateTime(QDate(2025, 3, 4), QTime(10, 0))};
    return vendor;
}

// Returns the new row's id as a bare number; callers wrap it in data::Id<data::Vendor> before a
// call that takes a typed id.
qint64 addVendor(qint64 companyId, const QString& name)
{
    return await(data::VendorRepository().insertVendor(vendor(companyId, name)));
}

QStringList names(const QList<data::Vendor>& vendors)
{
    return test::keysOf(vendors, &data::Vendor::name);
}

} // namespace

class VendorRepositoryTest : public test::TwoCompanyTest {
    Q_OBJECT

private slots:
    void allVendorsAreTheLiveOnesByName()
    {
        addVendor(m_company, "Zeta");
        addVendor(m_company, "Alpha");
        // Beta would sort between Alpha and Zeta, so its absence from the result shows the
        // deletion and not the end of the list.
        const qint64 deleted = addVendor(m_company, "Beta");
        await(data::VendorRepository().markVendorDeleted(m_company, data::Id<data::Vendor>(deleted)));
        addVendor(m_other, "Gamma");
        QCOMPARE(names(await(data::VendorRepository().getAllVendors(m_company))), (QStringList{"Alpha", "Zeta"}));
    }

    void writesByIdStayInTheirCompany()
    {
        const data::VendorRepository repository;
        const qint64 mine = addVendor(m_company, "Mine");
        const qint64 theirs = addVendor(m_other, "Theirs");

        QCOMPARE(await(repository.markVendorDeleted(m_company, data::Id<data::Vendor>(theirs))), 0);
        data::Vendor renamed = vendor(m_company, "Renamed");
        // The company stays m_company while the id is the other company's, so the update returns
        // 0; with the id set to mine below, the same record changes one row.
        renamed.id = theirs;
        QCOMPARE(await(repository.updateVendorRecord(renamed)), 0);
        QCOMPARE(names(await(repository.getAllVendors(m_other))), QStringList{"Theirs"});

        renamed.id = mine;
        QCOMPARE(await(repository.updateVendorRecord(renamed)), 1);
        QCOMPARE(names(await(repository.getAllVendors(m_company))), QStringList{"Renamed"});
        QCOMPARE(await(repository.markVendorDeleted(m_company, data::Id<data::Vendor>(mine))), 1);
        QCOMPARE(await(repository.countVendors(m_company, "")), 0);
        // The raw query passes by the repository's filter on deleted vendors and shows that the
        // row is still stored with its mark.
        const sqlite::Rows kept =
            await(m_fixture->database().rawQuery("SELECT is_deleted FROM vendors WHERE id = ?", {mine}));
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().value("is_deleted").toLongLong(), 1);
    }
};

LARKMEND_TEST_GUILESS_MAIN(VendorRepositoryTest)
#include "tst_vendor_repository.moc"
