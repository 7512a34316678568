#pragma once

#include "data/billing_records.h"

#include <QList>

namespace larkmend::data {

// A taxed purchase of the product a bill line sells, as the allocation sees it.
struct TaxedPurchase {
    qint64 purchaseId = 0;
    qint64 quantity = 0;
    qint64 allocated = 0; // already drawn by bills
    double unitPrice = 0.0;
    double gstPercentage = 0.0;
};

// One draw of a line's quantity from one purchase.
struct PurchaseDraw {
    qint64 purchaseId = 0;
    qint64 quantity = 0;

    bool operator==(const PurchaseDraw&) const = default;
};

struct InputGstAllocation {
    QList<PurchaseDraw> draws;
    double consumedInputGst = 0.0; // the input GST of what was drawn, rupees
};

// A line takes part in the allocation only when it is sold without any GST: no rate of its own and none on the
// bill (the bill editor keeps every line at 0 and puts the rate on the bill), and the bill is not a draft.
bool drawsInputGst(const Invoice& invoice, const InvoiceItem& item);

// Draws `quantity` from the purchases in the order given (oldest first), each up to what it has left; an
// uncovered rest is not drawn. The input GST of a draw is the purchase's unit price x its rate x the quantity.
InputGstAllocation allocateInputGst(qint64 quantity, const QList<TaxedPurchase>& oldestFirst);

} // namespace larkmend::data
