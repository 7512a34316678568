#pragma once

#include "data/billing_records.h"
#include "data/payment_mode_text.h"
#include "data/payment_repository.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The rules of a payment received: what the client owes, how a payment is split over the client's bills, what
// kind of payment it is, and how its modes read. Amounts are compared in whole paise, so that sums such as
// 0.1 + 0.2 never tip a full settlement into a partial one.
namespace larkmend::billing {

// The modes a payment can be split over, in the order offered; a new line starts with the first.
const QStringList& paymentModes();

namespace PaymentType {
inline const QString billAdjustment = QStringLiteral("Bill Adjustment");
inline const QString partialAdjustment = QStringLiteral("Partial Adjustment");
inline const QString advance = QStringLiteral("Advance");
} // namespace PaymentType

// One line of the payment's breakdown: a mode and what was paid by it.
struct BreakdownRow {
    int id = 0;
    QString mode = QStringLiteral("UPI");
    double amount = 0.0;
};

// One open bill of the client and what the payment sets against it.
struct DueRow {
    qint64 invoiceId = 0;
    QString refNo;
    QString dueDate; // the bill's date text up to its "T"
    double pending = 0.0;
    double adjust = 0.0;
};

// The date part of a stored date text: up to its first "T", "" for none.
QString dueDateText(const QString& storedDate);

// One row per bill with at least a paisa still to pay, in the order given, nothing adjusted yet.
QList<DueRow> dueRows(const QList<data::OpenBill>& bills);

// The opening balance plus what the bills still want.
double totalPending(double openingBalance, const QList<DueRow>& rows);

// What may be set against a bill: the typed amount in whole paise, at least 0 and at most the bill's pending amount.
double clampAdjustment(double typed, double pending);

// The sum of the breakdown's amounts: what the client is paying now.
double amountPaying(const QList<BreakdownRow>& breakdown);

struct AdjustmentTotals {
    double adjusted = 0.0;
    // What is paid beyond the adjustments; negative when the adjustments exceed the payment.
    double advance = 0.0;
};

AdjustmentTotals adjustmentTotals(const QList<BreakdownRow>& breakdown, const QList<DueRow>& dues);

// "Bill Adjustment" when the adjustments take the whole payment, "Partial Adjustment" when some is left over,
// "Advance" when nothing is adjusted (or, as the save never lets happen, more than was paid).
QString paymentType(double adjustedTotal, double advance);

// "UPI (₹500.0), Cash (₹250.0)": every mode with an amount above 0, in order; "Unknown" when there is none.
QString modeSummary(const QList<BreakdownRow>& breakdown);

// The day of a payment as typed ("yyyy-MM-dd"); none when the text is no such date.
std::optional<QDate> paymentDay(const QString& text);

// What the entry dialog holds when "Add Payment" is pressed.
struct PaymentEntry {
    std::optional<qint64> clientId;
    QList<BreakdownRow> breakdown;
    QList<DueRow> dues;
    QString date;
    QString remarks;
};

// Why the entry cannot be saved, checked in this order; none when it can.
std::optional<QString> paymentEntryProblem(const PaymentEntry& entry);

// The rows a valid entry stores.
struct PaymentToSave {
    data::Payment payment;
    QList<data::PaymentAdjustment> adjustments;
};

PaymentToSave paymentToSave(const PaymentEntry& entry, qint64 companyId, const QString& createdAt);

// The receipt's line for a single mode: "Mode: UPI ₹500.0", or "Mode: Cash" for a bare mode word.
QString singleModeLine(const QString& paymentMode);

// What the client still owes: the opening balance and the bills, less the payments and the refunds.
double outstandingBalance(double openingBalance, const data::ClientAccountSums& sums);

// "₹2500.00", "₹-300.00": an amount as the payment screens show it, the rupee sign before the figure.
QString paymentAmountText(double amount);

// "Total Payable: ₹2500.00": the balance rounded to whole rupees, halves away from zero.
QString totalPayableText(double balance);

} // namespace larkmend::billing
