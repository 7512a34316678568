/*
 * Checks the rules the company repository keeps in the table: names are unique and compared
 * exactly, the list has a fixed order, and the default flag moves as a whole or not at all. The
 * tests store companies through the repository or, where the default flag must stay unset, through
 * the fixture. They then read the list back and reduce it to the names that carry the flag.
 */
#include "await.h"
#include "database_fixture.h"
#include "test_registry.h"

#include "data/company_repository.h"
#include "platform/sqlite/database_error.h"

#include <QtTest>

using namespace larkmend;
using larkmend::test::await;

namespace {

// The signature is filled in on purpose: the insert test reads it back empty, which shows that the
// insert leaves it out. With no signature here that check would prove nothing.
data::Company company(const QString& name, bool isDefault = false)
{
    data::Company company;
    company.name = name;
    company.username = QStringLiteral("owner");
    company.password = QStringLiteral("salt$hash");
    company.isDefault = isDefault;
    company.createdAt = {QDateTime(QDate(2025, 3, 4), QTime(10, 0))};
    company.signatureBase64 = QStringLiteral("U2lnbmVk");
    return company;
}

// The names of the default companies.
QStringList defaults(const QList<data::Company>& companies)
{
    QStringList names;
    for (const data::Company& company : companies) {
        // Collecting the names in a list lets a test tell no default, one default and several
        // apart, which a lookup of a single default would hide.
        if (company.isDefault)
            names << company.name;
    }
    return names;
}

} // namespace

class CompanyRepositoryTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each data row as well as each plain test, so a row
    // that needs an empty table gets one.
    void init() { m_fixture = std::make_unique<test::DatabaseFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void insertedCompanies_data()
    {
        QTest::addColumn<bool>("firstExists");
        QTest::addColumn<bool>("recordDefault");
        QTest::addColumn<QStringList>("expectedDefaults");
        QTest::newRow("the first company becomes the default") << false << false << QStringList{"Second"};
        // First holds no flag and Second asks for none, so the company table ends up without a
        // default. An insert promotes a company when the table is empty, not when a default is
        // missing.
        QTest::newRow("a later one keeps its own flag") << true << false << QStringList{};
        QTest::newRow("a later default keeps its flag too") << true << true << QStringList{"Second"};
    }

    // The first company of the table is stored without the default flag, so only the inserted one can hold it.
    void insertedCompanies()
    {
        QFETCH(bool, firstExists);
        QFETCH(bool, recordDefault);
        QFETCH(QStringList, expectedDefaults);
        if (firstExists)
            m_fixture->addCompany("First");
        const data::CompanyRepository repository;
        const qint64 id = await(repository.insertCompany(company("Second", recordDefault)));

        QCOMPARE(defaults(await(repository.listCompanies())), expectedDefaults);
        const auto stored = await(repository.findCompanyById(id));
        QVERIFY(stored);
        QCOMPARE(stored->name, QStringLiteral("Second"));
        // The signature is added later by an update.
        QCOMPARE(stored->signatureBase64, QString());
    }

    void aTakenNameFailsTheInsert()
    {
        const data::CompanyRepository repository;
        await(repository.insertCompany(company("Sharma Repairs")));
        QVERIFY_THROWS_EXCEPTION(sqlite::DatabaseError, await(repository.insertCompany(company("Sharma Repairs"))));
        // The failed insert leaves the first company in place and adds no second row.
        QCOMPARE(await(repository.listCompanies()).size(), 1);
    }

    void namesCompareExactly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("found");
        QTest::newRow("same name") << "Sharma Repairs" << true;
        QTest::newRow("other letter case") << "sharma repairs" << false;
        QTest::newRow("trailing space") << "Sharma Repairs " << false;
    }

    void namesCompareExactly()
    {
        QFETCH(QString, name);
        QFETCH(bool, found);
        m_fixture->addCompany("Sharma Repairs");
        const data::CompanyRepository repository;
        // Both lookups must give the same answer, or a name could be reported as free and still be
        // found.
        QCOMPARE(await(repository.companyNameExists(name)), found);
        QCOMPARE(await(repository.findCompanyByName(name)).has_value(), found);
    }

    void listIsInCharacterCodeOrder()
    {
        m_fixture->addCompany("apex");
        m_fixture->addCompany("Zeta");
        m_fixture->addCompany("Bharat");
        QStringList names;
        for (const data::Company& company : await(data::CompanyRepository().listCompanies()))
            names << company.name;
        // Capitals come before small letters in character codes, Z being 90 and a being 97, so
        // Zeta precedes apex. An order that ignores letter case would put apex first.
        QCOMPARE(names, (QStringList{"Bharat", "Zeta", "apex"}));
    }

    void markDefaultCompany_data()
    {
        QTest::addColumn<QString>("target"); // a company's name, or "" for an id of no company
        QTest::addColumn<bool>("refused");   // the database refuses to set the flag
        QTest::addColumn<QStringList>("expectedDefaults");
        QTest::newRow("another company") << "Second" << false << QStringList{"Second"};
        QTest::newRow("the default again") << "First" << false << QStringList{"First"};
        // The flags are cleared first and the new one is set second. With an id that matches no
        // row the second step changes nothing, so no default is left.
        QTest::newRow("no such company") << "" << false << QStringList{};
        QTest::newRow("a failure changes no flag") << "Second" << true << QStringList{"First"};
    }

    void markDefaultCompany()
    {
        QFETCH(QString, target);
        QFETCH(bool, refused);
        QFETCH(QStringList, expectedDefaults);
        const data::CompanyRepository repository;
        // Braced initialisers are evaluated from left to right, so First goes into the empty table
        // and becomes the default, and Second stays without the flag. The expected results rest on
        // that starting state.
        const QHash<QString, qint64> ids{{"First", await(repository.insertCompany(company("First")))},
                                         {"Second", await(repository.insertCompany(company("Second")))},
                                         {"", -1}};
        if (refused) {
            // Lets the clearing of every flag through and fails the second step.
            await(m_fixture->database().execute(
                "CREATE TRIGGER refuse_default BEFORE UPDATE OF is_default ON companies WHEN NEW.is_default = 1 "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
            // The error comes after First has lost its flag within the operation. Finding First as
            // the default below therefore shows that the clearing was undone together with the
            // failed step.
            QVERIFY_THROWS_EXCEPTION(sqlite::DatabaseError, await(repository.markDefaultCompany(ids.value(target))));
        } else {
            await(repository.markDefaultCompany(ids.value(target)));
        }
        QCOMPARE(defaults(await(repository.listCompanies())), expectedDefaults);
    }

private:
    std::unique_ptr<test::DatabaseFixture> m_fixture;
};

LARKMEND_TEST_GUILESS_MAIN(CompanyRepositoryTest)
#include "tst_company_repository.moc"
