#include "data/money.h"

#include <cmath>

namespace larkmend::data {

qint64 toPaise(double rupees)
{
    if (!std::isfinite(rupees))
        return 0;
    const auto microRupees = static_cast<qint64>(std::llround(rupees * 1e6));
    const qint64 magnitude = (std::llabs(microRupees) + 5000) / 10000;
    return microRupees < 0 ? -magnitude : magnitude;
}

double roundMoney(double rupees)
{
    return static_cast<double>(toPaise(rupees)) / 100.0;
}

QString amountText(double rupees)
{
    const qint64 paise = toPaise(rupees);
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
    return (paise < 0 ? QStringLiteral("-₹") : QStringLiteral("₹")) + amountText(std::llabs(paise) / 100.0);
}

} // namespace larkmend::data
