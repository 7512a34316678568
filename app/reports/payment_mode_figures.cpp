/*
 * Splits payments into figures by mode and prepares the texts and export lines for the same
 * payments. Each payment adds its full amount to the total, then its mode text decides how that
 * amount is shared out.
 */
#include "reports/payment_mode_figures.h"

#include "data/date_time_text.h"
#include "data/money.h"
#include "data/payment_mode_text.h"
#include "ui/list_page.h"

namespace larkmend::reports {

namespace {

// Returns a reference into `totals`, so callers add straight to the chosen figure.
double& figureOf(PaymentModeTotals& totals, const QString& mode)
{
    switch (modeFigure(mode)) {
    case ModeFigure::Cash:
        return totals.cash;
    case ModeFigure::UpiOrWallet:
        return totals.upiOrWallet;
    case ModeFigure::BankOrCard:
        return totals.bankOrCard;
    case ModeFigure::Other:
        break;
    }
    return totals.other;
}

// Whatever the parts leave unexplained goes to `other`. For 1000 paid as "UPI (₹500.0), Cash
// (₹250.0)", 500 and 250 go to their figures and 250 to `other`. Parts that exceed the payment
// make this remainder negative, which still keeps the sum equal to the total.
void addPayment(PaymentModeTotals& totals, const data::Payment& payment)
{
    totals.total += payment.amount;
    const QList<data::ModePart> parts = data::modeParts(payment.paymentMode);
    // A bare mode word has no amount of its own, so it takes the whole payment.
    if (parts.size() == 1 && parts.first().amount.isEmpty()) {
        figureOf(totals, parts.first().mode) += payment.amount;
        return;
    }
    double counted = 0.0;
    for (const data::ModePart& part : parts) {
        // A part without a readable amount is skipped here and so ends up in the remainder.
        if (const std::optional<double> amount = data::modePartAmount(part)) {
            figureOf(totals, part.mode) += *amount;
            counted += *amount;
        }
    }
    totals.other += payment.amount - counted;
}

} // namespace

ModeFigure modeFigure(const QString& mode)
{
    if (mode == QLatin1String("Cash"))
        return ModeFigure::Cash;
    if (mode == QLatin1String("UPI") || mode == QLatin1String("Wallet"))
        return ModeFigure::UpiOrWallet;
    if (mode == QLatin1String("Bank Transfer") || mode == QLatin1String("Card"))
        return ModeFigure::BankOrCard;
    return ModeFigure::Other;
}

PaymentModeTotals paymentModeTotals(const QList<data::PaymentWithClient>& payments)
{
    PaymentModeTotals totals;
    for (const data::PaymentWithClient& payment : payments)
        addPayment(totals, payment.payment);
    return totals;
}

QString reportClientName(const data::PaymentWithClient& payment)
{
    // The name is optional, so it is tested before it is dereferenced; a live client without one
    // also shows as "Unknown".
    return payment.clientLive && payment.clientName ? *payment.clientName : QStringLiteral("Unknown");
}

QString reportDay(const QString& storedDate)
{
    const std::optional<data::DateTime> moment = data::parseDateTimeText(storedDate);
    return moment ? ui::shownDay(moment->moment) : storedDate;
}

const QStringList& paymentModeExportHeaders()
{
    static const QStringList headers{QStringLiteral("Date"), QStringLiteral("Client"),  QStringLiteral("Payment Mode"),
                                     QStringLiteral("Type"), QStringLiteral("Remarks"), QStringLiteral("Amount")};
    return headers;
}

// The values follow the order of paymentModeExportHeaders(); change both together.
QList<QStringList> paymentModeExportRows(const QList<data::PaymentWithClient>& payments)
{
    QList<QStringList> rows;
    rows.reserve(payments.size());
    for (const data::PaymentWithClient& payment : payments)
        rows.append({reportDay(payment.payment.date), reportClientName(payment), payment.payment.paymentMode,
                     payment.payment.type, payment.payment.remarks, data::amountText(payment.payment.amount)});
    return rows;
}

} // namespace larkmend::reports
