#include "data/input_gst_allocation.h"

#include <algorithm>

namespace larkmend::data {

double effectiveGstRate(const Invoice& invoice, const InvoiceItem& item)
{
    return item.gstPercentage > 0.0 ? item.gstPercentage : invoice.taxPercentage;
}

bool drawsInputGst(const Invoice& invoice, const InvoiceItem& item)
{
    return effectiveGstRate(invoice, item) == 0.0 && !invoice.isDraft;
}

InputGstAllocation allocateInputGst(qint64 quantity, const QList<TaxedPurchase>& oldestFirst)
{
    InputGstAllocation allocation;
    qint64 remaining = quantity;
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
