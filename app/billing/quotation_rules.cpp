/*
 * Works out a quotation's totals, merges and steps its lines, finds products for a code, picks the
 * next number and checks what may be stored. The functions keep no state between calls: addLine
 * and changeLineQuantity change the caller's list in place, the others return a result. The totals
 * accept any percentage, so quotationSaveProblem has to be asked before storing.
 */
#include "billing/quotation_rules.h"

#include "billing/bill_lines.h"

#include "data/money.h"

#include <QRegularExpression>

namespace larkmend::billing {

QuotationTotals quotationTotals(const QList<QuotationEditorLine>& lines, const QString& discountText,
                                const QString& taxText, const QString& deliveryText)
{
    QuotationTotals totals;
    for (const QuotationEditorLine& line : lines)
        totals.subtotal += double(line.quantity) * line.unitPrice;
    totals.discount = totals.subtotal * data::readAmount(discountText) / 100;
    // Tax is taken after the discount, and delivery is added untaxed. Lines of 2 x 100 and 1 x 50
    // give 250; a discount of 10 takes off 25, tax of 18 on 225 adds 40.5, and delivery of 30
    // makes 295.5.
    totals.tax = (totals.subtotal - totals.discount) * data::readAmount(taxText) / 100;
    totals.delivery = data::readAmount(deliveryText);
    totals.total = totals.subtotal - totals.discount + totals.tax + totals.delivery;
    return totals;
}

void addLine(QList<QuotationEditorLine>& lines, const QuotationEditorLine& line)
{
    for (QuotationEditorLine& existing : lines) {
        if (sameLineItem(existing.product, existing.serial, existing.unitPrice, line.product, line.serial,
                         line.unitPrice)) {
            // Only the quantity is taken over; the existing line keeps its place and its own
            // product copy.
            existing.quantity += line.quantity;
            return;
        }
    }
    lines.append(line);
}

void changeLineQuantity(QList<QuotationEditorLine>& lines, int index, int delta)
{
    if (index < 0 || index >= lines.size())
        return;
    // From 2, a delta of -1 leaves 1; another -1 gives 0 and removes the line, which moves the
    // index of each later line down by one.
    const qint64 quantity = lines.at(index).quantity + delta;
    if (quantity < 1)
        lines.removeAt(index);
    else
        lines[index].quantity = quantity;
}

QList<data::Product> scanMatches(const QList<data::Product>& products, const QList<data::Purchase>& purchases,
                                 const QString& code)
{
    const QString wanted = code.trimmed().toLower();
    QList<data::Product> matches;
    // Every text contains the empty string, so without this a blank code would match all products.
    if (wanted.isEmpty())
        return matches;
    // Repeats are told by id, because one product can match by name and again through several
    // purchases.
    auto alreadyFound = [&matches](const data::Product& product) {
        for (const data::Product& found : std::as_const(matches))
            if (found.id == product.id)
                return true;
        return false;
    };
    for (const data::Product& product : products)
        if ((product.name.toLower().contains(wanted) || product.description.toLower().contains(wanted)) &&
            !alreadyFound(product))
            matches.append(product);
    // A serial has to equal the whole code, while names need only contain it. Nothing is sorted
    // here: newest first holds only if the purchases arrive in that order. A purchase whose
    // product is not in the list adds nothing.
    for (const data::Purchase& purchase : purchases) {
        if (purchase.serialNo.toLower() != wanted)
            continue;
        for (const data::Product& product : products) {
            if (product.id == purchase.productId) {
                if (!alreadyFound(product))
                    matches.append(product);
                break;
            }
        }
    }
    return matches;
}

QString quotationNumberPrefix(int year)
{
    return QStringLiteral("QTN-%1-").arg(year);
}

QString nextQuotationNumber(int year, const QStringList& usedNumbers)
{
    const QString prefix = quotationNumberPrefix(year);
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    qint64 highest = 0;
    for (const QString& number : usedNumbers) {
        const QString trimmed = number.trimmed();
        if (!trimmed.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const QString suffix = trimmed.mid(prefix.size());
        bool ok = false;
        const qint64 value = suffix.toLongLong(&ok);
        // The conversion alone would also take a sign, as in "+7", so the suffix must be digits
        // only; one too large for 64 bits fails the conversion and is passed over. Suffixes 9, 12
        // and "x" give 13, and no usable number gives 1.
        if (ok && digits.match(suffix).hasMatch())
            highest = qMax(highest, value);
    }
    return prefix + QString::number(highest + 1);
}

// Stops at the first problem, checking lines in order and the discount last. Line numbers in the
// message count from 1.
std::optional<QString> quotationSaveProblem(const QList<QuotationEditorLine>& lines, const QString& discountText)
{
    for (int i = 0; i < lines.size(); ++i) {
        const QuotationEditorLine& line = lines.at(i);
        const QString which = QStringLiteral("Line %1 (%2): ").arg(i + 1).arg(line.product.name);
        if (!line.product.id)
            return which + QStringLiteral("its product no longer exists; replace it with a product from the list");
        if (line.quantity < 1)
            return which + QStringLiteral("the quantity must be at least 1");
        if (data::toPaise(line.unitPrice) < 0)
            return which + QStringLiteral("the price cannot be negative");
    }
    // A discount text that is not a number reads as 0 and therefore passes.
    const double discount = data::readAmount(discountText);
    if (discount < 0 || discount > 100)
        return QStringLiteral("Discount must be between 0 and 100 %");
    return std::nullopt;
}

} // namespace larkmend::billing
