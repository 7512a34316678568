/*
 * Checks how stored repair jobs become report figures: which bucket a job falls into, how the
 * buckets add up to totals, rates, colours and export lines, and which jobs a period takes in.
 * Most cases build rows in memory and hand them straight to the report functions. The last two go
 * through the database: one reads a period back, the other saves a job step by step and reloads
 * the leaderboard after each step. That last case depends on its order, since each save starts
 * from the row the previous one returned.
 */
#include "test_registry.h"

#include "await.h"
#include "report_rows.h"
#include "stored_rows.h"
#include "two_company_fixture.h"

#include "data/business_repository.h"
#include "data/inward_entries_state.h"
#include "data/operations_report_repository.h"
#include "reports/job_figures.h"
#include "reports/report_colors.h"
#include "ui/theme.h"

#include <QtTest>

using namespace larkmend;
using larkmend::test::await;
using reports::JobBucket;

// addColumn and QFETCH pass values through QVariant, so the enum has to be known as a metatype;
// the macro must stand outside every namespace.
Q_DECLARE_METATYPE(reports::JobBucket)

namespace {

// The defaulted arguments leave the result and the hand-over as null strings, so a row made from
// one word is judged by that word alone.
data::JobReportRow job(const QString& status, const QString& jobStatus = {}, const QString& deliveryStatus = {})
{
    return {.status = status, .jobStatus = jobStatus, .deliveryStatus = deliveryStatus};
}

// Goes through job(), so result and hand-over stay empty and the status word decides the bucket of
// each leaderboard job.
data::JobReportRow assigned(qint64 user, const QString& status, double amountByEngg = 0.0)
{
    data::JobReportRow row = job(status);
    row.assignedTo = user;
    row.amountByEngg = amountByEngg;
    return row;
}

data::User user(qint64 id, const QString& name, const QString& role)
{
    data::User row;
    row.id = id;
    row.fullName = name;
    row.role = role;
    return row;
}

QList<data::JobReportRow> withStatuses(const QStringList& statuses)
{
    QList<data::JobReportRow> jobs;
    for (const QString& status : statuses)
        jobs << job(status);
    return jobs;
}

} // namespace

class JobReportsTest : public test::TwoCompanyTest {
    Q_OBJECT

private slots:
    // The tables show the stored list of problems as names; a peer's plain text stays as it came.
    void theFaultShowsTheProblemNames_data()
    {
        QTest::addColumn<QString>("problems");
        QTest::addColumn<QString>("shown");
        QTest::newRow("two problems") << R"(["No power","Overheating"])"
                                      << "No power, Overheating";
        QTest::newRow("one problem") << R"(["Dead"])"
                                     << "Dead";
        QTest::newRow("none") << "[]"
                              << "";
        QTest::newRow("a peer's text") << "Screen cracked"
                                       << "Screen cracked";
    }

    void theFaultShowsTheProblemNames()
    {
        QFETCH(QString, problems);
        QFETCH(QString, shown);
        data::JobReportRow row;
        row.problems = problems;
        QCOMPARE(reports::jobFault(row), shown);
    }

    // A peer's status word decides as written; a job of this application stands by its result and hand-over.
    void jobBucketFollowsWhatIsStored_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("jobStatus");
        QTest::addColumn<QString>("deliveryStatus");
        QTest::addColumn<JobBucket>("bucket");
        QTest::newRow("Delivered") << "Delivered"
                                   << ""
                                   << "" << JobBucket::Done;
        QTest::newRow("Completed") << "Completed"
                                   << ""
                                   << "" << JobBucket::Done;
        QTest::newRow("Ready") << "Ready"
                               << ""
                               << "" << JobBucket::Ready;
        QTest::newRow("Open") << "Open"
                              << ""
                              << "" << JobBucket::Pending;
        QTest::newRow("peer word over the result") << "Pending"
                                                   << "Repaired"
                                                   << "Delivered" << JobBucket::Pending;
        QTest::newRow("In Progress") << "In Progress"
                                     << ""
                                     << "" << JobBucket::InProgress;
        QTest::newRow("Cancelled") << "Cancelled"
                                   << ""
                                   << "" << JobBucket::Cancelled;
        QTest::newRow("RTO") << "RTO"
                             << "Repaired"
                             << "" << JobBucket::Cancelled;
        // The words are compared exactly. A lower-case completed is not recognised, and with
        // nothing else stored the job falls back to pending.
        QTest::newRow("another letter case") << "completed"
                                             << ""
                                             << "" << JobBucket::Pending;
        QTest::newRow("another spacing") << "In  Progress"
                                         << ""
                                         << "" << JobBucket::Pending;
        QTest::newRow("billed") << "Billed"
                                << "Pending"
                                << "Pending" << JobBucket::Done;
        QTest::newRow("delivered") << "Received"
                                   << "Repaired"
                                   << "Delivered" << JobBucket::Done;
        // The hand-over is decisive before the result: with Delivered this job is done, while the
        // same Not Repairable with a pending hand-over counts as cancelled two rows further down.
        QTest::newRow("not repairable, handed back") << "Received"
                                                     << "Not Repairable"
                                                     << "Delivered" << JobBucket::Done;
        QTest::newRow("repaired") << "Received"
                                  << "Repaired"
                                  << "Pending" << JobBucket::Ready;
        QTest::newRow("not repairable") << "Received"
                                        << "Not Repairable"
                                        << "Pending" << JobBucket::Cancelled;
        QTest::newRow("estimate given") << "Received"
                                        << "Estimate Given"
                                        << "Pending" << JobBucket::Pending;
        QTest::newRow("received") << "Received"
                                  << "Pending"
                                  << "Pending" << JobBucket::Pending;
        QTest::newRow("nothing") << ""
                                 << ""
                                 << "" << JobBucket::Pending;
    }

    void jobBucketFollowsWhatIsStored()
    {
        QFETCH(QString, status);
        QFETCH(QString, jobStatus);
        QFETCH(QString, deliveryStatus);
        QFETCH(JobBucket, bucket);
        QCOMPARE(reports::jobBucket(job(status, jobStatus, deliveryStatus)), bucket);
    }

    // A technician always has a line, an admin only with jobs, another role never; most completed first.
    void theLeaderboardKeepsTechniciansAndAdminsWithJobs()
    {
        // Ids 1 to 5 link the users to assignedTo below. Bela has no jobs and Dev is a manager
        // with one, so both must drop out for different reasons.
        const QList<data::User> users{user(1, "Anil", "Technician"), user(2, "Bela", "Admin"),
                                      user(3, "Chetan", "Technician"), user(4, "Dev", "Manager"),
                                      user(5, "Esha", "Admin")};
        const QList<data::JobReportRow> jobs{
            assigned(3, "Completed", 500.0), assigned(3, "Completed", 700.0), assigned(3, "Received", 300.0),
            assigned(4, "Completed", 100.0), assigned(5, "RTO", 50.4),        job("Completed"),
        };
        const QList<reports::EngineerRow> rows = reports::engineerLeaderboard(users, jobs);
        QStringList names;
        for (const reports::EngineerRow& row : rows)
            names << row.engineer;
        // Chetan leads with two completed jobs; Anil and Esha have none completed, and Esha's one
        // assigned job does not lift her above Anil.
        QCOMPARE(names, (QStringList{"Chetan", "Anil", "Esha"}));
        // After the name come assigned, completed, pending, cancelled, success rate and amount.
        // Chetan has 2 of 3 completed, so 66.7%, and 500 + 700 + 300 = 1500: the amount of the job
        // still pending counts as well. Anil's rate is 0.0% although he has no jobs to divide by,
        // and Esha's 50.4 is written as 50.
        QCOMPARE(reports::engineerExportRows(rows), (QList<QStringList>{{"Chetan", "3", "2", "1", "0", "66.7%", "1500"},
                                                                        {"Anil", "0", "0", "0", "0", "0.0%", "0"},
                                                                        {"Esha", "1", "0", "0", "1", "0.0%", "50"}}));
        // The limits belong to the better colour: exactly 80 is already success and exactly 50
        // already orange, while 49.9 falls to the error colour. Chetan's 66.7 lies between them.
        QCOMPARE(reports::successRateColor(rows.at(0).successRate), reports::kReportOrange);
        QCOMPARE(reports::successRateColor(rows.at(1).successRate), ui::Theme::error);
        QCOMPARE(reports::successRateColor(80.0), ui::Theme::success);
        QCOMPARE(reports::successRateColor(50.0), reports::kReportOrange);
        QCOMPARE(reports::successRateColor(49.9), ui::Theme::error);
        QVERIFY(reports::engineerLeaderboard({user(2, "Bela", "Admin")}, {}).isEmpty());
    }

    // Four delivered, one ready, two open, one in progress, one RTO and one received: half are completed, and the
    // received job waits with the pending ones.
    void analyticsCountTheBuckets()
    {
        QList<data::JobReportRow> jobs = withStatuses({"Delivered", "Delivered", "Delivered", "Delivered", "Ready",
                                                       "Open", "Open", "In Progress", "RTO", "Received"});
        jobs[0].finalBillAmount = 1200.4;
        jobs[5].finalBillAmount = 300.3;
        const reports::JobFigures figures = reports::jobFigures(jobs);
        QCOMPARE(figures.total, 10);
        // Completed joins done and ready, 4 + 1 = 5, and 5 of 10 gives the rate. The four counts
        // below add up to the total again: 3 + 1 + 5 + 1 = 10.
        QCOMPARE(reports::rateText(figures.completionRate()), QStringLiteral("50.0%"));
        QCOMPARE(figures.pending, 3);
        QCOMPARE(figures.inProgress, 1);
        QCOMPARE(figures.completed, 5);
        QCOMPARE(figures.cancelled, 1);
        // The sum is rounded once at the end: 1200.4 + 300.3 = 1500.7 gives 1501, whereas rounding
        // each amount first would give 1500.
        QCOMPARE(reports::wholeRupeeNumber(figures.estimatedRevenue), QStringLiteral("1501"));
        QCOMPARE(reports::jobBucketColor(reports::jobBucket(jobs.last())), reports::kReportOrange);
        QCOMPARE(reports::rateText(reports::jobFigures({}).completionRate()), QStringLiteral("0.0%"));
    }

    // Only return cases are claims; a claim is resolved once handed over, not when merely ready.
    void warrantyClaimsAreTheReturnCases()
    {
        QList<data::JobReportRow> jobs =
            withStatuses({"Open", "In Progress", "Ready", "Completed", "Received", "Open"});
        for (int i = 0; i < 5; ++i)
            jobs[i].isReturnCase = true;
        jobs[3].actionTaken = "Board replaced";
        jobs[3].jobId = "JOB-4";
        jobs[3].clientName = "Asha";
        // The name is printed because the client is marked live. The job before it has a name too
        // but no such mark, and is exported as Unknown.
        jobs[3].clientLive = true;
        jobs[3].equipment = "Phone";
        jobs[3].productNameModel = "Moto | G5";
        jobs[3].problems = R"(["No power"])";
        jobs[3].createdAt = {QDateTime(QDate(2026, 12, 3), QTime(10, 0))};
        jobs[2].clientName = "Gone";
        const QList<data::JobReportRow> claims = reports::warrantyClaims(jobs);
        const reports::JobFigures figures = reports::jobFigures(claims);
        QCOMPARE(figures.total, 5);
        // Open and Received are pending and In Progress makes three. The Ready job is in neither
        // this sum nor done, so 3 + 1 leaves one of the five claims uncounted here.
        QCOMPARE(figures.pending + figures.inProgress, 3);
        QCOMPARE(figures.done, 1);
        const QList<QStringList> lines = reports::warrantyExportRows(claims);
        // The claims keep the order of the jobs, so index 3 is still JOB-4. Equipment and model
        // are joined by a space, and the problems go out as the stored list, not as the names
        // jobFault makes.
        QCOMPARE(lines.at(3), (QStringList{"03 Dec 2026", "JOB-4", "Asha", "Phone Moto | G5", R"(["No power"])",
                                           "Board replaced", "Completed"}));
        QCOMPARE(lines.at(2).at(2), QStringLiteral("Unknown"));
        QCOMPARE(lines.at(0).at(5), QStringLiteral("Pending Investigation"));
        QCOMPARE(reports::jobAnalyticsExportRows(claims).at(3),
                 (QStringList{"03 Dec 26", "JOB-4", "Asha", "Phone Moto | G5", R"(["No power"])", "Completed", "0"}));
    }

    // A job created at the first moment of the first day or the last second of the last day is in; the moments
    // around the period, and the other company's jobs, are not.
    void thePeriodsJobsAreReadOnce()
    {
        const test::ReportRows rows{m_db};
        const qint64 asha = rows.addClient(m_company, "Asha");
        const qint64 gone = rows.addClient(m_company, "Gone", true);
        // The first two jobs lie on the edges of December. The third misses it by a millisecond,
        // the fourth falls on the first moment after it, and the fifth has a fitting date but the
        // wrong company.
        rows.addJob(m_company, asha, "2026-12-01T00:00:00.000", "[]");
        rows.addJob(m_company, gone, "2026-12-31T23:59:59.000", "[]");
        rows.addJob(m_company, asha, "2026-11-30T23:59:59.999", "[]");
        rows.addJob(m_company, asha, "2027-01-01T00:00:00.000", "[]");
        rows.addJob(m_other, test::addClient(m_db, m_other, "Other"), "2026-12-10T10:00:00.000", "[]");
        const QList<data::JobReportRow> jobs =
            await(data::OperationsReportRepository().jobsCreatedIn(m_company, QDate(2026, 12, 1), QDate(2026, 12, 31)));
        QCOMPARE(jobs.size(), 2);
        // The newest job comes first, although it was added second.
        QCOMPARE(jobs.at(0).createdAt.moment, QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)));
        QCOMPARE(reports::jobClientName(jobs.at(0)), QStringLiteral("Unknown"));
        QCOMPARE(reports::jobClientName(jobs.at(1)), QStringLiteral("Asha"));
    }

    // A job as the job editor saves it, then repaired, delivered and billed: the leaderboard sees it move from
    // pending to completed.
    void jobsOfTheEditorMoveThroughTheBuckets()
    {
        const qint64 ravi = test::ReportRows{m_db}.addUser(m_company, "Ravi", "Technician");
        const qint64 client = test::addClient(m_db, m_company, "Asha");

        data::InwardEntry entry = test::newJobEntry(m_company, client);
        entry.assignedTo = ravi;
        entry.amountByEngg = 800.0;
        data::InwardEntriesState jobs;
        // The empty list goes with a new job; later saves name the one column they change. The
        // returned row is checked and replaces the old copy, so the next save starts from it.
        std::optional<data::InwardEntry> stored = await(jobs.saveJob(entry, {}));
        QVERIFY(stored);

        const QDate today = QDate::currentDate();
        // Loads the leaderboard afresh on each call. The period reaches one day to either side of
        // today, which keeps the job inside it if midnight passes during the test. The numbers are
        // assigned, completed and pending; a missing line gives an empty list, so the comparison
        // fails instead of reading past the end.
        const auto leader = [&] {
            const QList<reports::EngineerRow> rows =
                await(reports::loadEngineerLeaderboard(m_company, today.addDays(-1), today.addDays(1)));
            const auto ravisRow = std::find_if(rows.cbegin(), rows.cend(),
                                               [](const reports::EngineerRow& row) { return row.engineer == "Ravi"; });
            return ravisRow == rows.cend() ? QList<int>{}
                                           : QList<int>{ravisRow->assigned, ravisRow->completed, ravisRow->pending};
        };
        QCOMPARE(leader(), (QList<int>{1, 0, 1}));

        // Repaired but not handed over is the ready bucket, which the leaderboard already counts
        // as completed.
        stored->jobStatus = "Repaired";
        stored = await(jobs.saveJob(*stored, {"job_status"}));
        QVERIFY(stored);
        QCOMPARE(leader(), (QList<int>{1, 1, 0}));

        // The job goes from ready to done, two buckets that share one count, so the numbers stand
        // still.
        stored->deliveryStatus = "Delivered";
        stored = await(jobs.saveJob(*stored, {"delivery_status"}));
        QVERIFY(stored);
        QCOMPARE(leader(), (QList<int>{1, 1, 0}));

        // The bill refers to the job in three places: its job number and row id on the invoice,
        // and the row id again as the job being billed. After the save the job's status reads
        // Billed, which is checked on a fresh read.
        data::BillSave save;
        save.invoice.companyId = m_company;
        save.invoice.clientId = client;
        save.invoice.invoiceNumber = "INV-1";
        save.invoice.totalAmount = 800.0;
        save.invoice.date = {QDateTime::currentDateTime()};
        save.invoice.jobId = stored->jobId;
        save.invoice.inwardId = stored->id;
        save.billedJobId = stored->id;
        await(data::BusinessRepository().saveBill(save));
        const QList<data::JobReportRow> billed =
            await(data::OperationsReportRepository().jobsCreatedIn(m_company, today, today));
        QCOMPARE(billed.size(), 1);
        QCOMPARE(billed.first().status, QStringLiteral("Billed"));
        QCOMPARE(reports::jobBucket(billed.first()), JobBucket::Done);
        QCOMPARE(leader(), (QList<int>{1, 1, 0}));
    }
};

LARKMEND_TEST_GUILESS_MAIN(JobReportsTest)
#include "tst_job_reports.moc"
