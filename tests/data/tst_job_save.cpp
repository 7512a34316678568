#include "await.h"
#include "record_keys.h"
#include "stored_rows.h"
#include "test_registry.h"
#include "two_company_fixture.h"

#include "data/app_database.h"
#include "data/inward_entries_state.h"
#include "data/inward_entry_repository.h"

#include <QtTest>

using namespace larkmend;
using larkmend::test::await;

namespace {

data::InwardEntry newJob(qint64 companyId, qint64 clientId)
{
    data::InwardEntry job;
    job.companyId = companyId;
    job.clientId = clientId;
    job.equipment = "Laptop";
    job.productNameModel = "Dell | 3420";
    job.status = "Received";
    job.createdAt = {QDateTime(QDate(2025, 3, 4), QTime(10, 0))};
    job.problems = "[]";
    job.receivingComponents = "{}";
    job.partsConsumed = "[]";
    job.estimateDetails = R"({"amount":"","remarks":""})";
    job.images = "[]";
    return job;
}

} // namespace

class JobSaveTest : public test::TwoCompanyTest {
    Q_OBJECT

private slots:
    void init()
    {
        TwoCompanyTest::init();
        await(m_db.rawUpdate("UPDATE companies SET job_id_style = 'JOB-', job_id_start = 1 WHERE id = ?", {m_company}));
        m_client = test::addClient(m_db, m_company, "Asha Traders");
    }

    // A company whose counter stands at 1 numbers its jobs 2, 3, 4, and its counter then stands at 4.
    void newJobsAreNumberedFromTheCounter()
    {
        data::InwardEntriesState state;
        QStringList numbers;
        for (int job = 0; job < 3; ++job) {
            const std::optional<data::InwardEntry> stored = await(state.saveJob(newJob(m_company, m_client), {}));
            QVERIFY(stored);
            numbers.append(stored->jobId);
        }
        QCOMPARE(numbers, (QStringList{"JOB-2", "JOB-3", "JOB-4"}));
        QCOMPARE(counter(), 4);
        QCOMPARE(state.page().totalCount, 3);
        QCOMPARE(state.page().pageRows.first().jobId, QStringLiteral("JOB-4"));
    }

    // Two saves under way at once never share a number: the insert and the counter run in one transaction.
    void concurrentSavesGetDistinctNumbers()
    {
        data::InwardEntriesState first;
        data::InwardEntriesState second;
        auto one = first.saveJob(newJob(m_company, m_client), {});
        auto two = second.saveJob(newJob(m_company, m_client), {});
        const std::optional<data::InwardEntry> a = await(std::move(one));
        const std::optional<data::InwardEntry> b = await(std::move(two));
        QVERIFY(a && b);
        QCOMPARE((QSet<QString>{a->jobId, b->jobId}), (QSet<QString>{"JOB-2", "JOB-3"}));
        QCOMPARE(counter(), 3);
    }

    // A save of an existing job never rewrites its number, company, status or creation time: a job billed
    // meanwhile stays billed. A job of another company is refused, and so is one that no longer exists.
    void anExistingJobKeepsWhatTheEditorDoesNotOwn()
    {
        data::InwardEntriesState state;
        data::InwardEntry opened = *await(state.saveJob(newJob(m_company, m_client), {}));
        await(m_db.rawUpdate("UPDATE inward_entries SET status = 'Billed' WHERE id = ?", {*opened.id}));

        data::InwardEntry edited = opened;
        edited.jobId = "JOB-99";
        edited.createdAt = {QDateTime(QDate(2030, 1, 1), QTime(0, 0))};
        edited.equipment = "Phone";
        const QStringList columns{"equipment", "job_id", "status", "created_at", "company_id"};
        const std::optional<data::InwardEntry> saved = await(state.saveJob(edited, columns));
        QVERIFY(saved);
        QCOMPARE(saved->equipment, QStringLiteral("Phone"));
        QCOMPARE(saved->status, QStringLiteral("Billed"));
        QCOMPARE(saved->jobId, QStringLiteral("JOB-2"));
        QCOMPARE(saved->companyId, m_company);
        QCOMPARE(saved->createdAt.moment, opened.createdAt.moment);
        QCOMPARE(counter(), 2);

        data::InwardEntry foreign = edited;
        foreign.companyId = m_other;
        const QStringList before = test::tableContents(m_db, {"inward_entries"});
        QVERIFY(!await(state.saveJob(foreign, {"equipment"})));
        QCOMPARE(state.lastError(), std::optional<QString>("Job not found"));

        await(m_db.rawUpdate("DELETE FROM inward_entries WHERE id = ?", {*opened.id}));
        QVERIFY(!await(state.saveJob(edited, {"equipment"})));
        QCOMPARE(state.lastError(), std::optional<QString>("Job not found"));
        QCOMPARE(test::tableContents(m_db, {"inward_entries"}).size(), before.size() - 1);
    }

    // Only the named columns are written: what a technician may not change, or a column that could not be read,
    // keeps its stored text.
    void onlyTheNamedColumnsAreWritten()
    {
        data::InwardEntriesState state;
        data::InwardEntry opened = newJob(m_company, m_client);
        opened.problems = "{not json";
        opened = *await(state.saveJob(opened, {}));
        data::InwardEntry edited = opened;
        edited.problems = "[]";
        edited.equipment = "Phone";
        edited.jobStatus = "Repaired";
        const std::optional<data::InwardEntry> saved = await(state.saveJob(edited, {"job_status"}));
        QVERIFY(saved);
        QCOMPARE(saved->problems, QStringLiteral("{not json"));
        QCOMPARE(saved->equipment, QStringLiteral("Laptop"));
        QCOMPARE(saved->jobStatus, QStringLiteral("Repaired"));
    }

    // A job stored without a number receives the next one on its next save, as a new job would.
    void aJobWithoutNumberIsNumberedOnSave()
    {
        data::InwardEntry unnumbered = newJob(m_company, m_client);
        const qint64 id = await(data::InwardEntryRepository().insertInwardEntry(unnumbered));
        unnumbered.id = id;
        data::InwardEntriesState state;
        const std::optional<data::InwardEntry> saved = await(state.saveJob(unnumbered, {"equipment"}));
        QVERIFY(saved);
        QCOMPARE(saved->jobId, QStringLiteral("JOB-2"));
        QCOMPARE(counter(), 2);
    }

    // The unbilled jobs follow the write without reading every job again.
    void theHeldListsArePatched()
    {
        data::InwardEntriesState state;
        const data::InwardEntry first = *await(state.saveJob(newJob(m_company, m_client), {}));
        await(state.loadUnbilledInwardEntries(m_company));
        const data::InwardEntry second = *await(state.saveJob(newJob(m_company, m_client), {}));
        QCOMPARE(state.unbilledEntries().size(), 2);
        QCOMPARE(state.unbilledEntries().first().jobId, second.jobId);
        await(m_db.rawUpdate("UPDATE inward_entries SET status = 'Billed' WHERE id = ?", {*first.id}));
        QVERIFY(await(state.saveJob(first, {"equipment"})));
        QCOMPARE(test::keysOf(state.unbilledEntries(), &data::InwardEntry::jobId), QStringList{second.jobId});
    }

    // A save is done once it is committed: when reading the job back then fails, the save still answers the job
    // as written, so the editor never says "failed" for a stored job (and a second press makes no second job).
    void aCommittedSaveStandsWhenTheReadBackFails()
    {
        // Every write leaves the job with a column no reader accepts.
        await(m_db.execute("CREATE TRIGGER spoil_insert AFTER INSERT ON inward_entries BEGIN "
                           "UPDATE inward_entries SET remarks = x'00' WHERE id = new.id; END"));
        data::InwardEntriesState state;
        const std::optional<data::InwardEntry> added = await(state.saveJob(newJob(m_company, m_client), {}));
        QVERIFY(added);
        QCOMPARE(added->jobId, QStringLiteral("JOB-2"));
        QVERIFY(added->id);
        QVERIFY(!state.lastError());
        QCOMPARE(counter(), 2);

        data::InwardEntry edited = *added;
        edited.equipment = "Phone";
        const std::optional<data::InwardEntry> saved = await(state.saveJob(edited, {"equipment"}));
        QVERIFY(saved);
        QCOMPARE(saved->equipment, QStringLiteral("Phone"));
        QCOMPARE(await(m_db.rawQuery("SELECT equipment FROM inward_entries")).first().value("equipment").toString(),
                 QStringLiteral("Phone"));
    }

private:
    int counter()
    {
        return await(m_db.rawQuery("SELECT job_id_start FROM companies WHERE id = ?", {m_company}))
            .first()
            .value("job_id_start")
            .toInt();
    }

    qint64 m_client = 0;
};

LARKMEND_TEST_GUILESS_MAIN(JobSaveTest)
#include "tst_job_save.moc"
