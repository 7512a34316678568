#pragma once

#include "data/company_records.h"
#include "data/operations_report_repository.h"

#include <QColor>
#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace larkmend::reports {

// Where a repair job stands for the job reports. A job's status word from a peer ("Pending", "Open", "In
// Progress", "Ready", "Delivered", "Completed", "Cancelled", "RTO", as written, case and spaces included) decides;
// a job of this application, whose status says only "Received" or "Billed", stands by its workshop result and its
// hand-over: billed or delivered is done, repaired is ready for pick-up, not repairable is cancelled, anything
// else is pending.
enum class JobBucket {
    Pending,
    InProgress,
    // Repaired, waiting to be picked up.
    Ready,
    // Handed over: delivered, completed or billed.
    Done,
    Cancelled,
};

JobBucket jobBucket(const data::JobReportRow& job);

// The three buckets the reports count: completed (ready or done), pending (pending or in progress), cancelled.
bool isCompletedBucket(JobBucket bucket);
bool isPendingBucket(JobBucket bucket);

// The colour of a job's status chip, by its bucket: orange pending, blue in progress, green completed, red
// cancelled.
QColor jobBucketColor(JobBucket bucket);

// The counts over a list of jobs.
struct JobFigures {
    int total = 0;
    int pending = 0;
    int inProgress = 0;
    int completed = 0;
    // Of the completed, those handed over (a warranty claim is resolved only then).
    int done = 0;
    int cancelled = 0;
    double estimatedRevenue = 0.0;

    // completed / total × 100, 0 without jobs.
    double completionRate() const;
};

JobFigures jobFigures(const QList<data::JobReportRow>& jobs);

// One line of the engineer leaderboard.
struct EngineerRow {
    QString engineer;
    int assigned = 0;
    int completed = 0;
    int pending = 0;
    int cancelled = 0;
    double successRate = 0.0;
    double revenueGenerated = 0.0;
};

// The company's technicians and admins (role exactly "Technician" or "Admin", in the order given) with the jobs
// assigned to them: a technician always has a line, an admin only with a job. Most completed first.
QList<EngineerRow> engineerLeaderboard(const QList<data::User>& users, const QList<data::JobReportRow>& jobs);

// The leaderboard of the jobs created in the range of days: the company's users and those jobs, read once each.
QCoro::Task<QList<EngineerRow>> loadEngineerLeaderboard(data::CompanyId companyId, QDate first, QDate last);

// The colour of a success rate: green from 80, orange from 50, red below.
QColor successRateColor(double rate);

// The jobs marked as a return case, in their order.
QList<data::JobReportRow> warrantyClaims(const QList<data::JobReportRow>& jobs);

// The client's name, "Unknown" unless the client is a live client of the company.
QString jobClientName(const data::JobReportRow& job);
// The equipment, a space, and the model.
QString jobDevice(const data::JobReportRow& job);
// The problems as the tables show them: the names of the stored list, one after another with ", " between; a text
// that is not such a list (from a peer) as stored.
QString jobFault(const data::JobReportRow& job);
// The action taken, "Pending Investigation" when none is recorded.
QString claimAction(const data::JobReportRow& job);

// "₹1751" without the sign: an amount rounded to whole rupees.
QString wholeRupeeNumber(double amount);
// "12.5%": a rate with one decimal.
QString rateText(double rate);

const QStringList& engineerExportHeaders();
QList<QStringList> engineerExportRows(const QList<EngineerRow>& rows);
const QStringList& jobAnalyticsExportHeaders();
QList<QStringList> jobAnalyticsExportRows(const QList<data::JobReportRow>& jobs);
const QStringList& warrantyExportHeaders();
QList<QStringList> warrantyExportRows(const QList<data::JobReportRow>& claims);

} // namespace larkmend::reports
