#pragma once

#include "data/company_records.h"
#include "parties/client_statement.h"
#include "platform/pdf/pdf_document.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>

#include <vector>

namespace larkmend::jobs {

// "Ledger_" and the client's name with every space as "_", then ".pdf".
QString clientLedgerFileName(const data::Client& client);

// The client's ledger on A4 pages headed "CLIENT LEDGER": the client's details, the statement's rows (the dates
// as stored) in a table that continues over as many pages as it needs, then the total outstanding balance and the
// signature block after the last row.
std::vector<platform::pdf::PageFlow> clientLedgerDocument(const data::Client& client, const data::Company& company,
                                                          const QList<StatementRow>& rows, double outstandingBalance,
                                                          QDate date);

// The same document as PDF bytes, laid out and written on a worker thread.
QCoro::Task<QByteArray> buildClientLedgerPdf(data::Client client, data::Company company, QList<StatementRow> rows,
                                             double outstandingBalance);

} // namespace larkmend::jobs
