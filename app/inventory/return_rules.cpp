/*
 * Holds the arithmetic and wording of returns, as functions that work on their arguments and keep
 * no state of their own. For a form, returnLimits comes first; its result, parallel to the bill's
 * lines, feeds newReturnRows or savedReturnRows, and the line functions then turn typed quantities
 * into bounded text, amounts and GST. The rest groups purchases rows into bills and builds the
 * labels, note numbers and file names that users see.
 */
#include "inventory/return_rules.h"

#include "data/money.h"

#include <QDate>

#include <cmath>

#include <algorithm>

namespace larkmend::inventory {

namespace {

QString paddedNumber(const QString& prefix, qint64 returnId)
{
    return prefix + QStringLiteral("%1").arg(returnId, 4, 10, QLatin1Char('0'));
}

} // namespace

// Walks the lines while using up a per-product count of units already returned. With lines of 3
// and 4 units of one product and 5 returned elsewhere, the first line absorbs 3 and gets limit 0,
// the second absorbs the other 2 and gets limit 2. Units returned beyond what the lines hold are
// ignored.
QList<qint64> returnLimits(const QList<BillLine>& lines, const QHash<qint64, qint64>& returnedElsewhere)
{
    QHash<qint64, qint64> stillToTake = returnedElsewhere;
    QList<qint64> limits;
    limits.reserve(lines.size());
    for (const BillLine& line : lines) {
        // A negative quantity counts as 0, which also keeps the bounds of the clamp below in
        // order.
        const qint64 quantity = std::max<qint64>(0, line.quantity);
        // This must stay a reference: the subtraction has to reach the next line of the same
        // product. A product without other returns starts at 0.
        qint64& taken = stillToTake[line.productId];
        const qint64 share = std::clamp<qint64>(taken, 0, quantity);
        taken -= share;
        limits.append(quantity - share);
    }
    return limits;
}

QList<ReturnRowStart> newReturnRows(const QList<BillLine>& lines, const QList<qint64>& limits)
{
    QList<ReturnRowStart> rows;
    // A missing limit reads as 0, so a limits list shorter than the lines blocks the extra rows
    // instead of failing.
    for (int i = 0; i < lines.size(); ++i)
        rows.append({.line = lines.at(i), .limit = limits.value(i), .quantity = 0, .perUnit = lines.at(i).unitPrice});
    return rows;
}

// Works in two passes over one count of units left per product: the bill's lines take what their
// limits allow, then the remainder gets rows of its own. A saved item of 5 units against lines
// with limits 3 and 1 gives rows of 3 and 1, then an extra row of 1.
QList<ReturnRowStart> savedReturnRows(const QList<BillLine>& lines, const QList<qint64>& limits,
                                      const QList<ReturnItemEntry>& items, std::optional<qint64> billReference)
{
    QHash<qint64, qint64> left;
    QHash<qint64, ReturnItemEntry> firstItem;
    for (const ReturnItemEntry& item : items) {
        left[item.productId] += std::max<qint64>(0, item.quantity);
        // Several items of one product pool their units, but the first one alone supplies the
        // amount per unit and GST rate shown on the bill's lines.
        if (!firstItem.contains(item.productId))
            firstItem.insert(item.productId, item);
    }
    QList<ReturnRowStart> rows;
    for (int i = 0; i < lines.size(); ++i) {
        ReturnRowStart row{.line = lines.at(i), .limit = limits.value(i), .quantity = 0, .perUnit = 0.0};
        qint64& stillLeft = left[row.line.productId];
        row.quantity = std::clamp<qint64>(stillLeft, 0, row.limit);
        stillLeft -= row.quantity;
        const auto saved = firstItem.constFind(row.line.productId);
        row.perUnit = saved == firstItem.constEnd() ? row.line.unitPrice : saved->perUnit;
        // An item without units or amount implies no rate, so the bill line's own rate stays.
        if (saved != firstItem.constEnd() && saved->quantity > 0 && saved->perUnit > 0)
            row.line.gstRate = impliedGstRate(saved->quantity, saved->perUnit, saved->gst);
        rows.append(row);
    }
    for (const ReturnItemEntry& item : items) {
        qint64& stillLeft = left[item.productId];
        // Capped by the item's own units, so that one item doesn't take the remainder of another.
        // With 4 units left from items of 2 and 3, the extra rows get 2 and 2.
        const qint64 quantity = std::min(stillLeft, item.quantity);
        if (quantity <= 0)
            continue;
        stillLeft -= quantity;
        // The rate comes from the item's full quantity even when this row takes only part of it,
        // because the stored GST covers the whole item.
        rows.append({.line = {.productId = item.productId,
                              .quantity = quantity,
                              .unitPrice = item.perUnit,
                              .gstRate = impliedGstRate(item.quantity, item.perUnit, item.gst),
                              .purchaseId = billReference},
                     .limit = quantity,
                     .quantity = quantity,
                     .perUnit = item.perUnit});
    }
    return rows;
}

qint64 returnLineQuantity(const QString& text)
{
    return data::readWholeNumber(text).value_or(0);
}

// With limit 5, 7 becomes "5", a negative number becomes "0" and 4 gives none, which leaves the
// typed text untouched.
std::optional<QString> boundedQuantityText(const QString& text, qint64 limit)
{
    const qint64 quantity = returnLineQuantity(text);
    if (quantity > limit)
        return QString::number(std::max<qint64>(0, limit));
    if (quantity < 0)
        return QStringLiteral("0");
    return std::nullopt;
}

double returnLineAmount(qint64 quantity, double perUnit)
{
    return data::roundMoney(perUnit * double(quantity));
}

double returnLineGst(qint64 quantity, double perUnit, double gstRate)
{
    // Computed from the unrounded product and rounded once, not from the already rounded line
    // amount.
    return data::roundMoney(perUnit * double(quantity) * gstRate / 100.0);
}

double impliedGstRate(qint64 quantity, double perUnit, double gst)
{
    if (quantity <= 0 || perUnit <= 0)
        return 0.0;
    // Stored GST is rounded to paise: the rate it implies is read back to one decimal, as the row shows it.
    return std::round(gst / (perUnit * double(quantity)) * 100.0 * 10.0) / 10.0;
}

QList<PurchaseBill> vendorPurchaseBills(const QList<data::Purchase>& purchases, const QString& vendorName)
{
    const QString seller = vendorName.toLower();
    QList<PurchaseBill> bills;
    QHash<QString, qsizetype> billOf;
    for (const data::Purchase& purchase : purchases) {
        if (purchase.isDeleted || purchase.sellerName.toLower() != seller)
            continue;
        // The map holds positions in bills rather than pointers, which appending could invalidate.
        // Invoice numbers must match exactly, unlike the seller's name, and the rows keep the
        // order of the input.
        auto found = billOf.constFind(purchase.invoiceNo);
        if (found == billOf.constEnd()) {
            found = billOf.insert(purchase.invoiceNo, bills.size());
            bills.append({purchase.invoiceNo, {}});
        }
        bills[*found].rows.append(purchase);
    }
    return bills;
}

QString purchaseBillLabel(const PurchaseBill& bill)
{
    double total = 0.0;
    for (const data::Purchase& row : bill.rows)
        total += row.unitPrice * double(row.quantity);
    const QString date = bill.rows.isEmpty() ? QString() : returnDayText(bill.rows.first().date);
    return bill.invoiceNo + QStringLiteral(" (") + date + QStringLiteral(") - ₹") + data::amountText(total);
}

QString salesBillLabel(const data::Invoice& invoice)
{
    return invoice.invoiceNumber + QStringLiteral(" (") + returnDayText(invoice.date) + QLatin1Char(')');
}

QString returnDayText(const data::DateTime& moment)
{
    // The conversion to local time has to precede taking the date: 20:00 UTC on 4 March is already
    // 5 March at UTC+5:30.
    return moment.moment.toLocalTime().date().toString(QStringLiteral("dd MMM yyyy"));
}

QString debitNoteNumber(qint64 returnId)
{
    return paddedNumber(QStringLiteral("DN-"), returnId);
}

QString creditNoteNumber(qint64 returnId)
{
    return paddedNumber(QStringLiteral("CN-"), returnId);
}

QString debitNoteFileName(qint64 returnId)
{
    return QStringLiteral("DebitNote_DN-") + QString::number(returnId) + QStringLiteral(".pdf");
}

QString creditNoteFileName(qint64 returnId)
{
    return QStringLiteral("CreditNote_") + creditNoteNumber(returnId) + QStringLiteral(".pdf");
}

bool sameState(const QString& companyState, const QString& partyState)
{
    return companyState.trimmed().toLower() == partyState.trimmed().toLower();
}

} // namespace larkmend::inventory
