/*
 * Builds the default numbers of bills and quotations and the time-based numbers of drafts. The
 * company's counter is read but not raised here, so asking twice gives the same number.
 */
#include "billing/bill_numbering.h"

namespace larkmend::billing {

namespace {

const QString kDraftPrefix = QStringLiteral("DRAFT-");

QString yearPrefix(const QString& kind, QDate today)
{
    return kind + QString::number(today.year()) + QLatin1Char('-');
}

} // namespace

QString defaultInvoiceNumber(const std::optional<data::Company>& company, qsizetype invoicesHeld, QDate today)
{
    const QString yearly = yearPrefix(QStringLiteral("INV-"), today);
    if (!company)
        return yearly + QString::number(invoicesHeld + 1);
    // With a counter of 41 in 2025, an empty style gives INV-2025-42, while a style of "AB/" gives
    // AB/42 without a year.
    const QString prefix = company->billingIdStyle.isEmpty() ? yearly : company->billingIdStyle;
    return prefix + QString::number(company->billingIdStart + 1);
}

QString defaultQuotationNumber(qsizetype quotationsHeld, QDate today)
{
    return yearPrefix(QStringLiteral("QTN-"), today) + QString::number(quotationsHeld + 1);
}

QString draftBillNumber(qint64 msecsSinceEpoch)
{
    return kDraftPrefix + QString::number(msecsSinceEpoch);
}

bool isDraftBillNumber(const QString& number)
{
    return number.trimmed().startsWith(kDraftPrefix);
}

} // namespace larkmend::billing
