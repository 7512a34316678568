#pragma once

#include <QString>

#include <QtGlobal>

#include <optional>

namespace larkmend::data {

// Amounts are rupees held as doubles. Every rounding and every printed amount of the application goes through
// these functions, so that a bill, its document and its reports never disagree by a paisa.

// Whole paise, a half paisa rounded away from zero ("1.005" is 101 paise, "-1.005" is -101). The binary
// representation's noise below a millionth of a rupee is dropped first, so 1.005 (really 1.00499999...)
// rounds as written.
qint64 toPaise(double rupees);

// The largest amount the application takes: ₹99,99,99,99,999.99. A bar code scanned into a rate field lands
// far above it; below it every sum of a bill stays exact in paise.
inline constexpr double kLargestAmount = 9'999'999'999'999.99;
// Whether the amount lies within ±kLargestAmount (and is a number at all).
bool isAmountWithinLimit(double rupees);
// What a refused amount says.
QString amountLimitMessage();

// Comparisons of amounts, in whole paise: a total of 141.3404 with 141.34 paid leaves nothing due.
bool isPositiveAmount(double rupees);
// The paise of `a` less the paise of `b`.
qint64 paiseDifference(double a, double b);

// The amount rounded to whole paise.
double roundMoney(double rupees);

// "1180.00", "-250.50": two decimals, no grouping.
QString amountText(double rupees);

// "₹ 1180.00": the amount with the rupee sign, as documents and summaries print it.
QString rupeeText(double rupees);

// "₹1180.00", "-₹900.00": as screens show an amount, the sign before the rupee sign.
QString shownRupeeText(double rupees);

// What a field holds, read as a number. Every field that takes a typed amount, rate, percentage or quantity reads
// it here. Surrounding spaces are dropped; a blank field, letters, grouping commas ("1,000"), text after the
// number, and numbers past what a double (or a qint64) holds give nothing. A sign and any number of decimals are
// kept as typed: the caller decides whether a negative is allowed and rounds to paise where it stores money.
std::optional<double> readDecimal(const QString& text);
// As readDecimal for a whole number: "2.5" and "1e3" give nothing.
std::optional<qint64> readWholeNumber(const QString& text);
// An amount field: what it holds, 0 when that is nothing.
double readAmount(const QString& text);
// A quantity field: what it holds, 1 when that is nothing.
qint64 readQuantity(const QString& text);

// "250.0", "99.5", "0.3": a number as an editable field shows it, with at most 15 significant digits (every
// amount up to kLargestAmount prints whole, and the noise of a sum does not) and ".0" after a whole number.
QString decimalText(double value);

} // namespace larkmend::data
