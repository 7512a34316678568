/*
 * Provides what both kinds of return share: reads that go through a side and the common parts of
 * the printed note. Each read turns an exception into a console line and an empty optional, so
 * callers can tell a failed read from an empty list. Products and limits are worked out here with
 * the functions of the return rules, and the side completes the note. The business data is passed
 * by reference and must outlive the reads.
 */
#include "inventory/return_side.h"

#include "data/money.h"
#include "platform/app_error.h"
#include "platform/console.h"

#include <algorithm>

namespace larkmend::inventory {

NoteItems noteItems(const QList<data::Product>& products, const QList<ReturnItemEntry>& items)
{
    NoteItems note;
    for (const ReturnItemEntry& item : items) {
        const data::Product* product = heldRecord(products, item.productId);
        const bool known = product != nullptr;
        // A held product with an empty HSN code ends up with "-" just like one that is not held.
        const QString hsn = known ? product->hsnCode : QString();
        const double lineTotal = returnLineAmount(item.quantity, item.perUnit);
        note.rows.push_back(
            {QString::number(note.rows.size() + 1), known ? product->name : QStringLiteral("Unknown"),
             hsn.isEmpty() ? QStringLiteral("-") : hsn, QString::number(item.quantity), data::rupeeText(item.perUnit),
             item.gst > 0 ? data::rupeeText(item.gst) : QStringLiteral("-"), data::rupeeText(lineTotal)});
        note.subtotal += lineTotal;
        note.gst += item.gst;
    }
    // The line totals are rounded already, but adding doubles can bring back tiny binary errors;
    // rounding the sums removes them.
    note.subtotal = data::roundMoney(note.subtotal);
    note.gst = data::roundMoney(note.gst);
    return note;
}

QCoro::Task<std::optional<QList<ReturnBill>>> readPartyBills(std::shared_ptr<const ReturnSide> side,
                                                             data::BusinessDataState& data, ReturnParty party)
{
    std::optional<QList<ReturnBill>> bills;
    try {
        // The call sits inside the try as well, so an exception thrown before the first suspension
        // is also reported.
        auto reading = side->bills(data, std::move(party));
        bills = co_await reading;
    } catch (...) {
        platform::consoleLine(side->texts().billsFailure + platform::describeError(std::current_exception()));
    }
    co_return bills;
}

QCoro::Task<std::optional<QList<ReturnItemEntry>>> readReturnItems(std::shared_ptr<const ReturnSide> side,
                                                                   data::BusinessDataState& data, qint64 returnId)
{
    std::optional<QList<ReturnItemEntry>> items;
    try {
        auto reading = side->items(data, returnId);
        items = co_await reading;
    } catch (...) {
        platform::consoleLine(side->texts().itemsFailure + platform::describeError(std::current_exception()));
    }
    co_return items;
}

// Reads the lines first, because counting the other returns needs them. `except` names the return
// being edited, whose own units must not count against it: for a line of 10 with 3 units returned
// elsewhere and 4 by the edited return, the limit is 7, where counting both would leave 3. If
// either read fails the result is none, so lines never come without limits.
QCoro::Task<std::optional<BillLimits>> readBillLimits(std::shared_ptr<const ReturnSide> side,
                                                      data::BusinessDataState& data, data::CompanyId companyId,
                                                      ReturnParty party, QString billKey, std::optional<qint64> except)
{
    std::optional<BillLimits> bill;
    try {
        auto reading = side->billLines(data, party, billKey);
        QList<BillLine> lines = co_await reading;
        auto counting = side->returnedElsewhere(companyId, billKey, lines, except);
        const QHash<qint64, qint64> returned = co_await counting;
        // The limits must be computed before the lines are moved into the result.
        QList<qint64> limits = returnLimits(lines, returned);
        bill = BillLimits{std::move(lines), std::move(limits)};
    } catch (...) {
        platform::consoleLine(side->texts().linesFailure + platform::describeError(std::current_exception()));
    }
    co_return bill;
}

// Fills only the common fields; the party heading, column shapes, colours and amounts keep their
// defaults until the side sets them. "Debit Note" with "DN-0007" gives the document name "Debit
// Note DN-0007".
ReturnNote sharedNoteParts(const data::Company& company, const ReturnEntry& entry, const ReturnParty& party,
                           std::vector<NoteRow> rows, const QString& kind, const QString& number)
{
    ReturnNote note{.company = company,
                    .title = kind.toUpper(),
                    .documentName = kind + QLatin1Char(' ') + number,
                    .partyName = party.name,
                    .numberLine = kind + QStringLiteral(" No: ") + number,
                    .dateLine = QStringLiteral("Date: ") + returnDayText(entry.date),
                    .rows = std::move(rows),
                    .remarks = entry.remarks};
    // Empty details are skipped, so the note shows no blank line and no bare "Ph: ".
    if (!party.address.isEmpty())
        note.partyLines.append(party.address);
    if (!party.mobile.isEmpty())
        note.partyLines.append(QStringLiteral("Ph: ") + party.mobile);
    return note;
}

ReturnParty partyOrUnknown(const std::optional<ReturnParty>& party)
{
    return party ? *party : ReturnParty{.name = QStringLiteral("Unknown")};
}

} // namespace larkmend::inventory
