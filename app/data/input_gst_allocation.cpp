/*
 * Holds the GST rules of bill lines, some in C++ with an SQL twin that has to change with them,
 * and matches a sold quantity to taxed purchases. drawsInputGst tells through effectiveGstRate
 * whether a line takes part; allocateInputGst then only computes, leaving the purchases it is
 * given unchanged.
 */
#include "data/input_gst_allocation.h"

#include <algorithm>
#include <cmath>

namespace larkmend::data {

double effectiveGstRate(const Invoice& invoice, const InvoiceItem& item)
{
    // A negative or NaN rate fails the comparison too, so the bill's rate applies.
    return item.gstPercentage > 0.0 ? item.gstPercentage : invoice.taxPercentage;
}

QString effectiveGstRateSql(const QString& item, const QString& invoice)
{
    return QStringLiteral(
               "(CASE WHEN %1.gst_percentage > 0 THEN %1.gst_percentage ELSE COALESCE(%2.tax_percentage, 0) END)")
        .arg(item, invoice);
}

double taxableValue(double amount, double discountPercentage)
{
    const auto finite = [](double value) { return std::isfinite(value) ? value : 0.0; };
    return finite(amount) * (1 - finite(discountPercentage) / 100);
}

QString taxableValueSql(const QString& amount, const QString& discountPercentage)
{
    return QStringLiteral("(COALESCE(%1, 0) * (1 - COALESCE(%2, 0) / 100.0))").arg(amount, discountPercentage);
}

bool drawsInputGst(const Invoice& invoice, const InvoiceItem& item)
{
    return effectiveGstRate(invoice, item) == 0.0 && !invoice.isDraft;
}

InputGstAllocation allocateInputGst(qint64 quantity, const QList<TaxedPurchase>& oldestFirst)
{
    InputGstAllocation allocation;
    qint64 remaining = quantity;
    // For 5 units over purchases with 3 left at 100 rupees and 2 or more left at 200, both at 18%,
    // the draws are 3 and 2 and consumedInputGst is 54 + 72 = 126.
    for (const TaxedPurchase& purchase : oldestFirst) {
        if (remaining < 1)
            break;
        const qint64 available = purchase.quantity - purchase.allocated;
        if (available < 1)
            continue;
        const qint64 take = std::min(available, remaining);
        remaining -= take;
        allocation.draws.append({purchase.purchaseId, take});
        allocation.consumedInputGst += purchase.unitPrice * purchase.gstPercentage / 100.0 * double(take);
    }
    return allocation;
}

} // namespace larkmend::data
