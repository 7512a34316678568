/*
 * Turns rupee doubles into whole paise and builds the comparisons, the rounding and the printed
 * texts on that one conversion. Typed text comes in through readDecimal and readWholeNumber, which
 * tell "no number" apart from zero until readAmount and readQuantity put a default in its place.
 * No state is kept.
 */
#include "data/money.h"

#include <algorithm>
#include <cmath>

namespace larkmend::data {

namespace {
// Past this the micro-rupee step below would overflow; amounts this large carry no noise worth dropping.
constexpr double kMicroRupeeRange = 9e12;
// Paise are held well inside qint64, so that a sum or a negation of two of them cannot overflow either.
constexpr double kPaiseRange = 4e18;
} // namespace

qint64 toPaise(double rupees)
{
    // NaN and the infinities count as 0 paise, which is why isAmountWithinLimit has to test for
    // them itself.
    if (!std::isfinite(rupees))
        return 0;
    // Clamped before rounding, because llround has no defined result for a value outside the
    // integer's range.
    if (std::abs(rupees) >= kMicroRupeeRange)
        return static_cast<qint64>(std::llround(std::clamp(rupees * 100.0, -kPaiseRange, kPaiseRange)));
    const auto microRupees = static_cast<qint64>(std::llround(rupees * 1e6));
    // Adding half a paisa before the division rounds halves up: 1.005 is 1005000 millionths, plus
    // 5000 gives 1010000, and so 101 paise. Working on the magnitude makes negative amounts mirror
    // positive ones.
    const qint64 magnitude = (std::llabs(microRupees) + 5000) / 10000;
    return microRupees < 0 ? -magnitude : magnitude;
}

bool isAmountWithinLimit(double rupees)
{
    return std::isfinite(rupees) && std::abs(toPaise(rupees)) <= toPaise(kLargestAmount);
}

QString amountLimitMessage()
{
    return QStringLiteral("Amount cannot exceed ₹99,99,99,99,999.99");
}

bool isPositiveAmount(double rupees)
{
    return toPaise(rupees) > 0;
}

qint64 paiseDifference(double a, double b)
{
    return toPaise(a) - toPaise(b);
}

double roundMoney(double rupees)
{
    return static_cast<double>(toPaise(rupees)) / 100.0;
}

QString amountText(double rupees)
{
    const qint64 paise = toPaise(rupees);
    // The sign is split off first, since -50 / 100 is 0 in whole numbers and -0.50 would otherwise
    // print without its minus.
    const qint64 magnitude = std::llabs(paise);
    return QStringLiteral("%1%2.%3")
        .arg(paise < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QString rupeeText(double rupees)
{
    return QStringLiteral("₹ ") + amountText(rupees);
}

QString shownRupeeText(double rupees)
{
    const qint64 paise = toPaise(rupees);
    // The sign is already written, so amountText is given the magnitude.
    return (paise < 0 ? QStringLiteral("-₹") : QStringLiteral("₹")) + amountText(std::llabs(paise) / 100.0);
}

std::optional<double> readDecimal(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional(value) : std::nullopt;
}

std::optional<qint64> readWholeNumber(const QString& text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

double readAmount(const QString& text)
{
    return readDecimal(text).value_or(0.0);
}

qint64 readQuantity(const QString& text)
{
    return readWholeNumber(text).value_or(1);
}

QString decimalText(double value)
{
    QString text = QString::number(value, 'g', 15);
    // 250 prints as "250" and gains ".0"; a text with an exponent, such as "1e+20", and a value
    // that is not finite stay as they are.
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace larkmend::data
