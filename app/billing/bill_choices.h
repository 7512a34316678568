#pragma once

#include "data/inward_entry.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace larkmend::billing {

// Whether the job chooser offers a job not yet billed: a job of the chosen client (any while none is), whose
// device has been handed back, unless it is the job of the bill being edited.
bool isJobOfferedForBill(const data::InwardEntry& job, std::optional<qint64> selectedClientId,
                         const std::optional<QString>& editedJobId);

// The offered jobs in the order of the unbilled list, with the linked job at the end when it is not among them.
QList<data::InwardEntry> offeredJobs(const QList<data::InwardEntry>& unbilledJobs,
                                     std::optional<qint64> selectedClientId, const std::optional<QString>& editedJobId,
                                     const std::optional<data::InwardEntry>& linkedJob);

// "JOB-7 - Laptop [₹1500.00]".
QString jobChoiceText(const data::InwardEntry& job);
inline const QString kNoJobChoice = QStringLiteral("None (Inventory Only)");

// The tax rates offered: "0.0", "5.0", "12.0", "18.0", "28.0", and the rate in use among them, in order, when it is
// none of these, so the list never shows one rate while another is applied.
QStringList taxRateChoices(double taxPercentInUse);
// The entry that shows a rate: "18.0", "7.5".
QString taxRateChoice(double taxPercent);

inline const QStringList kPaymentModes{QStringLiteral("Cash"), QStringLiteral("UPI"), QStringLiteral("Card"),
                                       QStringLiteral("Bank Transfer"), QStringLiteral("Cheque")};

} // namespace larkmend::billing
