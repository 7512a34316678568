/*
 * Spells amounts in English words with the Indian scales crore, lakh and thousand. amountInWords
 * converts to whole paise, splits off the rupees and has numberToIndianWords spell both parts.
 */
#include "billing/documents/pdf_document_service.h"

#include "data/money.h"

namespace larkmend::billing {

namespace {

const char* const kUnits[] = {"",         "One",     "Two",     "Three",     "Four",     "Five",    "Six",
                              "Seven",    "Eight",   "Nine",    "Ten",       "Eleven",   "Twelve",  "Thirteen",
                              "Fourteen", "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
const char* const kTens[] = {"", "", "Twenty", "Thirty", "Forty", "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};

struct Scale {
    qint64 value;
    const char* word;
};
// Must stay largest first, since each step passes its remainder down: 1234567 gives Twelve Lakh,
// then 34567 gives Thirty Four Thousand, and 567 is left for the code after the loop.
constexpr Scale kScales[] = {{10'000'000, "Crore"}, {100'000, "Lakh"}, {1'000, "Thousand"}};

} // namespace

QString PdfDocumentService::numberToIndianWords(qint64 number)
{
    // Zero yields an empty text, so callers that need a word for it must supply one, as
    // amountInWords does.
    if (number == 0)
        return {};
    if (number < 0)
        return QStringLiteral("Minus ") + numberToIndianWords(-number);
    QStringList parts;
    for (const Scale& scale : kScales) {
        if (number >= scale.value) {
            // A quotient of ten million or more is spelt with its own scale words (One Crore Crore).
            parts << numberToIndianWords(number / scale.value) + QLatin1Char(' ') + QLatin1String(scale.word);
            number %= scale.value;
        }
    }
    // The scales leave less than 1000, which keeps the index into kUnits between 1 and 9.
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

QString PdfDocumentService::amountInWords(double amount)
{
    const qint64 paise = data::toPaise(amount);
    if (paise == 0)
        return QStringLiteral("₹ Zero Only");
    if (paise < 0)
        return QStringLiteral("Minus ") + amountInWords(-amount);
    // 1050.50 is 105050 paise, so 1050 and 50: "₹ One Thousand Fifty and Fifty Paise Only". With
    // no rupees, 75 paise read "₹ Seventy Five Paise Only".
    const qint64 rupees = paise / 100;
    const qint64 rest = paise % 100;
    QStringList parts{QStringLiteral("₹")};
    if (rupees > 0)
        parts << numberToIndianWords(rupees);
    if (rupees > 0 && rest > 0)
        parts << QStringLiteral("and");
    if (rest > 0)
        parts << numberToIndianWords(rest) + QStringLiteral(" Paise");
    parts << QStringLiteral("Only");
    return parts.join(QLatin1Char(' '));
}

} // namespace larkmend::billing
