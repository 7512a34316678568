#pragma once

#include "data/company_records.h"
#include "data/inward_entry.h"
#include "data/stock_records.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace larkmend::jobs {

// The job editor's tabs, in the order it shows them (a new job has the first three).
enum class JobTab { Inwards, Components, Images, Estimate, Outwards, PartsConsumed };

// Who edits which tab: a technician follows the job through the workshop (outward details and parts), but the
// intake, the photos, the estimate and the assignment belong to the front desk; a billed job is closed to all.
bool isJobTabReadOnly(JobTab tab, bool technician, bool billed);

// The number the next new job of the company receives: its style followed by its counter + 1.
QString nextJobNumber(const data::Company& company);

// What an editor's write of an existing job sets. "Save Job" sets every column the editor owns, "Assign" every
// one but the intake (which it takes as the job was opened). A technician's write never sets the columns of the
// tabs closed to technicians, whatever the screen let through; a JSON column that could not be read when the
// job was opened keeps its stored text. The number, company, status and creation time are never written.
enum class JobWrite { Save, Assign };
QStringList jobColumnsToWrite(JobWrite write, bool technician, const QSet<QString>& unreadableColumns);

// The JSON columns of the job whose stored text is neither empty nor the column's JSON form.
QSet<QString> unreadableJsonColumns(const data::InwardEntry& job);

// The amounts of the parts tab.
struct PartTotals {
    double billable = 0.0;
    double nonBillable = 0.0;
    double total = 0.0;
};
PartTotals partTotals(const QList<data::ConsumedPart>& parts);

// The unit price a chosen part starts with: the newest purchase's unit price (latest date, then the larger id),
// else the product's own price.
double partUnitPrice(const data::Product& product, const QList<data::Purchase>& purchases);

} // namespace larkmend::jobs
