#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace larkmend::data {

// The mode text a payment stores: each mode paid with its amount, "UPI (₹500.0), Cash (₹250.0)", or a bare mode
// word ("Cash") for the payment a bill records. The payment rules write it and the receipt and the reports read it
// back here.

// One part of a mode text: "UPI" with "₹500.0", or "Cash" with no amount for a part without brackets.
struct ModePart {
    QString mode;
    QString amount;
};

// "UPI (₹500.0)": one mode and its amount as a part of the text.
QString modePartText(const QString& mode, double amount);

// The parts of a stored mode text, split at ", ".
QList<ModePart> modeParts(const QString& paymentMode);

// The rupees of a part, none when it has no amount or the amount is no number.
std::optional<double> modePartAmount(const ModePart& part);

} // namespace larkmend::data
