#pragma once

#include "data/paged_list_state.h"
#include "data/record_id.h"
#include "data/records.h"
#include "inventory/return_note_document.h"
#include "inventory/return_rules.h"
#include "ui/record_table_model.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace larkmend::ui {
class RecordListView;
class SearchField;
} // namespace larkmend::ui

namespace larkmend::data {
class BusinessDataState;
}

namespace larkmend::shell {
class AppScope;
}

namespace larkmend::inventory {

// The other side of a return: the vendor goods go back to, or the client who brings them back.
struct ReturnParty {
    qint64 id = 0;
    QString name;
    QString mobile;
    QString address;
    QString email;
    QString gstin;
    QString state;
};

// A stored return of either kind, as the list and the form read it.
struct ReturnEntry {
    qint64 id = 0;
    qint64 partyId = 0;
    std::optional<qint64> billReference; // the purchases row or the bill it was made against
    data::DateTime date;
    double total = 0.0;
    QString remarks;
};

// A bill a return can be made against: its key (the purchase bill's number, the sales bill's id) and its label.
struct ReturnBill {
    QString key;
    QString label;
};

// A return as the form saves it: only the lines that send something back.
struct ReturnInput {
    qint64 companyId = 0;
    qint64 partyId = 0;
    QString billKey;
    data::DateTime date;
    QString remarks;
    double total = 0.0;
    QList<BillLine> billLines; // the bill line each saved line comes from
    QList<ReturnItemEntry> lines;
};

// The returns list of one kind bound to its screen through the list binder: the view, and the page's returns as
// the screen reads them.
class ReturnsListBinding {
public:
    virtual ~ReturnsListBinding() = default;

    virtual ui::RecordListView* view() const = 0;
    virtual QList<ReturnEntry> entries() const = 0;
    virtual ReturnEntry entryAt(int row) const = 0;
    // What the screen loads besides the list when it starts (the parties its rows name).
    virtual void setStartHook(std::function<void(data::CompanyId)> hook) = 0;
    // The rows drawn again, for a change the list does not report (the parties they name were loaded).
    virtual void redraw() = 0;
};

// The words of one kind of return on its list, its form and its note.
struct ReturnTexts {
    // List.
    QString listTitle;
    QString listCaption;
    QString searchHint;
    QString newButton;
    QString emptyList;
    QString partyColumn;
    QString noteTip;
    QString deleteQuestion;
    QString deleted;
    QString noteTitle;
    // Form.
    QString newTitle;
    QString editTitle;
    QString partyLabel;
    QString pickPartyFirst;
    QString billQuantityColumn;
    QString perUnitColumn;
    QString lineTotalColumn;
    QString gstColumn;
    QString totalCaption;
    QString noParty;
    QString noBill;
    QString noItems;
    QString recorded;
    QString updated;
    // Console lines of failed loads.
    QString billsFailure;
    QString linesFailure;
    QString itemsFailure;
};

// What differs between purchase returns (debit notes, to a vendor) and sales returns (credit notes, from a
// client): where the parties, the bills and the returns are read and written, and the note. The list and the
// form are the same for both and ask their side. A side keeps the parties it loaded; each screen has its own.
class ReturnSide : public std::enable_shared_from_this<ReturnSide> {
public:
    virtual ~ReturnSide() = default;

    virtual const ReturnTexts& texts() const = 0;

    // Parties: every live one of the company, kept for party() and the party field. The side is shared, so that a
    // load outliving its screen still has somewhere to keep them.
    virtual QCoro::Task<void> loadParties(shell::AppScope& scope, data::CompanyId companyId) = 0;
    virtual std::optional<ReturnParty> party(qint64 partyId) const = 0;
    // The form's party field; `chosen` hears the user's choice. showParties puts the loaded parties and the
    // chosen one in it.
    virtual QWidget* makePartyField(std::function<void(qint64)> chosen) = 0;
    virtual void showParties(QWidget* field, std::optional<qint64> partyId) const = 0;

    // The party's bills, newest first, and the lines of one of them.
    virtual QCoro::Task<QList<ReturnBill>> bills(data::BusinessDataState& data, ReturnParty party) const = 0;
    virtual QCoro::Task<QList<BillLine>> billLines(data::BusinessDataState& data, ReturnParty party,
                                                   QString billKey) const = 0;
    // What the bill's other returns (not `except`) took back, by product id.
    virtual QCoro::Task<QHash<qint64, qint64>> returnedElsewhere(data::CompanyId companyId, QString billKey,
                                                                 QList<BillLine> lines,
                                                                 std::optional<qint64> except) const = 0;
    // The key of the bill a stored return was made against, while the side can name it; the form offers it only
    // while it is among the party's bills.
    virtual std::optional<QString> billKeyOf(const data::BusinessDataState& data, const ReturnEntry& entry) const = 0;

    // The list of returns of this kind, bound to the screen that shows it with the columns it gives. The list
    // starts from the first page without a search, whatever an earlier visit left in it.
    virtual std::unique_ptr<ReturnsListBinding> bindList(data::BusinessDataState& data,
                                                         std::function<std::optional<data::CompanyId>()> company,
                                                         ui::SearchField* search,
                                                         QList<ui::RecordColumn<ReturnEntry>> columns, int breakWidth,
                                                         QWidget* screen) const = 0;

    // Reads and writes of returns; each write is one transaction. An edit keeps the return's id.
    virtual QCoro::Task<QList<ReturnItemEntry>> items(data::BusinessDataState& data, qint64 returnId) const = 0;
    virtual QCoro::Task<void> save(data::BusinessDataState& data, std::optional<qint64> editedId,
                                   ReturnInput input) const = 0;
    virtual QCoro::Task<void> remove(data::BusinessDataState& data, qint64 returnId) const = 0;

    // The return's note, from what the business data holds and the bill it names; a party not found prints as
    // "Unknown".
    virtual QCoro::Task<ReturnNote> note(data::BusinessDataState& data, data::Company company, ReturnEntry entry,
                                         QList<ReturnItemEntry> items) const = 0;
    virtual QString noteFileName(qint64 returnId) const = 0;
};

// The items of a return, or none when they could not be read (the console then says so).
// The side is shared with the read, which may outlive the screen that started it.
QCoro::Task<std::optional<QList<ReturnItemEntry>>> readReturnItems(std::shared_ptr<const ReturnSide> side,
                                                                   data::BusinessDataState& data, qint64 returnId);

// The party's bills, or none when they could not be read (the console then says so).
QCoro::Task<std::optional<QList<ReturnBill>>> readPartyBills(std::shared_ptr<const ReturnSide> side,
                                                             data::BusinessDataState& data, ReturnParty party);

// A bill's lines and what each may still send back; none when they could not be read (the console says so).
struct BillLimits {
    QList<BillLine> lines;
    QList<qint64> limits;
};
QCoro::Task<std::optional<BillLimits>> readBillLimits(std::shared_ptr<const ReturnSide> side,
                                                      data::BusinessDataState& data, data::CompanyId companyId,
                                                      ReturnParty party, QString billKey, std::optional<qint64> except);

// What both kinds of note print of their items: one table row per item (its product's name and HSN code, "Unknown"
// and "-" for a product not held), the sum of the line totals and the sum of the GST reversed.
struct NoteItems {
    std::vector<NoteRow> rows;
    double subtotal = 0.0;
    double gst = 0.0;
};
NoteItems noteItems(const QList<data::Product>& products, const QList<ReturnItemEntry>& items);
// The record with this id among those held; null when there is none or no id is given.
template<typename Record>
const Record* heldRecord(const QList<Record>& records, std::optional<qint64> id)
{
    if (!id)
        return nullptr;
    const auto found = std::find_if(records.begin(), records.end(), [id](const Record& each) { return each.id == id; });
    return found == records.end() ? nullptr : &*found;
}

// What both notes print alike: the company, the party's name, address and mobile, the note's kind ("Debit Note")
// and number, the date, the item rows and the remarks. Each side adds the rest.
ReturnNote sharedNoteParts(const data::Company& company, const ReturnEntry& entry, const ReturnParty& party,
                           std::vector<NoteRow> rows, const QString& kind, const QString& number);

// Stores a return of either kind: adds it, or rewrites the edited one under its own id.
template<typename Return, typename Item>
struct ReturnWrites {
    QCoro::Task<qint64> (data::BusinessDataState::*add)(Return, QList<Item>);
    QCoro::Task<qint64> (data::BusinessDataState::*edit)(data::Id<Return>, Return, QList<Item>);
};

template<typename Return, typename Item>
QCoro::Task<void> storeReturn(data::BusinessDataState& data, ReturnWrites<Return, Item> writes,
                              std::optional<qint64> editedId, Return header, QList<Item> items)
{
    if (editedId) {
        auto editing = (data.*writes.edit)(data::Id<Return>(*editedId), std::move(header), std::move(items));
        co_await editing;
    } else {
        auto adding = (data.*writes.add)(std::move(header), std::move(items));
        co_await adding;
    }
}

// The party as the note and the list name it: "Unknown" with nothing else when the party is not found.
ReturnParty partyOrUnknown(const std::optional<ReturnParty>& party);

std::shared_ptr<ReturnSide> purchaseReturnSide();
std::shared_ptr<ReturnSide> salesReturnSide();

} // namespace larkmend::inventory
