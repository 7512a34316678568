/*
 * Runs the job repository against a database holding two companies and checks that reads and
 * writes stay inside the company they name. One test stores the same job number in both companies
 * and then looks up and updates across the border. The other stores a shuffled month of jobs and
 * reads back the unbilled ones in order. Both build their records with job() and rely on init()
 * having stored one client per company.
 */
#include "await.h"
#include "stored_rows.h"
#include "test_registry.h"
#include "two_company_fixture.h"

#include "data/company_records.h"
#include "data/inward_entry_repository.h"

#include <QtTest>

using namespace larkmend;
using larkmend::test::await;

namespace {

struct InwardJobFields {
    QString jobId;
    int day = 1; // day of March 2025 it was created
};

// The id is left unset; the insert returns it, and the tests carry it from there.
data::InwardEntry job(qint64 companyId, qint64 clientId, const InwardJobFields& fields)
{
    data::InwardEntry job;
    job.companyId = companyId;
    job.clientId = clientId;
    job.jobId = fields.jobId;
    job.status = QStringLiteral("Received");
    job.createdAt = {QDateTime(QDate(2025, 3, fields.day), QTime(10, 0))};
    return job;
}

} // namespace

class InwardEntryRepositoryTest : public test::TwoCompanyTest {
    Q_OBJECT

private slots:
    void init()
    {
        // The base set-up comes first because the clients below are stored through its database
        // and company ids.
        TwoCompanyTest::init();
        m_client = test::addClient(m_db, m_company, "Asha Traders");
        m_otherClient = test::addClient(m_db, m_other, "Ravi Kumar");
    }

    // Both companies number a job "JOB-2"; the other company's comes first in the table.
    void aJobIsReachedOnlyWithinItsCompany()
    {
        const data::InwardEntryRepository repository;
        const qint64 theirs = await(repository.insertInwardEntry(job(m_other, m_otherClient, {.jobId = "JOB-2"})));
        const qint64 mine = await(repository.insertInwardEntry(job(m_company, m_client, {.jobId = "JOB-2"})));

        const auto byNumber = await(repository.findInwardEntryByJobId(m_company, "JOB-2"));
        QVERIFY(byNumber);
        QCOMPARE(byNumber->id, mine);
        QCOMPARE(await(repository.findInwardEntryByJobId(m_other, "JOB-2"))->id, theirs);
        QVERIFY(!await(repository.findInwardEntryByJobId(m_company, "JOB-3")));
        QVERIFY(!await(repository.findInwardEntryById(m_company, data::Id<data::InwardEntry>(theirs))));
        QCOMPARE(await(repository.findInwardEntryById(m_company, data::Id<data::InwardEntry>(mine)))->clientId,
                 m_client);

        // A write with the other company's id changes nothing.
        data::InwardEntry billed = *byNumber;
        billed.status = QStringLiteral("Billed");
        // The record is a copy of this company's job, so it now pairs m_company with the id of the
        // other company's job. No row has both, and the update answers 0.
        billed.id = theirs;
        QCOMPARE(await(repository.updateInwardEntryRecord(billed)), 0);
        QCOMPARE(await(repository.findInwardEntryById(m_other, data::Id<data::InwardEntry>(theirs)))->status,
                 QStringLiteral("Received"));
        QCOMPARE(await(repository.findInwardEntryById(m_other, data::Id<data::InwardEntry>(theirs)))->companyId,
                 m_other);

        // The same record with its own id does update one row, which shows that the 0 above came
        // from the mismatch and not from the changed fields.
        billed.id = mine;
        QCOMPARE(await(repository.updateInwardEntryRecord(billed)), 1);
        QCOMPARE(await(repository.findInwardEntryById(m_company, data::Id<data::InwardEntry>(mine)))->status,
                 QStringLiteral("Billed"));
    }

    // The jobs a bill may still link: every job of the company not billed (case ignored), newest by creation first.
    void theUnbilledJobsAreListedNewestFirst()
    {
        const data::InwardEntryRepository repository;
        // Inserted out of order: the list follows created_at, not the id.
        for (int day : {3, 1, 12, 7, 2, 9, 4, 11, 5, 6, 10, 8}) {
            data::InwardEntry entry = job(
                m_company, m_client, {.jobId = QStringLiteral("J%1").arg(day, 2, 10, QLatin1Char('0')), .day = day});
            // Every third job billed, as written by bills of different times.
            const QStringList billed{QStringLiteral("Billed"), QStringLiteral("BILLED"), QStringLiteral("billed")};
            // Days 3, 6, 9 and 12 are billed, with index day / 3 % 3: day 3 gives 1 (BILLED), day
            // 6 gives 2 (billed), day 9 gives 0 (Billed), day 12 gives 1 again.
            if (day % 3 == 0)
                entry.status = billed.at(day / 3 % 3);
            await(repository.insertInwardEntry(entry));
        }
        // Created on day 20, this job is newer than the others and would head the list if the
        // company were not part of the query.
        await(repository.insertInwardEntry(job(m_other, m_otherClient, {.jobId = "Other", .day = 20})));

        QStringList listed;
        for (const data::InwardEntry& entry : await(repository.listUnbilledInwardEntries(m_company)))
            listed << entry.jobId;
        QCOMPARE(listed, (QStringList{"J11", "J10", "J08", "J07", "J05", "J04", "J02", "J01"}));
    }

private:
    qint64 m_client = 0;
    qint64 m_otherClient = 0;
};

LARKMEND_TEST_GUILESS_MAIN(InwardEntryRepositoryTest)
#include "tst_inward_entry_repository.moc"
