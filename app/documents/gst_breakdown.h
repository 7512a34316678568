#pragma once

#include "data/billing_records.h"

#include <QString>

#include <optional>
#include <vector>

namespace larkmend::billing {

// The tax of one line of a sale: within one state the tax is CGST and SGST in halves, between states IGST.
struct GstTaxLine {
    double taxableValue = 0;
    double gstRate = 0;
    double cgst = 0;
    double sgst = 0;
    double igst = 0;

    double tax() const { return cgst + sgst + igst; }
    double total() const { return taxableValue + tax(); }
};

// A bill's tax, line by line, as its tax invoice prints it and the GST reports add it up.
struct GstBreakdown {
    bool intraState = true;
    // The linked repair job's service charge, when the bill has a job.
    std::optional<GstTaxLine> job;
    // One line per item row, in the rows' order.
    std::vector<GstTaxLine> items;
    // The delivery charge, untaxed, when the bill has one.
    std::optional<GstTaxLine> delivery;

    // Every line: the job's, the items', the delivery's.
    std::vector<GstTaxLine> lines() const;
    GstTaxLine totals() const;
};

// A bill's tax. Each line's taxable value is its amount less the bill's discount percentage; its rate is the item
// row's own rate when it has one, else the bill's (a job's service charge always takes the bill's). The delivery
// charge is a line of its own at 0 %. Whether the supply is within one state is the GST state test between the
// company's state and the client's.
GstBreakdown gstBreakdown(const data::Invoice& bill, const std::vector<data::InvoiceItem>& items,
                          const QString& companyState, const QString& clientState,
                          std::optional<double> jobAmount = std::nullopt);

} // namespace larkmend::billing
