/*
 * Adds up pending amounts and turns a report row into a client record, without touching database
 * or screen.
 */
#include "reports/client_outstanding.h"

namespace larkmend::reports {

// No rows give 0; a negative amount lowers the total.
double totalOutstanding(const QList<data::ClientOutstandingRow>& rows)
{
    double total = 0.0;
    for (const data::ClientOutstandingRow& row : rows)
        total += row.pendingAmount;
    return total;
}

data::Client ledgerClient(const data::ClientOutstandingRow& row, qint64 companyId, const QDateTime& now)
{
    data::Client client;
    client.id = row.clientId;
    client.companyId = companyId;
    client.name = row.clientName;
    client.mobile = row.mobileNo;
    client.createdAt = {now};
    return client;
}

} // namespace larkmend::reports
