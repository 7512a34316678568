/*
 * Works out what a bill comes to and puts the result into words. Amounts run one way: the lines
 * and the job's amount give a subtotal, computeBillTotals() turns it into a BillTotals, and
 * billSummaryRows() formats that for display. Plain doubles are carried throughout, and text
 * appears in the last step.
 */
#include "billing/bill_arithmetic.h"

#include "data/money.h"
#include "documents/pdf_document_service.h"

#include <cmath>

namespace larkmend::billing {

double billSubtotal(const QList<InvoiceEditorLine>& lines, std::optional<double> jobAmount)
{
    double subtotal = 0.0;
    for (const InvoiceEditorLine& line : lines)
        subtotal += double(line.quantity) * line.unitPrice;
    return subtotal + jobAmount.value_or(0.0);
}

BillTotals computeBillTotals(double subtotal, const BillAdjustments& adjustments)
{
    BillTotals totals{.subtotal = subtotal, .delivery = adjustments.deliveryCharge, .paid = adjustments.paidAmount};
    totals.discount =
        adjustments.discountIsPercent ? subtotal * (adjustments.discountValue / 100.0) : adjustments.discountValue;
    // Tax is taken after the discount and leaves out the delivery charge. With a subtotal of 1000,
    // 10% discount, 18% tax, 50 delivery and 500 paid: discount 100, tax 900 * 0.18 = 162, total
    // 1112, balance 612.
    totals.tax = (subtotal - totals.discount) * (adjustments.taxPercent / 100.0);
    totals.total = subtotal - totals.discount + totals.tax + adjustments.deliveryCharge;
    totals.balanceDue = totals.total - adjustments.paidAmount;
    // A rupee discount is turned back into a percentage, so 50 off 400 gives 12.5; the test for 0
    // avoids dividing by an empty bill's subtotal.
    if (adjustments.discountIsPercent)
        totals.effectiveDiscountPercent = adjustments.discountValue;
    else
        totals.effectiveDiscountPercent = subtotal == 0.0 ? 0.0 : adjustments.discountValue / subtotal * 100.0;
    return totals;
}

QList<SummaryRow> billSummaryRows(const BillTotals& totals, double taxPercent, bool intraState,
                                  const QString& paymentMode)
{
    const auto amount = [](const QString& sign, double rupees) { return sign + data::shownRupeeText(rupees); };
    QList<SummaryRow> rows{
        {QStringLiteral("Sub Total"), amount({}, totals.subtotal)},
        {QStringLiteral("Discount"), amount(QStringLiteral("-"), totals.discount), SummaryStyle::Positive},
    };
    // Within the state the tax is shown as two equal halves: 18% becomes two rows of 9.0%, and 5%
    // two rows of 2.5%.
    if (data::isPositiveAmount(totals.tax) && intraState) {
        const QString halfRate = decimalText(taxPercent / 2.0, 1);
        rows.append({QStringLiteral("CGST (%1%)").arg(halfRate), amount(QStringLiteral("+"), totals.tax / 2.0)});
        rows.append({QStringLiteral("SGST (%1%)").arg(halfRate), amount(QStringLiteral("+"), totals.tax / 2.0)});
    } else if (data::isPositiveAmount(totals.tax)) {
        rows.append(
            {QStringLiteral("IGST (%1%)").arg(decimalText(taxPercent, 1)), amount(QStringLiteral("+"), totals.tax)});
    } else {
        rows.append({QStringLiteral("Tax"), amount({}, 0.0)});
    }
    rows.append({QStringLiteral("Delivery"), amount(QStringLiteral("+"), totals.delivery)});
    rows.append({QStringLiteral("Total Amount"), amount({}, totals.total), SummaryStyle::Total});
    rows.append({QStringLiteral("Paid (%1)").arg(paymentMode), amount({}, totals.paid), SummaryStyle::Positive});
    rows.append({QStringLiteral("Balance Due"), amount({}, totals.balanceDue), SummaryStyle::Alert});
    return rows;
}

} // namespace larkmend::billing
