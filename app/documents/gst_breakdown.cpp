/*
 * Splits a bill into lines and works out the GST of each. gstBreakdown decides once whether the
 * supply is within one state and passes that to taxedLine for the job and the items, so a bill
 * never mixes the two kinds of tax. lines() flattens the parts into one list, and totals() sums
 * over that list.
 */
#include "documents/gst_breakdown.h"

#include "data/input_gst_allocation.h"
#include "data/money.h"
#include "documents/pdf_document_service.h"

#include <cmath>

namespace larkmend::billing {

namespace {

// A stored figure that is not a number counts as 0.
double finiteFigure(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

// With 1000 taxable at 18 %, this gives CGST 90 and SGST 90 within one state, or IGST 180 between
// states. The fields of the other kind stay 0, which lets tax() add all three.
GstTaxLine taxedLine(double taxableValue, double rate, bool intraState)
{
    GstTaxLine line{.taxableValue = taxableValue, .gstRate = finiteFigure(rate)};
    if (intraState)
        line.cgst = line.sgst = line.gstRate / 2 / 100 * taxableValue;
    else
        line.igst = line.gstRate / 100 * taxableValue;
    return line;
}

} // namespace

std::vector<GstTaxLine> GstBreakdown::lines() const
{
    std::vector<GstTaxLine> all;
    // The two extra places are for the job and the delivery line.
    all.reserve(items.size() + 2);
    if (job)
        all.push_back(*job);
    all.insert(all.end(), items.begin(), items.end());
    if (delivery)
        all.push_back(*delivery);
    return all;
}

GstTaxLine GstBreakdown::totals() const
{
    // gstRate stays 0 in the sum, since the lines may have different rates.
    GstTaxLine sum;
    for (const GstTaxLine& line : lines()) {
        sum.taxableValue += line.taxableValue;
        sum.cgst += line.cgst;
        sum.sgst += line.sgst;
        sum.igst += line.igst;
    }
    return sum;
}

GstBreakdown gstBreakdown(const data::Invoice& bill, const std::vector<data::InvoiceItem>& items,
                          const QString& companyState, const QString& clientState, std::optional<double> jobAmount)
{
    GstBreakdown breakdown{.intraState = PdfDocumentService::isIntraStateSupply(companyState, clientState)};
    if (jobAmount)
        breakdown.job = taxedLine(data::taxableValue(*jobAmount, bill.discountPercentage), bill.taxPercentage,
                                  breakdown.intraState);
    breakdown.items.reserve(items.size());
    for (const data::InvoiceItem& item : items)
        breakdown.items.push_back(
            taxedLine(data::taxableValue(double(item.quantity) * item.unitPrice, bill.discountPercentage),
                      data::effectiveGstRate(bill, item), breakdown.intraState));
    // Built without taxedLine, so its rate and taxes stay 0: a charge of 50 raises the summed
    // taxable value by 50 and the tax by nothing.
    if (data::isPositiveAmount(bill.deliveryCharge))
        breakdown.delivery = GstTaxLine{.taxableValue = bill.deliveryCharge};
    return breakdown;
}

} // namespace larkmend::billing
