/*
 * Turns a mode and its amount into one part of the stored text and takes a joined text apart
 * again. The rupee sign that modePartText writes is the one modePartAmount strips before reading
 * the number.
 */
#include "data/payment_mode_text.h"

#include "data/money.h"

namespace larkmend::data {

namespace {

const QString kRupee = QStringLiteral("₹");

} // namespace

QString modePartText(const QString& mode, double amount)
{
    return mode + QStringLiteral(" (") + kRupee + decimalText(amount) + QLatin1Char(')');
}

QList<ModePart> modeParts(const QString& paymentMode)
{
    QList<ModePart> parts;
    for (const QString& part : paymentMode.split(QStringLiteral(", "))) {
        // The closing bracket is sought only after the opening one. A part lacking either stays
        // whole as its mode, and an empty text still yields one part.
        const qsizetype open = part.indexOf(QLatin1Char('('));
        const qsizetype close = open < 0 ? -1 : part.indexOf(QLatin1Char(')'), open);
        if (close < 0)
            parts.append({.mode = part, .amount = QString()});
        else
            parts.append({.mode = part.left(open).trimmed(), .amount = part.mid(open + 1, close - open - 1)});
    }
    return parts;
}

std::optional<double> modePartAmount(const ModePart& part)
{
    QString amount = part.amount.trimmed();
    if (amount.startsWith(kRupee))
        amount.remove(0, kRupee.size());
    return readDecimal(amount);
}

} // namespace larkmend::data
