#pragma once

#include "data/client_repository.h"
#include "data/company_records.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace larkmend::jobs {

// One line of a client's ledger. A positive balance is money the client owes the company.
struct StatementRow {
    QString date;        // the stored date text, unchanged; none for the opening balance
    QString type;        // "Opening Balance", "Invoice", "Payment (<payment type>)" or "Sales Return"
    QString ref;         // the invoice number, the payment mode, or the credit note "CN-0007"
    double debit = 0.0;  // bills, and an opening balance the client owes
    double credit = 0.0; // payments, sales returns, and an opening balance the company owes
    double balance = 0.0;
    QString displayDate; // the calendar date "yyyy-MM-dd", or the stored text when it is no date
};

struct ClientStatement {
    // Empty when the client has neither an opening balance nor a bill, payment or return.
    QList<StatementRow> rows;
    double outstandingBalance = 0.0;
};

// The credit note number of a sales return: "CN-" and the id, padded to at least 4 digits.
QString creditNoteNumber(qint64 returnId);

// The client's ledger: the opening balance first, then the bills as debits and the payments and sales returns as
// credits, oldest first, each with the running balance. Rows whose date is no date come last, in the order read.
ClientStatement buildClientStatement(const data::Client& client, const QList<data::LedgerEntry>& entries);

// Reads the client's entries from the store and builds the statement; a failed read reaches the caller.
QCoro::Task<ClientStatement> loadClientStatement(data::CompanyId companyId, data::Client client);

} // namespace larkmend::jobs
