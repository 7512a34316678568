/*
 * Turns a client's stored ledger entries into a dated running account. Each entry becomes a debit
 * or a credit row with its parsed moment kept beside it, the rows are sorted by calendar day, and
 * one pass then adds up the balance from the opening balance. Sorting has to come before that
 * pass, because a row's balance depends on the rows above it. The loader reads the entries and
 * leaves the arithmetic to the builder, which touches no store.
 */
#include "parties/client_statement.h"

#include "data/date_time_text.h"
#include "data/money.h"

#include <algorithm>
#include <optional>

namespace larkmend::jobs {

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

QString entryType(const data::LedgerEntry& entry)
{
    switch (entry.kind) {
    case data::LedgerEntry::Kind::Invoice:
        return QStringLiteral("Invoice");
    case data::LedgerEntry::Kind::Payment:
        return QStringLiteral("Payment (") + entry.paymentType + QLatin1Char(')');
    case data::LedgerEntry::Kind::SalesReturn:
        return QStringLiteral("Sales Return");
    }
    return {};
}

struct DatedRow {
    StatementRow row;
    std::optional<QDateTime> moment;
};

DatedRow datedRow(StatementRow row)
{
    const std::optional<data::DateTime> parsed = data::parseDateTimeText(row.date);
    std::optional<QDateTime> moment;
    // Text that parses to an invalid moment counts as undated, so it is shown as stored and sorts
    // with the unreadable dates.
    if (parsed && parsed->moment.isValid())
        moment = parsed->moment;
    row.displayDate = moment ? moment->date().toString(kDateFormat) : row.date;
    return {std::move(row), moment};
}

} // namespace

QString creditNoteNumber(qint64 returnId)
{
    // The 4 is a least width, not a limit: 7 gives "CN-0007" and 12345 gives "CN-12345".
    return QStringLiteral("CN-") + QStringLiteral("%1").arg(returnId, 4, 10, QLatin1Char('0'));
}

ClientStatement buildClientStatement(const data::Client& client, const QList<data::LedgerEntry>& entries)
{
    ClientStatement statement;
    // The balance is compared in whole paise, so the test for zero does not hang on an exact
    // floating-point comparison.
    if (entries.isEmpty() && data::toPaise(client.openingBalance) == 0)
        return statement;

    std::vector<DatedRow> dated;
    dated.reserve(entries.size());
    for (const data::LedgerEntry& entry : entries) {
        StatementRow row{.date = entry.date, .type = entryType(entry), .ref = entry.reference};
        if (entry.kind == data::LedgerEntry::Kind::Invoice)
            row.debit = entry.amount;
        else
            row.credit = entry.amount;
        // A return's reference is read as its numeric id; text that is no number converts to 0 and
        // gives "CN-0000".
        if (entry.kind == data::LedgerEntry::Kind::SalesReturn)
            row.ref = creditNoteNumber(entry.reference.toLongLong());
        dated.push_back(datedRow(std::move(row)));
    }
    // Oldest day first; a date that does not read sorts after every date. Within one day the order read stands
    // (bills, then payments, then returns), so a payment taken with its bill never runs the balance below zero
    // before the bill it pays.
    std::stable_sort(dated.begin(), dated.end(), [](const DatedRow& a, const DatedRow& b) {
        if (a.moment && b.moment)
            return a.moment->date() < b.moment->date();
        // Two undated rows compare as equal both ways, which keeps the ordering valid for the sort
        // and leaves them in the order read.
        return a.moment.has_value() && !b.moment.has_value();
    });

    // The opening balance stands before everything, undated, so the ledger ends on what the client really owes.
    const double opening = client.openingBalance;
    // The sign picks the column and the amount there is positive: -200 gives credit 200 and
    // balance -200.
    StatementRow openingRow{.type = QStringLiteral("Opening Balance"),
                            .debit = opening > 0 ? opening : 0.0,
                            .credit = opening < 0 ? -opening : 0.0,
                            .balance = opening};
    statement.rows.reserve(static_cast<qsizetype>(dated.size()) + 1);
    statement.rows.append(openingRow);

    // An opening balance of 500, a bill of 1000 and a payment of 300 give balances of 500, 1500
    // and 1200.
    double balance = opening;
    for (DatedRow& each : dated) {
        balance += each.row.debit - each.row.credit;
        each.row.balance = balance;
        statement.rows.append(std::move(each.row));
    }
    statement.outstandingBalance = balance;
    return statement;
}

QCoro::Task<ClientStatement> loadClientStatement(data::CompanyId companyId, data::Client client)
{
    const data::ClientRepository repository;
    auto reading = repository.listLedgerEntries(companyId, data::Id<data::Client>(client.id.value_or(0)));
    const QList<data::LedgerEntry> entries = co_await reading;
    co_return buildClientStatement(client, entries);
}

} // namespace larkmend::jobs
