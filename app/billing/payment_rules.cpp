/*
 * Works out the figures and texts of a received payment with free functions that share no changing
 * state. Open bills become due rows, the amounts set against them are summed and compared with the
 * breakdown, and the entry then becomes the records to store. paymentEntryProblem and
 * paymentToSave both go through adjustmentTotals, so the check and the stored type rest on the
 * same figures. paymentToSave checks nothing itself, so an entry has to pass paymentEntryProblem
 * first.
 */
#include "billing/payment_rules.h"

#include "data/money.h"

#include <cmath>

namespace larkmend::billing {

namespace {

const QString kDayFormat = QStringLiteral("yyyy-MM-dd");

} // namespace

const QStringList& paymentModes()
{
    static const QStringList modes{QStringLiteral("UPI"), QStringLiteral("Bank Transfer"), QStringLiteral("Cash"),
                                   QStringLiteral("Card"), QStringLiteral("Wallet")};
    return modes;
}

QString dueDateText(const QString& storedDate)
{
    // "2025-03-07T10:15" gives "2025-03-07"; a text without a "T" comes back whole.
    const qsizetype t = storedDate.indexOf(QLatin1Char('T'));
    return t < 0 ? storedDate : storedDate.left(t);
}

QList<DueRow> dueRows(const QList<data::OpenBill>& bills)
{
    QList<DueRow> rows;
    for (const data::OpenBill& bill : bills) {
        // An overpaid bill gives a negative figure and is skipped like a settled one. The row
        // keeps the unrounded difference; paise serve only for the test.
        const double pending = bill.totalAmount - bill.paidAmount;
        if (data::toPaise(pending) <= 0)
            continue;
        rows.append({.invoiceId = bill.invoiceId,
                     .refNo = bill.invoiceNumber,
                     .dueDate = dueDateText(bill.date),
                     .pending = pending,
                     .adjust = 0.0});
    }
    return rows;
}

double totalPending(double openingBalance, const QList<DueRow>& rows)
{
    double total = openingBalance;
    for (const DueRow& row : rows)
        total += row.pending;
    return total;
}

// With 300 pending, a typed 500 gives 300, 120 stays 120 and -5 gives 0. Should pending itself be
// negative, the upper limit becomes 0, so the result is never below zero.
double clampAdjustment(double typed, double pending)
{
    const double adjust = data::roundMoney(typed);
    if (adjust <= 0)
        return 0.0;
    return adjust > pending ? std::max(pending, 0.0) : adjust;
}

double amountPaying(const QList<BreakdownRow>& breakdown)
{
    double total = 0.0;
    for (const BreakdownRow& row : breakdown)
        total += row.amount;
    return total;
}

// With 1000 paid and 600 and 300 set against two bills, adjusted is 900 and advance is 100.
AdjustmentTotals adjustmentTotals(const QList<BreakdownRow>& breakdown, const QList<DueRow>& dues)
{
    double adjusted = 0.0;
    for (const DueRow& row : dues)
        adjusted += row.adjust;
    return {.adjusted = adjusted, .advance = amountPaying(breakdown) - adjusted};
}

QString paymentType(double adjustedTotal, double advance)
{
    // Both figures are turned into paise before the tests, so the comparison with 0 is exact: 900
    // and 100 make a partial adjustment, 1000 and 0 a bill adjustment.
    const qint64 adjusted = data::toPaise(adjustedTotal);
    const qint64 left = data::toPaise(advance);
    if (adjusted > 0 && left == 0)
        return PaymentType::billAdjustment;
    if (adjusted > 0 && left > 0)
        return PaymentType::partialAdjustment;
    return PaymentType::advance;
}

QString modeSummary(const QList<BreakdownRow>& breakdown)
{
    QStringList parts;
    for (const BreakdownRow& row : breakdown)
        if (data::isPositiveAmount(row.amount))
            parts << data::modePartText(row.mode, row.amount);
    return parts.isEmpty() ? QStringLiteral("Unknown") : parts.join(QStringLiteral(", "));
}

std::optional<QDate> paymentDay(const QString& text)
{
    // Blanks around the text are allowed, but the day must exist: "2025-02-30" gives none.
    const QDate day = QDate::fromString(text.trimmed(), kDayFormat);
    return day.isValid() ? std::optional<QDate>(day) : std::nullopt;
}

std::optional<QString> paymentEntryProblem(const PaymentEntry& entry)
{
    if (!entry.clientId)
        return QStringLiteral("Select a client");
    if (data::toPaise(amountPaying(entry.breakdown)) <= 0)
        return QStringLiteral("Enter a valid amount > 0");
    if (!paymentDay(entry.date))
        return QStringLiteral("Enter a valid date (yyyy-MM-dd)");
    // Reached only once the amount is known to be positive. An advance of exactly 0 passes, as the
    // bills then take the whole payment.
    const AdjustmentTotals totals = adjustmentTotals(entry.breakdown, entry.dues);
    if (data::toPaise(totals.advance) < 0)
        return QStringLiteral("Adjusted amount exceeds amount received");
    return std::nullopt;
}

PaymentToSave paymentToSave(const PaymentEntry& entry, qint64 companyId, const QString& createdAt)
{
    const AdjustmentTotals totals = adjustmentTotals(entry.breakdown, entry.dues);
    PaymentToSave saved;
    data::Payment& payment = saved.payment;
    payment.companyId = companyId;
    payment.clientId = entry.clientId.value_or(0);
    payment.amount = amountPaying(entry.breakdown);
    payment.paymentMode = modeSummary(entry.breakdown);
    const std::optional<QDate> day = paymentDay(entry.date);
    // Writing the parsed day back drops any blanks typed around it.
    payment.date = day ? day->toString(kDayFormat) : entry.date;
    payment.remarks = entry.remarks;
    payment.type = paymentType(totals.adjusted, totals.advance);
    payment.createdAt = createdAt;
    // Bills with nothing set against them leave no record. The payment id stays 0 because this
    // function has no stored payment to point to.
    for (const DueRow& row : entry.dues)
        if (row.adjust > 0)
            saved.adjustments.append({.paymentId = 0, .invoiceId = row.invoiceId, .amountAdjusted = row.adjust});
    return saved;
}

QString singleModeLine(const QString& paymentMode)
{
    // value(0) yields an empty part when the text holds none, which leads to the plain text below.
    const data::ModePart part = data::modeParts(paymentMode).value(0);
    return QStringLiteral("Mode: ") +
           (part.amount.isEmpty() ? paymentMode : part.mode + QLatin1Char(' ') + part.amount);
}

double outstandingBalance(double openingBalance, const data::ClientAccountSums& sums)
{
    return openingBalance + sums.billed - (sums.paid + sums.refunded);
}

QString paymentAmountText(double amount)
{
    return QStringLiteral("₹") + data::amountText(amount);
}

QString totalPayableText(double balance)
{
    // Rounding to paise first keeps a tiny binary error from deciding the rupee: 2499.499999
    // becomes 2499.50 and then 2500, where rounding once would give 2499.
    return QStringLiteral("Total Payable: ₹") + data::amountText(std::round(data::roundMoney(balance)));
}

} // namespace larkmend::billing
