#pragma once

#include "data/records.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The arithmetic and the line rules of a quotation being written, free of any screen so they read as tables of
// cases. The line merge and the quantity step are the same rules a bill's lines follow.
namespace larkmend::billing {

// One item of the quotation being written: the product it was made from (a placeholder without id when the
// stored item's product is gone), and what the user may change in place.
struct QuotationEditorLine {
    data::Product product;
    qint64 quantity = 1;
    double unitPrice = 0.0;
    QString serial;
};

// The four figures of a quotation, unrounded. Texts that are not numbers count as 0; nothing is limited (a
// discount over 100 % gives a negative total).
struct QuotationTotals {
    double subtotal = 0.0;
    double discount = 0.0;
    double tax = 0.0;
    double delivery = 0.0;
    double total = 0.0;
};

QuotationTotals quotationTotals(const QList<QuotationEditorLine>& lines, const QString& discountText,
                                const QString& taxText, const QString& deliveryText);

// Adds the line's quantity to the first line that holds the same item (sameLineItem, as a bill's lines merge),
// else appends the line.
void addLine(QList<QuotationEditorLine>& lines, const QuotationEditorLine& line);

// Steps a line's quantity by `delta`; a line that would fall below 1 is removed. An index out of range does nothing.
void changeLineQuantity(QList<QuotationEditorLine>& lines, int index, int delta);

// The products a scanned or typed code finds, without repeats: first those whose name or description holds the
// code (ignoring case), in list order, then the products of the purchases whose serial is the code (ignoring
// case), newest purchase first. The code is trimmed; an empty code finds nothing.
QList<data::Product> scanMatches(const QList<data::Product>& products, const QList<data::Purchase>& purchases,
                                 const QString& code);

// "QTN-2025-": the prefix of the default numbers of a year.
QString quotationNumberPrefix(int year);

// The next default number of the year: 1 + the highest whole-number suffix among `usedNumbers` that carry the
// year's prefix (numbers of deleted quotations included, so a number is never offered twice), without padding.
QString nextQuotationNumber(int year, const QStringList& usedNumbers);

// Why the lines cannot be stored, naming the line; none when they can. A line needs a stored product, a quantity
// of at least 1 and a price of at least 0; the discount lies within 0-100 %.
std::optional<QString> quotationSaveProblem(const QList<QuotationEditorLine>& lines, const QString& discountText);

} // namespace larkmend::billing
