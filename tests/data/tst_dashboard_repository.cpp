/*
 * Checks the dashboard's totals and its daily revenue against rows written straight into the
 * clients, inward_entries and payments tables. The private helpers fill a record, turn it into a
 * row and insert it; the figures are then read through the shared data service. Except in the test
 * of an empty company, the other company gets rows as well, with an amount large enough to stand
 * out if it leaked into a sum.
 */
#include "await.h"
#include "test_registry.h"
#include "two_company_fixture.h"

#include "data/billing_records.h"
#include "data/company_records.h"
#include "data/data_service.h"
#include "data/inward_entry.h"

#include <QtTest>

using namespace larkmend;
using larkmend::test::await;

class DashboardRepositoryTest : public test::TwoCompanyTest {
    Q_OBJECT

private slots:
    void aCompanyWithoutRowsCountsNothing()
    {
        const data::DashboardCounters counters =
            await(data::DataService::instance().dashboardRepository().dashboardCounters(m_company));
        QCOMPARE(counters.totalClients, 0);
        QCOMPARE(counters.totalJobs, 0);
        QCOMPARE(counters.pendingJobs, 0);
        // An SQL SUM over no rows gives NULL, yet the counter has to come out as 0.0.
        QCOMPARE(counters.totalRevenue, 0.0);
    }

    void countersOfTheCompany()
    {
        const qint64 client = addClient(m_company, false);
        addClient(m_company, true); // deleted clients still count
        const qint64 otherClient = addClient(m_other, false);
        addJob(m_company, client, false);
        addJob(m_company, client, true);
        addJob(m_company, client, false);
        addJob(m_other, otherClient, false);
        addPayment(m_company, client, 500.0, "2025-03-01");
        addPayment(m_company, client, 250.5, "2025-03-02");
        addPayment(m_other, otherClient, 1000.0, "2025-03-01");

        const data::DashboardCounters counters =
            await(data::DataService::instance().dashboardRepository().dashboardCounters(m_company));
        QCOMPARE(counters.totalClients, 2);
        QCOMPARE(counters.totalJobs, 3);
        // Three jobs less the one that is outwarded leaves 2. The other company's open job would
        // make it 3.
        QCOMPARE(counters.pendingJobs, 2);
        QCOMPARE(counters.totalRevenue, 750.5);
    }

    void revenueSeries_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<double>("total");
        QTest::addColumn<QStringList>("days"); // "date=amount"
        // 2 March has two payments, 100 + 200 = 300, and 4 March has 125, together 425. The 40 on
        // 1 March and the 60 on 5 March lie one day outside. 3 March has no payment and gets no
        // entry, not a zero.
        QTest::newRow("both ends included")
            << QDate(2025, 3, 2) << QDate(2025, 3, 4) << 425.0 << QStringList{"2025-03-02=300", "2025-03-04=125"};
        // With start equal to end the range still covers that day. The other company's 1000 has
        // the same date and must not be added.
        QTest::newRow("one day") << QDate(2025, 3, 4) << QDate(2025, 3, 4) << 125.0 << QStringList{"2025-03-04=125"};
        QTest::newRow("no payments") << QDate(2025, 4, 1) << QDate(2025, 4, 30) << 0.0 << QStringList{};
    }

    void revenueSeries()
    {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(double, total);
        QFETCH(QStringList, days);
        const qint64 client = addClient(m_company, false);
        const qint64 otherClient = addClient(m_other, false);
        addPayment(m_company, client, 40.0, "2025-03-01");
        addPayment(m_company, client, 100.0, "2025-03-02");
        addPayment(m_company, client, 200.0, "2025-03-02");
        addPayment(m_company, client, 125.0, "2025-03-04");
        addPayment(m_company, client, 60.0, "2025-03-05");
        addPayment(m_other, otherClient, 1000.0, "2025-03-04");

        const data::RevenueSeries series =
            await(data::DataService::instance().dashboardRepository().revenueSeries(m_company, start, end));
        QCOMPARE(series.totalRevenue, total);
        QStringList daily;
        // The entries are compared as a list, so the days must come in ascending order.
        // QString::number writes 300.0 as 300, which is why the expected texts have no decimals.
        for (auto day = series.dailyRevenue.cbegin(); day != series.dailyRevenue.cend(); ++day)
            daily << day.key() + '=' + QString::number(day.value());
        QCOMPARE(daily, days);
    }

private:
    // Hands back the row id, which the jobs and payments of a test need as their clientId.
    qint64 addClient(qint64 companyId, bool deleted)
    {
        data::Client client;
        client.companyId = companyId;
        client.name = QStringLiteral("Client");
        client.isDeleted = deleted;
        client.createdAt = {QDateTime(QDate(2025, 3, 4), QTime(10, 0))};
        return await(m_fixture->database().insert("clients", client.toRow()));
    }

    void addJob(qint64 companyId, qint64 clientId, bool outwarded)
    {
        data::InwardEntry job;
        job.companyId = companyId;
        job.clientId = clientId;
        job.jobId = QStringLiteral("JOB-1");
        job.status = QStringLiteral("Received");
        // The status is Received for outwarded jobs too, so the pending count can't be drawn from
        // the status; this 0 or 1 decides it. The jobs also share one jobId, so the totals count
        // rows, not distinct job numbers.
        job.isOutwarded = outwarded ? 1 : 0;
        job.createdAt = {QDateTime(QDate(2025, 3, 4), QTime(10, 0))};
        await(m_fixture->database().insert("inward_entries", job.toRow()));
    }

    void addPayment(qint64 companyId, qint64 clientId, double amount, const QString& date)
    {
        data::Payment payment;
        payment.companyId = companyId;
        payment.clientId = clientId;
        payment.amount = amount;
        payment.paymentMode = QStringLiteral("Cash");
        payment.date = date;
        payment.type = QStringLiteral("Advance");
        // Built from the payment's own date, so 2025-03-01 becomes 2025-03-01T10:00:00.000 and the
        // two columns agree on the day.
        payment.createdAt = date + QStringLiteral("T10:00:00.000");
        await(m_fixture->database().insert("payments", payment.toRow()));
    }
};

LARKMEND_TEST_GUILESS_MAIN(DashboardRepositoryTest)
#include "tst_dashboard_repository.moc"
