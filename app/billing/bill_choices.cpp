/*
 * Decides what the bill editor's choosers offer and how each choice reads. offeredJobs() filters
 * the unbilled jobs through isJobOfferedForBill(), and taxRateChoices() builds its entries with
 * taxRateChoice(), so the text that selects a rate matches its entry in the list.
 */
#include "billing/bill_choices.h"

#include "data/money.h"

#include <algorithm>

namespace larkmend::billing {

namespace {

const QList<double> kTaxRates{0.0, 5.0, 12.0, 18.0, 28.0};

} // namespace

bool isJobOfferedForBill(const data::InwardEntry& job, std::optional<qint64> selectedClientId,
                         const std::optional<QString>& editedJobId)
{
    // The edited bill's own job passes although it is billed or not yet handed back, but it must
    // still fit the chosen client.
    const bool billsThisJob = editedJobId && *editedJobId == job.jobId;
    return (!selectedClientId || job.clientId == *selectedClientId) && (job.isOutwarded == 1 || billsThisJob) &&
           (!job.isBilled() || billsThisJob);
}

QList<data::InwardEntry> offeredJobs(const QList<data::InwardEntry>& unbilledJobs,
                                     std::optional<qint64> selectedClientId, const std::optional<QString>& editedJobId,
                                     const std::optional<data::InwardEntry>& linkedJob)
{
    QList<data::InwardEntry> offered;
    // Notes whether the filter let the linked job through, so that it is appended once at most.
    bool linkedOffered = false;
    for (const data::InwardEntry& job : unbilledJobs) {
        if (!isJobOfferedForBill(job, selectedClientId, editedJobId))
            continue;
        offered.append(job);
        linkedOffered = linkedOffered || (linkedJob && linkedJob->jobId == job.jobId);
    }
    if (linkedJob && !linkedOffered)
        offered.append(*linkedJob);
    return offered;
}

QString jobChoiceText(const data::InwardEntry& job)
{
    return job.jobId + QStringLiteral(" - ") + job.equipment + QStringLiteral(" [") +
           data::shownRupeeText(job.finalBillAmount) + QLatin1Char(']');
}

QStringList taxRateChoices(double taxPercentInUse)
{
    QList<double> rates = kTaxRates;
    // upper_bound keeps the list ascending: 7.5 goes between 5.0 and 12.0. A rate already in the
    // list is not added twice.
    if (!rates.contains(taxPercentInUse))
        rates.insert(std::upper_bound(rates.begin(), rates.end(), taxPercentInUse), taxPercentInUse);
    QStringList choices;
    for (double rate : rates)
        choices.append(taxRateChoice(rate));
    return choices;
}

QString taxRateChoice(double taxPercent)
{
    return data::decimalText(taxPercent);
}

} // namespace larkmend::billing
