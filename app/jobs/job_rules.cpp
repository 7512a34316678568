/*
 * Holds the decisions behind the job editor as plain functions of their arguments, with no
 * database or screen access. Tab locking and column selection express the same division of work
 * between technician and front desk, so they have to change together. unreadableJsonColumns finds
 * the JSON columns that cannot be read, and its set is meant for jobColumnsToWrite, which leaves
 * those columns out. The remaining functions work out the next job number, the parts totals and a
 * part's starting price.
 */
#include "jobs/job_rules.h"

#include <nlohmann/json.hpp>

#include <QDateTime>

#include <algorithm>

namespace larkmend::jobs {

namespace {

using Json = nlohmann::ordered_json;

// The columns of each part of the job the editor owns, as the store names them.
const QStringList kIntakeColumns{QStringLiteral("client_id"),
                                 QStringLiteral("equipment"),
                                 QStringLiteral("product_name_model"),
                                 QStringLiteral("serial_no_imei"),
                                 QStringLiteral("received_on"),
                                 QStringLiteral("part_no"),
                                 QStringLiteral("problems"),
                                 QStringLiteral("problem_description"),
                                 QStringLiteral("remarks"),
                                 QStringLiteral("receiving_components")};
// Written by both kinds of write and for technicians too, unlike the intake columns.
const QStringList kOutwardColumns{QStringLiteral("job_status"),       QStringLiteral("job_status_date"),
                                  QStringLiteral("engg_returned_on"), QStringLiteral("amount_by_engg"),
                                  QStringLiteral("outwarded_on"),     QStringLiteral("final_bill_amount"),
                                  QStringLiteral("action_taken"),     QStringLiteral("is_outwarded"),
                                  QStringLiteral("delivery_status"),  QStringLiteral("person_name_to_deliver"),
                                  QStringLiteral("courier_name"),     QStringLiteral("courier_docket_no"),
                                  QStringLiteral("is_return_case")};
// These names serve both the column lists and the JSON check, so the two agree on the spelling.
const QString kParts = QStringLiteral("parts_consumed");
const QString kEstimate = QStringLiteral("estimate_details");
const QString kImages = QStringLiteral("images");
const QString kAssignedTo = QStringLiteral("assigned_to");

// True when the text is empty or has the wanted JSON form, an object or else an array.
bool readsAs(const QString& text, bool object)
{
    if (text.isEmpty())
        return true;
    // With exceptions turned off, broken text gives a discarded value, which is neither object nor
    // array. So "[1" fails, and so does "{}" where an array is wanted.
    const Json json = Json::parse(text.toStdString(), nullptr, false);
    return object ? json.is_object() : json.is_array();
}

} // namespace

bool isJobTabReadOnly(JobTab tab, bool technician, bool billed)
{
    if (billed)
        return true;
    // The two tabs left open match the columns a technician's write keeps in jobColumnsToWrite.
    return technician && tab != JobTab::Outwards && tab != JobTab::PartsConsumed;
}

// Style "JOB-" with counter 41 gives "JOB-42", without zero padding. The counter itself is not
// advanced here.
QString nextJobNumber(const data::Company& company)
{
    return company.jobIdStyle + QString::number(company.jobIdStart + 1);
}

// For a front-desk user Save gives 27 columns and Assign 17. A technician gets the same 14 for
// either: the 13 outward columns and the parts.
QStringList jobColumnsToWrite(JobWrite write, bool technician, const QSet<QString>& unreadableColumns)
{
    QStringList columns;
    if (write == JobWrite::Save && !technician)
        columns += kIntakeColumns;
    columns += kOutwardColumns;
    columns += kParts;
    if (!technician)
        columns += QStringList{kEstimate, kImages, kAssignedTo};
    // Filtered last, so an unreadable column drops out whichever group added it.
    columns.removeIf([&unreadableColumns](const QString& column) { return unreadableColumns.contains(column); });
    return columns;
}

QSet<QString> unreadableJsonColumns(const data::InwardEntry& job)
{
    QSet<QString> unreadable;
    const auto check = [&unreadable](const QString& column, const QString& text, bool object) {
        if (!readsAs(text, object))
            unreadable.insert(column);
    };
    // The flag names the expected form: false for a list, true for an object. The column name must
    // equal the one in the lists above, or the filter would miss it.
    check(QStringLiteral("problems"), job.problems, false);
    check(QStringLiteral("receiving_components"), job.receivingComponents, true);
    check(kParts, job.partsConsumed, false);
    check(kImages, job.images, false);
    check(kEstimate, job.estimateDetails, true);
    return unreadable;
}

PartTotals partTotals(const QList<data::ConsumedPart>& parts)
{
    PartTotals totals;
    for (const data::ConsumedPart& part : parts) {
        // The product is taken in double. Two billable at 150 and one non-billable at 40 give 300,
        // 40 and 340.
        const double amount = static_cast<double>(part.qty) * part.price;
        (part.isBillable ? totals.billable : totals.nonBillable) += amount;
        totals.total += amount;
    }
    return totals;
}

double partUnitPrice(const data::Product& product, const QList<data::Purchase>& purchases)
{
    // Points into the caller's list, which stays unchanged during the loop, so no purchase is
    // copied.
    const data::Purchase* newest = nullptr;
    for (const data::Purchase& purchase : purchases) {
        // A product without an id matches no purchase and so ends with its own price.
        if (!product.id || purchase.productId != *product.id)
            continue;
        if (!newest) {
            newest = &purchase;
            continue;
        }
        const QDateTime date = purchase.date.moment;
        const QDateTime newestDate = newest->date.moment;
        // On equal dates the larger id wins; if either purchase lacks an id, the one found first
        // stays.
        const bool later =
            date > newestDate || (date == newestDate && purchase.id && newest->id && *purchase.id > *newest->id);
        if (later)
            newest = &purchase;
    }
    return newest ? newest->unitPrice : product.price;
}

} // namespace larkmend::jobs
