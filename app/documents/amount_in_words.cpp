/*
 * Spells numbers and rupee amounts in English words with the Indian scales crore, lakh and
 * thousand. An amount is first turned into whole paise, then split into rupees and a rest below
 * 100, and both parts go through the same recursive speller. That speller gives an empty text for
 * zero, so the callers decide what zero looks like.
 */
#include "documents/pdf_document_service.h"

#include "data/money.h"

#include <cstdlib>

namespace larkmend::billing {

namespace {

const char* const kUnits[] = {"",         "One",     "Two",     "Three",     "Four",     "Five",    "Six",
                              "Seven",    "Eight",   "Nine",    "Ten",       "Eleven",   "Twelve",  "Thirteen",
                              "Fourteen", "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
// The first two entries are never read: numbers below 20 come whole from kUnits.
const char* const kTens[] = {"", "", "Twenty", "Thirty", "Forty", "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};

struct Scale {
    qint64 value;
    const char* word;
};
// Largest first, since each scale leaves its remainder to the next.
constexpr Scale kScales[] = {{10'000'000, "Crore"}, {100'000, "Lakh"}, {1'000, "Thousand"}};

// For example 1234567 gives 12 lakh, then 34 thousand, then 567: "Twelve Lakh Thirty Four Thousand
// Five Hundred Sixty Seven".
QString magnitudeInIndianWords(quint64 number)
{
    if (number == 0)
        return {};
    QStringList parts;
    for (const Scale& scale : kScales) {
        if (number >= quint64(scale.value)) {
            // A quotient of ten million or more is spelt with its own scale words (One Crore Crore).
            parts << magnitudeInIndianWords(number / quint64(scale.value)) + QLatin1Char(' ') +
                         QLatin1String(scale.word);
            number %= quint64(scale.value);
        }
    }
    if (number >= 100) {
        parts << QLatin1String(kUnits[number / 100]) + QStringLiteral(" Hundred");
        number %= 100;
    }
    if (number >= 20)
        parts << (number % 10
                      ? QLatin1String(kTens[number / 10]) + QLatin1Char(' ') + QLatin1String(kUnits[number % 10])
                      : QString::fromLatin1(kTens[number / 10]));
    else if (number > 0)
        parts << QString::fromLatin1(kUnits[number]);
    return parts.join(QLatin1Char(' ')).trimmed();
}

} // namespace

QString PdfDocumentService::numberToIndianWords(qint64 number)
{
    if (number < 0) // the magnitude unsigned: the lowest qint64 has no positive counterpart
        return QStringLiteral("Minus ") + magnitudeInIndianWords(0 - quint64(number));
    return magnitudeInIndianWords(quint64(number));
}

QString PdfDocumentService::amountInWords(double amount)
{
    const qint64 signedPaise = data::toPaise(amount);
    if (signedPaise == 0)
        return QStringLiteral("₹ Zero Only");
    // toPaise keeps its result far from qint64's ends, so the negation is safe.
    const qint64 paise = std::abs(signedPaise);
    const QString sign = signedPaise < 0 ? QStringLiteral("Minus ") : QString();
    // 1250.50 is 125050 paise, so 1250 rupees and 50 paise: "₹ One Thousand Two Hundred Fifty and
    // Fifty Paise Only".
    const qint64 rupees = paise / 100;
    const qint64 rest = paise % 100;
    QStringList parts{QStringLiteral("₹")};
    if (rupees > 0)
        parts << numberToIndianWords(rupees);
    // The "and" needs both parts; half a rupee reads "₹ Fifty Paise Only".
    if (rupees > 0 && rest > 0)
        parts << QStringLiteral("and");
    if (rest > 0)
        parts << numberToIndianWords(rest) + QStringLiteral(" Paise");
    parts << QStringLiteral("Only");
    // The sign stands before the currency mark: "Minus ₹ One Only".
    return sign + parts.join(QLatin1Char(' '));
}

} // namespace larkmend::billing
