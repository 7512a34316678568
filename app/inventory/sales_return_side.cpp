/*
 * Provides what is particular to sales returns: their texts, clients, invoices and credit note.
 * The common work lies in a base template, which the constructor tells which fields and data calls
 * to use. Loading the clients comes first, because the party lookup, the client field and the note
 * rely on the list it stores. Invoices travel through the interface as text keys, made from their
 * numeric ids and turned back into ids before each read.
 */
#include "data/business_data_state.h"
#include "data/clients_state.h"
#include "data/money.h"
#include "data/returns_repository.h"
#include "inventory/stored_return_side.h"
#include "parties/client_selector_field.h"
#include "shell/app_scope.h"

#include <QPointer>

#include <algorithm>

namespace larkmend::inventory {

namespace {

const QColor kGreen{0x2E, 0x7D, 0x32};

// Goods a client brings back from one of the client's bills; its note is the credit note.
class SalesReturnSide : public StoredReturnSide<data::SalesReturn, data::SalesReturnItem> {
public:
    // These member pointers adapt the generic base to the sales records: the party is the client,
    // the bill is the invoice. Each must fit the two record types named as template arguments.
    SalesReturnSide()
        : StoredReturnSide({.party = &data::SalesReturn::clientId,
                            .bill = &data::SalesReturn::invoiceId,
                            .gst = &data::SalesReturnItem::gstDeducted,
                            .paged = &data::ReturnsState::pagedSalesReturns,
                            .items = &data::BusinessDataState::getSalesReturnItems,
                            .add = &data::BusinessDataState::addSalesReturn,
                            .edit = &data::BusinessDataState::editSalesReturn,
                            .remove = &data::BusinessDataState::deleteSalesReturn})
    {
    }

    const ReturnTexts& texts() const override
    {
        // Built once, at the first call, and kept until the program ends, so callers may hold on
        // to the returned reference.
        static const ReturnTexts words{
            .listTitle = QStringLiteral("Sales Returns (Credit Notes)"),
            .listCaption = QStringLiteral("Manage your inward returns from customers."),
            .searchHint = QStringLiteral("Search by client..."),
            .newButton = QStringLiteral("New Sales Return"),
            .emptyList = QStringLiteral("No sales returns found."),
            .partyColumn = QStringLiteral("Client"),
            .noteTip = QStringLiteral("Print Credit Note"),
            .deleteQuestion = QStringLiteral("Are you sure you want to delete this Sales Return (Credit Note)? "
                                             "This will reverse the stock changes."),
            .deleted = QStringLiteral("Sales Return deleted successfully"),
            .noteTitle = QStringLiteral("Credit Note"),
            .newTitle = QStringLiteral("New Sales Return (Credit Note)"),
            .editTitle = QStringLiteral("Edit Sales Return (Credit Note)"),
            .partyLabel = QStringLiteral("Select Client"),
            .pickPartyFirst = QStringLiteral("Please select a client to begin"),
            .billQuantityColumn = QStringLiteral("Invoice Qty"),
            .perUnitColumn = QStringLiteral("Refund/Item"),
            .lineTotalColumn = QStringLiteral("Total Refund"),
            .gstColumn = QStringLiteral("GST Reversal"),
            .totalCaption = QStringLiteral("Total Refund Amount"),
            .noParty = QStringLiteral("Select a client!"),
            .noBill = QStringLiteral("Select the original invoice!"),
            .noItems = QStringLiteral("No items found in this invoice."),
            .recorded = QStringLiteral("Sales Return Recorded!"),
            .updated = QStringLiteral("Sales Return Updated!"),
            .billsFailure = QStringLiteral("Error loading invoices: "),
            .linesFailure = QStringLiteral("Error loading invoice items: "),
            .itemsFailure = QStringLiteral("Error loading existing sales return items: "),
        };
        return words;
    }

    // Fills the client list and the search source for one company. If the fetch throws, neither is
    // assigned and the earlier ones stay in use.
    QCoro::Task<void> loadParties(shell::AppScope& scope, data::CompanyId companyId) override
    {
        // Members are written after the wait, so the coroutine holds a share of its own side in
        // case the owner drops it meanwhile.
        const std::shared_ptr<ReturnSide> kept = shared_from_this();
        // The holder goes with its scope, which may end while the load runs.
        const QPointer<data::ClientsState> clients(&scope.clients());
        auto loading = clients->fetchAllClients(companyId);
        co_await loading;
        // If the client holder has gone, the previous list is kept and only the source is renewed.
        if (clients)
            m_clients = clients->allClients();
        m_source = ui::companyClients(companyId);
    }

    // Searches the loaded clients one by one. An unknown id gives no party, and so does any id
    // before the first load has finished. The values are given by position and must follow the
    // order of the fields in ReturnParty.
    std::optional<ReturnParty> party(qint64 partyId) const override
    {
        for (const data::Client& client : m_clients)
            if (client.id == partyId)
                return ReturnParty{partyId,      client.name,  client.mobile, client.address,
                                   client.email, client.gstin, client.state};
        return std::nullopt;
    }

    // The field is also the context of the connection, so the callback goes with it. It gets no
    // source yet; showParties supplies that once a load has made one.
    QWidget* makePartyField(std::function<void(qint64)> chosen) override
    {
        auto* field = new ui::ClientSelectorField(texts().partyLabel);
        QObject::connect(field, &ui::ClientSelectorField::clientPicked, field, std::move(chosen));
        return field;
    }

    // The field must be one made by makePartyField, as the cast is unchecked. The source is set
    // only while the field has none, so later calls change just the selected client. Called before
    // the load is done, it still sets the client, and a later call adds the source.
    void showParties(QWidget* field, std::optional<qint64> partyId) const override
    {
        auto* clients = static_cast<ui::ClientSelectorField*>(field);
        if (m_source && !clients->hasSource())
            clients->setSource(m_source);
        clients->setClientId(partyId);
    }

    QCoro::Task<QList<ReturnBill>> bills(data::BusinessDataState& data, ReturnParty party) const override
    {
        auto reading = data.getClientInvoices(party.id);
        const QList<data::Invoice> invoices = co_await reading;
        QList<ReturnBill> bills;
        bills.reserve(invoices.size());
        // The key is the id as plain text, so invoice 42 gets "42"; an invoice without an id gets
        // "0". billLines and billReference convert the key back.
        for (const data::Invoice& invoice : invoices)
            bills.append({QString::number(invoice.id.value_or(0)), salesBillLabel(invoice)});
        co_return bills;
    }

    // The invoice id alone identifies the lines, so the party is not needed. Lines of a sales
    // invoice name no purchase, hence the empty purchaseId.
    QCoro::Task<QList<BillLine>> billLines(data::BusinessDataState& data, ReturnParty, QString billKey) const override
    {
        auto reading = data.getInvoiceItems(data::Id<data::Invoice>(billKey.toLongLong()));
        const QList<data::InvoiceItem> items = co_await reading;
        QList<BillLine> lines;
        for (const data::InvoiceItem& item : items)
            lines.append({.productId = item.productId,
                          .quantity = item.quantity,
                          .unitPrice = item.unitPrice,
                          .gstRate = item.gstPercentage,
                          .purchaseId = std::nullopt});
        co_return lines;
    }

    QCoro::Task<QHash<qint64, qint64>> returnedElsewhere(data::CompanyId companyId, QString billKey, QList<BillLine>,
                                                         std::optional<qint64> except) const override
    {
        // The repository is a local of the coroutine and so lives on until the awaited read has
        // finished. The bill key is enough for the query, which is why the lines go unused.
        const data::ReturnsRepository repository;
        auto reading = repository.salesReturnedOfBill(companyId, data::Id<data::Invoice>(billKey.toLongLong()), except);
        co_return co_await reading;
    }

    // A sales bill's key is its id.
    std::optional<QString> billKeyOf(const data::BusinessDataState&, const ReturnEntry& entry) const override
    {
        // Must give the same text as the keys from bills(), so that a stored return can be matched
        // to its invoice. A return without a reference has no key.
        return entry.billReference ? std::optional<QString>(QString::number(*entry.billReference)) : std::nullopt;
    }

    // Composes the credit note from the company, the client and the returned items. The entry,
    // company and items are taken by value, so they stay valid over the wait near the end.
    QCoro::Task<ReturnNote> note(data::BusinessDataState& data, data::Company company, ReturnEntry entry,
                                 QList<ReturnItemEntry> items) const override
    {
        const ReturnParty client = partyOrUnknown(party(entry.partyId));
        // Not const, because the rows are moved into the note just below. The subtotal and the GST
        // are separate members and can still be read after that.
        NoteItems lines = noteItems(data.allProducts(), items);
        ReturnNote note = sharedNoteParts(company, entry, client, std::move(lines.rows), QStringLiteral("Credit Note"),
                                          creditNoteNumber(entry.id));
        note.partyHeading = QStringLiteral("Client Details:");
        note.accent = kGreen;
        // The shares and the alignments go together by position, seven of each for seven columns:
        // the first three are set left, the last four right.
        note.columnShares = {0.5, 3, 1, 0.8, 1.2, 1.2, 1.5};
        note.alignments = {Qt::AlignLeft,  Qt::AlignLeft,  Qt::AlignLeft, Qt::AlignRight,
                           Qt::AlignRight, Qt::AlignRight, Qt::AlignRight};
        // The closing figure is the total stored with the return, not the sum of the amounts
        // listed above it.
        note.finalAmount = {QStringLiteral("Total Credit: "), data::rupeeText(entry.total)};
        note.finalSize = 16;
        note.amounts.append({QStringLiteral("Sub Total:"), data::rupeeText(lines.subtotal)});
        // Without GST among the lines, the row is left out instead of showing a zero.
        if (data::isPositiveAmount(lines.gst))
            note.amounts.append({QStringLiteral("GST Reversed:"), data::rupeeText(lines.gst)});
        // The referenced bill is read last, so that nothing of the side is touched once the read has run.
        if (entry.billReference) {
            auto reading = data.getInvoice(data::Id<data::Invoice>(*entry.billReference));
            const std::optional<data::Invoice> invoice = co_await reading;
            // When the invoice cannot be found, the note still names its id: for reference 42 it
            // says "Ref. Invoice ID: 42" and gives no date. A return without a reference leaves
            // the references unset.
            note.references =
                invoice ? QStringList{QStringLiteral("Ref. Inv No: ") + invoice->invoiceNumber,
                                      QStringLiteral("Ref. Inv Date: ") + returnDayText(invoice->date)}
                        : QStringList{QStringLiteral("Ref. Invoice ID: ") + QString::number(*entry.billReference)};
        }
        co_return note;
    }

    // Reverses the key made in bills(), so "42" is stored as 42.
    std::optional<qint64> billReference(const ReturnInput& input) const override { return input.billKey.toLongLong(); }

    QString noteFileName(qint64 returnId) const override { return creditNoteFileName(returnId); }

private:
    // A copy of its own, so lookups keep working when the client holder has gone. Empty until
    // loadParties has run.
    QList<data::Client> m_clients;
    // Where the client field searches: the company of the last load.
    std::shared_ptr<const ui::ClientSource> m_source;
};

} // namespace

// The side must be owned by a shared_ptr, since loadParties calls shared_from_this, which throws
// otherwise. Each call makes a separate side with its own client list.
std::shared_ptr<ReturnSide> salesReturnSide()
{
    return std::make_shared<SalesReturnSide>();
}

} // namespace larkmend::inventory
