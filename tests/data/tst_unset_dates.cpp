/*
 * Checks that a bill without a date and a client without a creation date are refused and leave no
 * row behind. Each test starts on a fresh fixture database holding one company, made in init() and
 * dropped in cleanup(). The tests write through the repositories, then count rows with raw SQL, so
 * a record that the lists would leave out still shows.
 */
#include "await.h"
#include "database_fixture.h"
#include "test_registry.h"

#include "data/business_repository.h"
#include "data/client_repository.h"
#include "platform/app_error.h"

#include <QtTest>

using namespace larkmend;
using larkmend::test::await;

namespace {

int count(test::DatabaseFixture& db, const QString& table)
{
    // The table name is joined into the text because SQL binds values, not names, so pass only
    // literals here. COUNT(*) without GROUP BY gives one row even for an empty table, so first()
    // has a row to read.
    return await(db.database().rawQuery("SELECT COUNT(*) AS n FROM " + table)).first().value("n").toInt();
}

} // namespace

// A record without a date would be stored with an empty one and then left out of every list, which filters and
// orders by date, while its lines still count (a bill's lines still take stock away).
class UnsetDatesTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_db = std::make_unique<test::DatabaseFixture>();
        m_company = m_db->addCompany("Sharma Repairs");
    }

    void cleanup() { m_db.reset(); }

    void aBillWithoutADateIsRefusedWithItsLines()
    {
        data::Client client;
        client.companyId = m_company;
        client.name = "Asha";
        // The client needs its date, or its own insert would throw before the bill is tried.
        client.createdAt = {QDateTime::currentDateTime()};
        data::Product product;
        product.companyId = m_company;
        product.name = "Screen";
        data::Invoice bill;
        bill.companyId = m_company;
        bill.clientId = await(data::ClientRepository().insertClient(client));
        bill.invoiceNumber = "INV-1";
        data::InvoiceItem line;
        line.productId = await(data::BusinessRepository().insertProduct(product));
        line.quantity = 2;

        try {
            await(data::BusinessRepository().insertInvoice(bill, {line}));
            QFAIL("a bill without a date must be refused");
        } catch (const platform::AppError& error) {
            QCOMPARE(error.message(), QStringLiteral("The date is not set; the record was not stored."));
        }
        // Both tables are counted, since a refusal after the first insert could leave the bill or
        // its line behind.
        QCOMPARE(count(*m_db, "invoices"), 0);
        QCOMPARE(count(*m_db, "invoice_items"), 0);
    }

    void aClientWithoutACreationDateIsRefused()
    {
        data::Client client;
        client.companyId = m_company;
        client.name = "Asha";
        QVERIFY_THROWS_EXCEPTION(platform::AppError, await(data::ClientRepository().insertClient(client)));
        QCOMPARE(count(*m_db, "clients"), 0);
    }

private:
    std::unique_ptr<test::DatabaseFixture> m_db;
    qint64 m_company = 0;
};

LARKMEND_TEST_GUILESS_MAIN(UnsetDatesTest)
#include "tst_unset_dates.moc"
