#pragma once

#include <QString>

#include <QtGlobal>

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

// A number as typed in an amount or price field; 0 when it does not read as a finite number.
double readDecimal(const QString& text);
// The shortest text of a number as a field starts with it, a whole number with ".0" ("250.0", "99.5").
QString decimalInputText(double value);

// "₹250.00": a page's amounts carry the sign without a space.
QString rupeeAmount(double rupees);

} // namespace larkmend::data
