#pragma once

#include "data/company_records.h"

#include <QDate>
#include <QString>

#include <optional>

namespace larkmend::billing {

// A new bill's number: the company's bill number style (or "INV-<year>-" when it has none) followed by its
// bill counter + 1. Without a company: "INV-<year>-" + (bills held + 1).
QString defaultInvoiceNumber(const std::optional<data::Company>& company, qsizetype invoicesHeld, QDate today);

// "QTN-<year>-" + (quotations held + 1).
QString defaultQuotationNumber(qsizetype quotationsHeld, QDate today);

// The number of a draft saved without one: "DRAFT-" + milliseconds since the epoch.
QString draftBillNumber(qint64 msecsSinceEpoch);

// A draft's own "DRAFT-" number, which a finished bill never keeps.
bool isDraftBillNumber(const QString& number);

} // namespace larkmend::billing
