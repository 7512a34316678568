#pragma once

#include "data/company_records.h"
#include "data/report_repository.h"

#include <QDateTime>
#include <QList>

namespace larkmend::reports {

// What all the listed clients owe together.
double totalOutstanding(const QList<data::ClientOutstandingRow>& rows);

// The client record a row opens the ledger of: its id, name and mobile in the company, nothing else known.
data::Client ledgerClient(const data::ClientOutstandingRow& row, qint64 companyId, const QDateTime& now);

} // namespace larkmend::reports
