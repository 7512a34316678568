#pragma once

#include "data/billing_records.h"

#include <QList>
#include <QString>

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

// The GST rate a bill line is sold at: its own rate when it has one, else the bill's (the bill editor keeps every
// line at 0 and puts the rate on the bill). The tax invoice and the GST reports read a line's rate through this.
double effectiveGstRate(const Invoice& invoice, const InvoiceItem& item);
// The same rule in SQL, over an item row and its bill by their aliases in the statement, for the reads that add
// bill lines up by rate; a missing rate counts as 0, as a stored row reads.
QString effectiveGstRateSql(const QString& item, const QString& invoice);

// What a bill line is taxed on: its amount less the bill's discount percentage. A figure that is not a number
// counts as 0.
double taxableValue(double amount, double discountPercentage);
// The same rule in SQL over two expressions of the statement; a missing figure counts as 0.
QString taxableValueSql(const QString& amount, const QString& discountPercentage);

// A line takes part in the allocation only when it is sold without any GST at its effective rate, and the bill is
// not a draft. A line at 0 on a bill with a rate is a taxed sale: the input GST of its purchases is claimed against
// that tax, and counting it as credit the sale suppressed would report it twice.
bool drawsInputGst(const Invoice& invoice, const InvoiceItem& item);

// Draws `quantity` from the purchases in the order given (oldest first), each up to what it has left; an
// uncovered rest is not drawn. The input GST of a draw is the purchase's unit price x its rate x the quantity.
InputGstAllocation allocateInputGst(qint64 quantity, const QList<TaxedPurchase>& oldestFirst);

} // namespace larkmend::data
