#pragma once

#include "billing/bill_lines.h"

#include <QList>
#include <QString>

#include <optional>

namespace larkmend::billing {

// Quantity x unit price over the lines, in order, plus the linked job's final bill amount.
double billSubtotal(const QList<InvoiceEditorLine>& lines, std::optional<double> jobAmount);

struct BillTotals {
    double subtotal = 0.0;
    double discount = 0.0;
    double tax = 0.0;
    double delivery = 0.0;
    double total = 0.0;
    double paid = 0.0;
    double balanceDue = 0.0;
    // The percentage a bill stores: the typed one, or the rupee discount as a share of the subtotal (0 for a
    // subtotal of 0).
    double effectiveDiscountPercent = 0.0;
};

// What the editor's fields give. Nothing is rounded or bounded: a discount above the subtotal gives a negative
// tax and total, a payment above the total a negative balance. Amounts are rounded only where shown.
struct BillAdjustments {
    double discountValue = 0.0;
    bool discountIsPercent = true;
    double taxPercent = 0.0;
    double deliveryCharge = 0.0;
    double paidAmount = 0.0;
};

BillTotals computeBillTotals(double subtotal, const BillAdjustments& adjustments);

// How a row of the summary is drawn.
enum class SummaryStyle { Plain, Positive, Alert, Total };

struct SummaryRow {
    QString label;
    QString value;
    SummaryStyle style = SummaryStyle::Plain;

    friend bool operator==(const SummaryRow&, const SummaryRow&) = default;
};

// The summary of the wide layout: sub total, discount, the tax split into CGST and SGST within the state or
// IGST across states ("Tax" ₹0.00 when there is none), delivery, total, paid and balance; 2 decimals for amounts,
// 1 for rates.
QList<SummaryRow> billSummaryRows(const BillTotals& totals, double taxPercent, bool intraState,
                                  const QString& paymentMode);

} // namespace larkmend::billing
