#pragma once

#include "data/records.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace larkmend::inventory {

// One line of the original bill as a return offers it back: a purchases row of a purchase bill, or an item of a
// sales bill.
struct BillLine {
    qint64 productId = 0;
    qint64 quantity = 0;
    double unitPrice = 0.0;
    double gstRate = 0.0;
    std::optional<qint64> purchaseId; // the purchases row (purchase bills only)
};

// A stored line of a return: units, amount per unit and the GST it reversed.
struct ReturnItemEntry {
    qint64 productId = 0;
    qint64 quantity = 0;
    double perUnit = 0.0;
    double gst = 0.0;
};

// How many units of each line may still go back: the line's quantity less what the bill's other returns already
// took of its product. A product on several lines is taken from its lines in bill order, so the limits of its
// lines add up to what is left of it. Never below 0.
QList<qint64> returnLimits(const QList<BillLine>& lines, const QHash<qint64, qint64>& returnedElsewhere);

// A row of the return form as it starts: the bill line it returns from (its GST rate the one the row applies),
// how many units may go back, and the quantity and amount per unit it shows.
struct ReturnRowStart {
    BillLine line;
    qint64 limit = 0;
    qint64 quantity = 0;
    double perUnit = 0.0;
};

// The rows of a new return: every line of the bill, nothing returned yet, at the bill's price.
QList<ReturnRowStart> newReturnRows(const QList<BillLine>& lines, const QList<qint64>& limits);
// The rows of a saved return: its items go back on the bill's lines of their products, in bill order and within
// the limits, at their saved amount and the GST rate they imply; what the lines cannot take (a bill no longer
// held, a product no longer on it) becomes rows of its own that can only shrink, named by `billReference`.
QList<ReturnRowStart> savedReturnRows(const QList<BillLine>& lines, const QList<qint64>& limits,
                                      const QList<ReturnItemEntry>& items, std::optional<qint64> billReference);

// The quantity typed into a row: a whole number, 0 when the text is not one.
qint64 returnLineQuantity(const QString& text);
// What the quantity field must hold instead of `text` to stay within 0..limit; none when the text may stay
// (also a text that is not a number, which counts as 0).
std::optional<QString> boundedQuantityText(const QString& text, qint64 limit);

// The amount of a line (per unit x quantity) and the GST it reverses at the rate, in whole paise.
double returnLineAmount(qint64 quantity, double perUnit);
double returnLineGst(qint64 quantity, double perUnit, double gstRate);
// The rate a saved line's GST implies (a line saved at 18 % gives 18), 0 when the line has no amount.
double impliedGstRate(qint64 quantity, double perUnit, double gst);

// A purchase bill of one vendor: the live purchases rows of one invoice number, newest first.
struct PurchaseBill {
    QString invoiceNo;
    QList<data::Purchase> rows;
};

// The vendor's purchase bills among the purchases (newest first): the rows whose seller is the vendor's name
// in any letter case (spaces count), grouped by invoice number in the order each number first occurs.
QList<PurchaseBill> vendorPurchaseBills(const QList<data::Purchase>& purchases, const QString& vendorName);
// "INV-1 (05 Mar 2026) - ₹1180.00": the number, the date of its newest row and the sum of its rows.
QString purchaseBillLabel(const PurchaseBill& bill);
// "INV-7 (05 Mar 2026)".
QString salesBillLabel(const data::Invoice& invoice);

// "05 Mar 2026": the local day of a stored moment, as lists, forms and notes show it.
QString returnDayText(const data::DateTime& moment);

// "DN-0007" and "CN-0007": the note's number, the id padded to four digits (12345 stays 12345).
QString debitNoteNumber(qint64 returnId);
QString creditNoteNumber(qint64 returnId);
// "DebitNote_DN-7.pdf" (the id as it is) and "CreditNote_CN-0007.pdf" (the padded number).
QString debitNoteFileName(qint64 returnId);
QString creditNoteFileName(qint64 returnId);

// Whether the shop and the party are in one state (their states trimmed, letter case ignored; two empty states
// are one), so that reversed input tax splits into central and state halves.
bool sameState(const QString& companyState, const QString& partyState);

} // namespace larkmend::inventory
