/*
 * Sorts repair jobs into buckets and derives counts, an engineer ranking, warranty claims and
 * export lines. The bucket rule is the centre: jobFigures and engineerLeaderboard both count
 * through jobBucket, so a change there moves the numbers of both. The functions work on what is
 * passed in and keep no state between calls; only loadEngineerLeaderboard reads from repositories,
 * before it calls its calculation. Each export has a header list and a row builder that must agree
 * in column order.
 */
#include "reports/job_figures.h"

#include "data/json_text.h"
#include "data/money.h"
#include "data/user_repository.h"
#include "reports/report_colors.h"
#include "ui/list_page.h"
#include "ui/theme.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <optional>

namespace larkmend::reports {

namespace {

// The bucket a peer's status word names, compared exactly.
std::optional<JobBucket> peerStatusBucket(const QString& status)
{
    if (status == QLatin1String("Pending") || status == QLatin1String("Open"))
        return JobBucket::Pending;
    if (status == QLatin1String("In Progress"))
        return JobBucket::InProgress;
    if (status == QLatin1String("Ready"))
        return JobBucket::Ready;
    if (status == QLatin1String("Delivered") || status == QLatin1String("Completed"))
        return JobBucket::Done;
    if (status == QLatin1String("Cancelled") || status == QLatin1String("RTO"))
        return JobBucket::Cancelled;
    return std::nullopt;
}

QString jobReportDay(const data::JobReportRow& job, const QString& format)
{
    return QLocale::c().toString(job.createdAt.moment.toLocalTime().date(), format);
}

} // namespace

JobBucket jobBucket(const data::JobReportRow& job)
{
    // The status word wins over the other fields: In Progress with a delivery status of Delivered
    // stays InProgress. Only a word that peerStatusBucket does not know, such as Billed, reaches
    // the tests below. There being billed or delivered outranks the repair result, so a billed job
    // marked Not Repairable is Done.
    if (const std::optional<JobBucket> bucket = peerStatusBucket(job.status))
        return *bucket;
    if (job.status == QLatin1String("Billed") || job.deliveryStatus == QLatin1String("Delivered"))
        return JobBucket::Done;
    if (job.jobStatus == QLatin1String("Repaired"))
        return JobBucket::Ready;
    if (job.jobStatus == QLatin1String("Not Repairable"))
        return JobBucket::Cancelled;
    // Whatever matches nothing counts as pending, so no job drops out of the totals.
    return JobBucket::Pending;
}

bool isCompletedBucket(JobBucket bucket)
{
    // Ready counts as completed too. With isPendingBucket and Cancelled this splits the five
    // buckets without overlap, so an engineer's completed, pending and cancelled jobs add up to
    // the assigned ones.
    return bucket == JobBucket::Ready || bucket == JobBucket::Done;
}

bool isPendingBucket(JobBucket bucket)
{
    return bucket == JobBucket::Pending || bucket == JobBucket::InProgress;
}

QColor jobBucketColor(JobBucket bucket)
{
    switch (bucket) {
    case JobBucket::Pending:
        return kReportOrange;
    case JobBucket::InProgress:
        return kReportBlue;
    case JobBucket::Ready:
    case JobBucket::Done:
        return ui::Theme::success;
    case JobBucket::Cancelled:
        return ui::Theme::error;
    }
    return ui::Theme::mutedText;
}

double JobFigures::completionRate() const
{
    // The factor 100.0 makes the division floating: 3 of 8 gives 37.5. No jobs give 0 instead of a
    // division by zero.
    return total == 0 ? 0.0 : completed * 100.0 / total;
}

JobFigures jobFigures(const QList<data::JobReportRow>& jobs)
{
    JobFigures figures;
    for (const data::JobReportRow& job : jobs) {
        ++figures.total;
        figures.estimatedRevenue += job.finalBillAmount;
        switch (jobBucket(job)) {
        case JobBucket::Pending:
            ++figures.pending;
            break;
        case JobBucket::InProgress:
            ++figures.inProgress;
            break;
        case JobBucket::Ready:
            ++figures.completed;
            break;
        case JobBucket::Done:
            // The done count is part of completed: one Ready and two Done jobs give completed 3
            // and done 2, so adding both would count jobs twice. Unlike in EngineerRow, pending
            // here leaves out the jobs in progress.
            ++figures.completed;
            ++figures.done;
            break;
        case JobBucket::Cancelled:
            ++figures.cancelled;
            break;
        }
    }
    return figures;
}

QList<EngineerRow> engineerLeaderboard(const QList<data::User>& users, const QList<data::JobReportRow>& jobs)
{
    QList<EngineerRow> rows;
    for (const data::User& user : users) {
        const bool technician = user.role == QLatin1String("Technician");
        // Only technicians and admins are ranked, and a user without an id cannot be matched to a
        // job.
        if ((!technician && user.role != QLatin1String("Admin")) || !user.id)
            continue;
        EngineerRow row{.engineer = user.fullName};
        for (const data::JobReportRow& job : jobs) {
            if (job.assignedTo != user.id)
                continue;
            ++row.assigned;
            // The engineer's own amount, not the final bill that jobFigures adds up.
            row.revenueGenerated += job.amountByEngg;
            const JobBucket bucket = jobBucket(job);
            row.completed += isCompletedBucket(bucket) ? 1 : 0;
            row.pending += isPendingBucket(bucket) ? 1 : 0;
            row.cancelled += bucket == JobBucket::Cancelled ? 1 : 0;
        }
        row.successRate = row.assigned == 0 ? 0.0 : row.completed * 100.0 / row.assigned;
        // A technician without jobs still gets a line, with rate 0; an admin appears only with at
        // least one job.
        if (row.assigned > 0 || technician)
            rows.append(row);
    }
    // Highest completed count first. The stable sort keeps equal counts in the order of the user
    // list: 4, 7, 4 becomes 7 and then the two fours as they came.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const EngineerRow& a, const EngineerRow& b) { return a.completed > b.completed; });
    return rows;
}

QCoro::Task<QList<EngineerRow>> loadEngineerLeaderboard(data::CompanyId companyId, QDate first, QDate last)
{
    const QList<data::User> users = co_await data::UserRepository().listCompanyUsers(companyId);
    const QList<data::JobReportRow> jobs = co_await data::OperationsReportRepository().jobsCreatedIn(
        companyId, first, last, data::OperationsReportRepository::JobRead::Assigned);
    co_return engineerLeaderboard(users, jobs);
}

QColor successRateColor(double rate)
{
    // The limits belong to the better colour: 80.0 is success, 79.9 orange, 50.0 orange and 49.9
    // error.
    if (rate >= 80.0)
        return ui::Theme::success;
    if (rate >= 50.0)
        return kReportOrange;
    return ui::Theme::error;
}

QList<data::JobReportRow> warrantyClaims(const QList<data::JobReportRow>& jobs)
{
    QList<data::JobReportRow> claims;
    std::copy_if(jobs.cbegin(), jobs.cend(), std::back_inserter(claims),
                 [](const data::JobReportRow& job) { return job.isReturnCase; });
    return claims;
}

QString jobClientName(const data::JobReportRow& job)
{
    // A client that is no longer live is Unknown even if the row still holds a name.
    return job.clientLive && job.clientName ? *job.clientName : QStringLiteral("Unknown");
}

QString jobDevice(const data::JobReportRow& job)
{
    return job.equipment + QLatin1Char(' ') + job.productNameModel;
}

QString jobFault(const data::JobReportRow& job)
{
    const QStringList names = data::readJsonList(job.problems);
    // Text that yields no names is shown as it stands, which keeps a fault written as plain words.
    // The exception is an empty list, [], which gives an empty text instead of its brackets.
    return names.isEmpty() && job.problems.trimmed() != QLatin1String("[]") ? job.problems
                                                                            : names.join(QStringLiteral(", "));
}

QString claimAction(const data::JobReportRow& job)
{
    return job.actionTaken.isEmpty() ? QStringLiteral("Pending Investigation") : job.actionTaken;
}

QString wholeRupeeNumber(double amount)
{
    // llround takes halves away from zero, so a rounded amount of 1249.5 gives 1250; the text has
    // no currency sign or grouping.
    return QString::number(std::llround(data::roundMoney(amount)));
}

QString rateText(double rate)
{
    return QString::number(rate, 'f', 1) + QLatin1Char('%');
}

const QStringList& engineerExportHeaders()
{
    static const QStringList headers{
        QStringLiteral("Engineer"),     QStringLiteral("Jobs Assigned"), QStringLiteral("Completed"),
        QStringLiteral("Pending"),      QStringLiteral("Cancelled/RTO"), QStringLiteral("Success Rate"),
        QStringLiteral("Tech Revenue"),
    };
    return headers;
}

QList<QStringList> engineerExportRows(const QList<EngineerRow>& rows)
{
    QList<QStringList> lines;
    lines.reserve(rows.size());
    for (const EngineerRow& row : rows)
        lines.append({row.engineer, QString::number(row.assigned), QString::number(row.completed),
                      QString::number(row.pending), QString::number(row.cancelled), rateText(row.successRate),
                      wholeRupeeNumber(row.revenueGenerated)});
    return lines;
}

const QStringList& jobAnalyticsExportHeaders()
{
    static const QStringList headers{QStringLiteral("Date"),   QStringLiteral("Job ID"), QStringLiteral("Client"),
                                     QStringLiteral("Device"), QStringLiteral("Fault"),  QStringLiteral("Status"),
                                     QStringLiteral("Cost")};
    return headers;
}

QList<QStringList> jobAnalyticsExportRows(const QList<data::JobReportRow>& jobs)
{
    QList<QStringList> lines;
    lines.reserve(jobs.size());
    // The fault goes out as stored in problems, without the joining of jobFault, and the status is
    // the row's own word, not its bucket.
    for (const data::JobReportRow& job : jobs)
        lines.append({jobReportDay(job, QStringLiteral("dd MMM yy")), job.jobId, jobClientName(job), jobDevice(job),
                      job.problems, job.status, wholeRupeeNumber(job.finalBillAmount)});
    return lines;
}

const QStringList& warrantyExportHeaders()
{
    static const QStringList headers{
        QStringLiteral("Claim Date"), QStringLiteral("Job ID"), QStringLiteral("Client"),
        QStringLiteral("Device"),     QStringLiteral("Fault"),  QStringLiteral("Action Taken"),
        QStringLiteral("Status"),
    };
    return headers;
}

QList<QStringList> warrantyExportRows(const QList<data::JobReportRow>& claims)
{
    QList<QStringList> lines;
    lines.reserve(claims.size());
    // Expects claims already picked by warrantyClaims, since nothing is filtered here. An empty
    // action goes out as Pending Investigation.
    for (const data::JobReportRow& job : claims)
        lines.append({ui::shownDay(job.createdAt.moment), job.jobId, jobClientName(job), jobDevice(job), job.problems,
                      claimAction(job), job.status});
    return lines;
}

} // namespace larkmend::reports
