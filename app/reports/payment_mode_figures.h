#pragma once

#include "data/report_repository.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace larkmend::reports {

// The period's payments by the modes they were paid in. A stored mode text names each mode with its amount
// ("UPI (₹500.0), Cash (₹250.0)") or is a bare mode word ("Cash"); every rupee lands in exactly one figure, so the
// four mode figures add up to the total: a mode the cards do not show, another letter case, or a part of a payment
// its text does not account for, goes to `other`.
struct PaymentModeTotals {
    double total = 0.0;
    double cash = 0.0;
    double upiOrWallet = 0.0;
    double bankOrCard = 0.0;
    double other = 0.0;
};

// The figure a bare mode word counts in: "Cash"; "UPI" or "Wallet"; "Bank Transfer" or "Card"; anything else
// (another word, another letter case, a text of several modes) in none of the cards.
enum class ModeFigure { Cash, UpiOrWallet, BankOrCard, Other };
ModeFigure modeFigure(const QString& mode);

PaymentModeTotals paymentModeTotals(const QList<data::PaymentWithClient>& payments);

// The client's name as the report shows it: "Unknown" unless the client is a live client of the company.
QString reportClientName(const data::PaymentWithClient& payment);

// "14 Dec 2026": a stored date text as the report shows it; a text that is no date shows as stored.
QString reportDay(const QString& storedDate);

const QStringList& paymentModeExportHeaders();
// One line per payment in the given order.
QList<QStringList> paymentModeExportRows(const QList<data::PaymentWithClient>& payments);

} // namespace larkmend::reports
