/*
 * Adapts the shared return flow to vendors and purchase bills: wording, vendor list, bill lookup
 * and the contents of the note. Until loadParties has finished, party and showParties have no
 * vendors to work with. From there a party's name selects its bills, an invoice number from bills
 * is the key for billLines, and the purchase row ids in those lines feed returnedElsewhere and
 * billReference. A saved return goes the other way, as billKeyOf turns its stored row id back into
 * an invoice number. The vendor list is the only state this class adds; purchases and products are
 * read from the BusinessDataState passed in.
 */
#include "data/business_data_state.h"
#include "data/money.h"
#include "data/returns_repository.h"
#include "documents/pdf_document_service.h"
#include "inventory/stored_return_side.h"
#include "parties/vendor_selector_field.h"

#include <algorithm>

namespace larkmend::inventory {

namespace {

const QColor kNoteAccent{0xE6, 0x51, 0x00};
const QColor kLightOrange{0xFF, 0xF3, 0xE0};

// Goods the shop sends back to a vendor from one of the vendor's purchase bills; its note is the debit note.
class PurchaseReturnSide : public StoredReturnSide<data::PurchaseReturn, data::PurchaseReturnItem> {
public:
    // These are pointers to members, not values, so the base can apply them to whichever record or
    // state object it holds. The designators must stay in the order in which the base's parameter
    // struct declares them, or the code won't compile.
    PurchaseReturnSide()
        : StoredReturnSide({.party = &data::PurchaseReturn::vendorId,
                            .bill = &data::PurchaseReturn::purchaseId,
                            .gst = &data::PurchaseReturnItem::gstReversed,
                            .paged = &data::ReturnsState::pagedPurchaseReturns,
                            .items = &data::BusinessDataState::getPurchaseReturnItems,
                            .add = &data::BusinessDataState::addPurchaseReturn,
                            .edit = &data::BusinessDataState::editPurchaseReturn,
                            .remove = &data::BusinessDataState::deletePurchaseReturn})
    {
    }

    const ReturnTexts& texts() const override
    {
        // Built once, on the first call, and kept until the program ends, so the returned
        // reference doesn't depend on the life of this object.
        static const ReturnTexts words{
            .listTitle = QStringLiteral("Purchase Returns (Debit Notes)"),
            .listCaption = QStringLiteral("Manage your outward returns to vendors."),
            .searchHint = QStringLiteral("Search by vendor..."),
            .newButton = QStringLiteral("New Purchase Return"),
            .emptyList = QStringLiteral("No purchase returns found."),
            .partyColumn = QStringLiteral("Vendor"),
            .noteTip = QStringLiteral("Debit Note PDF"),
            .deleteQuestion = QStringLiteral("Are you sure you want to delete this Purchase Return (Debit Note)? "
                                             "This will reverse the stock changes."),
            .deleted = QStringLiteral("Purchase Return deleted successfully"),
            .noteTitle = QStringLiteral("Debit Note"),
            .newTitle = QStringLiteral("New Purchase Return (Debit Note)"),
            .editTitle = QStringLiteral("Edit Purchase Return (Debit Note)"),
            .partyLabel = QStringLiteral("Select Vendor"),
            .pickPartyFirst = QStringLiteral("Please select a vendor to begin"),
            .billQuantityColumn = QStringLiteral("Purchase Qty"),
            .perUnitColumn = QStringLiteral("Debit/Item"),
            .lineTotalColumn = QStringLiteral("Total Debit"),
            .gstColumn = QStringLiteral("ITC Reversal"),
            .totalCaption = QStringLiteral("Total Debit Amount"),
            .noParty = QStringLiteral("Select a vendor!"),
            .noBill = QStringLiteral("Select the original purchase invoice!"),
            .noItems = QStringLiteral("No items found in this purchase invoice."),
            .recorded = QStringLiteral("Purchase Return Recorded!"),
            .updated = QStringLiteral("Purchase Return Updated!"),
            .billsFailure = QStringLiteral("Error loading purchase bills: "),
            .linesFailure = QStringLiteral("Error loading purchase items: "),
            .itemsFailure = QStringLiteral("Error loading purchase return items: "),
        };
        return words;
    }

    QCoro::Task<void> loadParties(shell::AppScope&, data::CompanyId companyId) override
    {
        // The coroutine writes m_vendors after it resumes. Holding a shared_ptr in its frame keeps
        // this object alive through the wait, even if the caller has dropped its own.
        const std::shared_ptr<ReturnSide> kept = shared_from_this();
        auto loading = jobs::loadVendorChoices(companyId);
        m_vendors = co_await loading;
    }

    // Searches the loaded list by id. The result is nullopt both for an unknown id and for any id
    // while the list is still empty.
    std::optional<ReturnParty> party(qint64 partyId) const override
    {
        for (const data::Vendor& vendor : m_vendors)
            if (vendor.id == partyId)
                return ReturnParty{partyId,      vendor.name,  vendor.mobile, vendor.address,
                                   vendor.email, vendor.gstin, vendor.state};
        return std::nullopt;
    }

    QWidget* makePartyField(std::function<void(qint64)> chosen) override
    {
        auto* field = new jobs::VendorSelectorField;
        // With the field as the context object, the connection and the callback it holds go away
        // when the field is destroyed.
        QObject::connect(field, &jobs::VendorSelectorField::vendorChosen, field, std::move(chosen));
        return field;
    }

    // The field must be one that makePartyField returned, because the static_cast checks nothing
    // and another widget type would be undefined behaviour.
    void showParties(QWidget* field, std::optional<qint64> partyId) const override
    {
        auto* vendors = static_cast<jobs::VendorSelectorField*>(field);
        vendors->setVendors(m_vendors);
        vendors->setSelectedVendorId(partyId);
    }

    QCoro::Task<QList<ReturnBill>> bills(data::BusinessDataState& data, ReturnParty party) const override
    {
        QList<ReturnBill> bills;
        // Bills are selected by the vendor's name, not by id. billLines makes the same call, so it
        // needs the same name to find a key handed out here.
        for (const PurchaseBill& bill : vendorPurchaseBills(data.allPurchases(), party.name))
            bills.append({bill.invoiceNo, purchaseBillLabel(bill)});
        co_return bills;
    }

    QCoro::Task<QList<BillLine>> billLines(data::BusinessDataState& data, ReturnParty party,
                                           QString billKey) const override
    {
        QList<BillLine> lines;
        for (const PurchaseBill& bill : vendorPurchaseBills(data.allPurchases(), party.name)) {
            // The loop goes on after a match, so if two of the vendor's bills carry the same
            // invoice number, the rows of both are returned. A key that matches nothing gives an
            // empty list.
            if (bill.invoiceNo != billKey)
                continue;
            // Each purchases row becomes its own line with its own purchaseId, so a bill with
            // three rows gives three lines, even if two of them hold the same product.
            for (const data::Purchase& row : bill.rows)
                lines.append({.productId = row.productId,
                              .quantity = row.quantity,
                              .unitPrice = row.unitPrice,
                              .gstRate = row.gstPercentage,
                              .purchaseId = row.id});
        }
        co_return lines;
    }

    QCoro::Task<QHash<qint64, qint64>> returnedElsewhere(data::CompanyId companyId, QString, QList<BillLine> lines,
                                                         std::optional<qint64> except) const override
    {
        QList<qint64> purchaseIds;
        for (const BillLine& line : lines)
            if (line.purchaseId)
                purchaseIds.append(*line.purchaseId);
        // The repository lives in this coroutine's frame, and awaiting the read here keeps it
        // alive until the result has arrived.
        const data::ReturnsRepository repository;
        auto reading = repository.purchaseReturnedOfBill(companyId, std::move(purchaseIds), except);
        co_return co_await reading;
    }

    // Gives nullopt when no held purchase matches the return's reference.
    std::optional<QString> billKeyOf(const data::BusinessDataState& data, const ReturnEntry& entry) const override
    {
        const data::Purchase* purchase = heldRecord(data.allPurchases(), entry.billReference);
        return purchase ? std::optional<QString>(purchase->invoiceNo) : std::nullopt;
    }

    QCoro::Task<ReturnNote> note(data::BusinessDataState& data, data::Company company, ReturnEntry entry,
                                 QList<ReturnItemEntry> items) const override
    {
        // A vendor that isn't in the loaded list still yields a ReturnParty here, so the note can
        // be built without one.
        const ReturnParty vendor = partyOrUnknown(party(entry.partyId));
        NoteItems lines = noteItems(data.allProducts(), items);
        // Only the rows are moved out of lines; its subtotal and gst are still read for the
        // amounts below.
        ReturnNote note = sharedNoteParts(company, entry, vendor, std::move(lines.rows), QStringLiteral("Debit Note"),
                                          debitNoteNumber(entry.id));
        note.partyHeading = QStringLiteral("Vendor Details:");
        note.accent = kNoteAccent;
        // Shares and alignments pair up by position, seven of each, so a column added or removed
        // must change both lists.
        note.columnShares = {0.5, 2.5, 1, 0.5, 1.2, 1.2, 1.2};
        note.alignments = {Qt::AlignHCenter, Qt::AlignLeft,  Qt::AlignHCenter, Qt::AlignHCenter,
                           Qt::AlignRight,   Qt::AlignRight, Qt::AlignRight};
        note.minRowHeight = 28;
        note.boxedAmounts = true;
        note.finalAmount = {QStringLiteral("Debit Amount: "), data::rupeeText(entry.total)};
        note.amountInWords = billing::PdfDocumentService::amountInWords(entry.total);
        note.wordsFill = kLightOrange;
        note.terms = company.termsBill;
        if (!vendor.email.isEmpty())
            note.partyLines.append(QStringLiteral("Email: ") + vendor.email);
        if (!vendor.gstin.isEmpty())
            note.partyBoldLine = QStringLiteral("GSTIN: ") + vendor.gstin;
        if (!vendor.state.isEmpty())
            note.partyTrailLine = QStringLiteral("State: ") + vendor.state;
        // While the purchase is held, the note quotes its invoice number and date. Otherwise it
        // falls back to the bare row id, and a return with no reference sets neither.
        if (const data::Purchase* purchase = heldRecord(data.allPurchases(), entry.billReference))
            note.references = {QStringLiteral("Ref. Inv No: ") + purchase->invoiceNo,
                               QStringLiteral("Ref. Inv Date: ") + returnDayText(purchase->date)};
        else if (entry.billReference)
            note.references = {QStringLiteral("Ref. Purchase ID: ") + QString::number(*entry.billReference)};
        note.amounts.append({QStringLiteral("Subtotal (Refund):"), data::rupeeText(lines.subtotal)});
        if (data::isPositiveAmount(lines.gst)) {
            // Within one state the tax is shown as two equal halves: a gst of 180 gives CGST 90
            // and SGST 90, then a total of 180. Across states a single IGST row carries the whole
            // 180. Without a positive gst, no tax rows are added.
            if (sameState(company.state, vendor.state)) {
                const QString half = data::rupeeText(lines.gst / 2);
                note.amounts.append({QStringLiteral("CGST Reversal:"), half});
                note.amounts.append({QStringLiteral("SGST Reversal:"), half});
            } else {
                note.amounts.append({QStringLiteral("IGST Reversal:"), data::rupeeText(lines.gst)});
            }
            note.amounts.append({QStringLiteral("Total ITC Reversal:"), data::rupeeText(lines.gst)});
        }
        co_return note;
    }

    // The bill is named by the purchases row of its first returned line.
    std::optional<qint64> billReference(const ReturnInput& input) const override
    {
        // Lines without a purchaseId are passed over. For lines from rows 41, 42 and 43 the result
        // is 41, from which billKeyOf can later recover the invoice number.
        for (const BillLine& line : input.billLines)
            if (line.purchaseId)
                return line.purchaseId;
        return std::nullopt;
    }

    QString noteFileName(qint64 returnId) const override { return debitNoteFileName(returnId); }

private:
    // Empty until loadParties completes, and replaced as a whole by each later load.
    QList<data::Vendor> m_vendors;
};

} // namespace

std::shared_ptr<ReturnSide> purchaseReturnSide()
{
    // The object must be owned by a shared_ptr from the start, since loadParties calls
    // shared_from_this, which throws std::bad_weak_ptr on an object that has no such owner.
    return std::make_shared<PurchaseReturnSide>();
}

} // namespace larkmend::inventory
