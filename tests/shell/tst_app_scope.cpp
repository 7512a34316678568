/*
 * Checks that one session signal, currentCompanyChanged, makes the five data holders of an
 * AppScope load the company it names. Two companies are written beforehand whose rows carry the
 * company's own name, so a holder that still shows the other company is caught by its text. The
 * test emits the signal itself instead of logging in, waits for the loads to end and compares each
 * holder's rows with that one name.
 */
#include "await.h"
#include "database_fixture.h"
#include "record_keys.h"
#include "stored_rows.h"
#include "test_registry.h"

#include "data/business_data_state.h"
#include "data/business_repository.h"
#include "data/clients_state.h"
#include "data/inward_entries_state.h"
#include "data/inward_entry_repository.h"
#include "data/payment_repository.h"
#include "data/payments_state.h"
#include "data/vendors_state.h"
#include "shell/app_scope.h"
#include "shell/app_state.h"

#include <QtTest>

using namespace larkmend;
using larkmend::test::await;

class AppScopeTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_fixture = std::make_unique<test::DatabaseFixture>();
        m_sharma = addShop("Sharma Repairs");
        m_verma = addShop("Verma Mobiles");
    }

    void cleanup() { m_fixture.reset(); }

    // The holders follow the session's company by themselves. Every client is read once a screen has asked for
    // them, and from then on at each switch.
    void everyHolderFollowsTheSessionsCompany()
    {
        // The scope is built after init() has filled the database and is destroyed when the test
        // returns, before cleanup() drops the fixture.
        shell::AppScope scope;
        data::ClientsState& clients = scope.clients();
        data::VendorsState& vendors = scope.vendors();
        data::PaymentsState& payments = scope.payments();
        data::InwardEntriesState& jobs = scope.inwardEntries();
        data::BusinessDataState& business = scope.businessData();

        bool clientsAskedFor = false;
        // The first round shows that a company loads at all, the second that a switch replaces its
        // rows: a leftover would show as "Verma Mobiles" where "Sharma Repairs" alone is expected.
        for (const auto& [company, name] : {std::pair{m_verma, QStringLiteral("Verma Mobiles")},
                                            std::pair{m_sharma, QStringLiteral("Sharma Repairs")}}) {
            emit scope.session().currentCompanyChanged(company);
            const auto settled = [&] {
                return !clients.isLoading() && !vendors.isLoading() && !payments.isLoading() && !jobs.isLoading() &&
                       !business.isLoading();
            };
            QTRY_VERIFY(settled());
            const QStringList expected{name};
            if (!clientsAskedFor) {
                // The announcement fills the paged client list but not this full one. In the
                // second round nothing is fetched here, so the names compared below must come from
                // the switch.
                QVERIFY(clients.allClients().isEmpty());
                await(clients.fetchAllClients(company));
                clientsAskedFor = true;
            }
            QTRY_COMPARE(test::keysOf(clients.allClients(), &data::Client::name), expected);
            QCOMPARE(test::keysOf(clients.pagedClients().list().pageRows, &data::Client::name), expected);
            QCOMPARE(test::keysOf(vendors.pagedVendors().list().pageRows, &data::Vendor::name), expected);
            QCOMPARE(test::keysOf(payments.page().pageRows, &data::Payment::remarks), expected);
            QTRY_COMPARE(test::keysOf(jobs.page().pageRows, &data::InwardEntry::jobId), expected);
            QCOMPARE(business.currentCompanyId(), company);
            QCOMPARE(test::keysOf(business.allEquipments(), &data::Equipment::name), expected);
        }
    }

private:
    // A company whose every list holds one row named after it.
    qint64 addShop(const QString& name)
    {
        // The company comes first because its id goes into every other row, and the client second
        // because the payment and the job refer to it.
        const qint64 company = m_fixture->addCompany(name);
        sqlite::Database db = m_fixture->database();
        const qint64 client = test::addClient(db, company, name);
        test::addVendor(db, company, name);
        data::Payment payment;
        payment.companyId = company;
        payment.clientId = client;
        payment.amount = 100.0;
        payment.date = QStringLiteral("2025-03-01");
        // The payment carries the company's name in its remarks and the job carries it as its id;
        // the comparisons read those same fields.
        payment.remarks = name;
        await(data::PaymentRepository().insertPaymentWithAdjustments(payment, {}));
        data::InwardEntry job;
        job.companyId = company;
        job.clientId = client;
        job.jobId = name;
        job.createdAt = {QDateTime(QDate(2025, 3, 1), QTime(10, 0))};
        await(data::InwardEntryRepository().insertInwardEntry(job));
        await(data::BusinessRepository().insertEquipment({.companyId = company, .name = name}));
        return company;
    }

    std::unique_ptr<test::DatabaseFixture> m_fixture;
    qint64 m_sharma = 0;
    qint64 m_verma = 0;
};

LARKMEND_TEST_MAIN(AppScopeTest)
#include "tst_app_scope.moc"
