#include "billing/documents/pdf_document_service.h"
#include "data/business_data_state.h"
#include "data/money.h"
#include "data/purchases_state.h"
#include "data/returns_repository.h"
#include "data/returns_state.h"
#include "inventory/return_side.h"
#include "jobs/vendor_selector_field.h"

#include <algorithm>

namespace larkmend::inventory {

namespace {

const QColor kOrange{0xE6, 0x51, 0x00};
const QColor kLightOrange{0xFF, 0xF3, 0xE0};

ReturnEntry entryOf(const data::PurchaseReturn& stored)
{
    return {.id = stored.id.value_or(0),
            .partyId = stored.vendorId,
            .billReference = stored.purchaseId,
            .date = stored.returnDate,
            .total = stored.totalRefund,
            .remarks = stored.remarks};
}

// Goods the shop sends back to a vendor from one of the vendor's purchase bills; its note is the debit note.
class PurchaseReturnSide : public ReturnSide {
public:
    const ReturnTexts& texts() const override
    {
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
            .linesFailure = QStringLiteral("Error loading purchase items: "),
            .itemsFailure = QStringLiteral("Error loading purchase return items: "),
        };
        return words;
    }

    QCoro::Task<void> loadParties(shell::AppScope&, data::CompanyId companyId) override
    {
        const std::shared_ptr<ReturnSide> kept = shared_from_this();
        auto loading = jobs::loadVendorChoices(companyId);
        m_vendors = co_await loading;
    }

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
        QObject::connect(field, &jobs::VendorSelectorField::vendorChosen, field, std::move(chosen));
        return field;
    }

    void showParties(QWidget* field, std::optional<qint64> partyId) const override
    {
        auto* vendors = static_cast<jobs::VendorSelectorField*>(field);
        vendors->setVendors(m_vendors);
        vendors->setSelectedVendorId(partyId);
    }

    QList<ReturnBill> bills(const data::BusinessDataState& data, const ReturnParty& party) const override
    {
        QList<ReturnBill> bills;
        for (const PurchaseBill& bill : vendorPurchaseBills(data.allPurchases(), party.name))
            bills.append({bill.invoiceNo, purchaseBillLabel(bill)});
        return bills;
    }

    QCoro::Task<QList<BillLine>> billLines(data::BusinessDataState& data, ReturnParty party,
                                           QString billKey) const override
    {
        QList<BillLine> lines;
        for (const PurchaseBill& bill : vendorPurchaseBills(data.allPurchases(), party.name)) {
            if (bill.invoiceNo != billKey)
                continue;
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
        const data::ReturnsRepository repository;
        auto reading = repository.purchaseReturnedOfBill(companyId, std::move(purchaseIds), except);
        co_return co_await reading;
    }

    std::optional<QString> billKeyOf(const data::BusinessDataState& data, const ReturnEntry& entry) const override
    {
        const data::Purchase* purchase = heldRecord(data.allPurchases(), entry.billReference);
        return purchase ? std::optional<QString>(purchase->invoiceNo) : std::nullopt;
    }

    data::PagedListBase& pagedList(data::BusinessDataState& data) const override { return data.pagedPurchaseReturns(); }

    ReturnsPage page(const data::BusinessDataState& data) const override
    {
        const data::PagedList<data::PurchaseReturn>& list = data.purchaseReturnPage();
        ReturnsPage page{.rows = {}, .currentPage = list.currentPage, .totalCount = list.totalCount};
        for (const data::PurchaseReturn& stored : list.pageRows)
            page.rows.append(entryOf(stored));
        return page;
    }

    QCoro::Task<void> search(data::BusinessDataState& data, data::CompanyId companyId, QString text) const override
    {
        return data.searchPurchaseReturns(companyId, std::move(text));
    }

    QCoro::Task<void> goToPage(data::BusinessDataState& data, data::CompanyId companyId, int page) const override
    {
        return data.goToPurchaseReturnsPage(companyId, page);
    }

    QCoro::Task<QList<ReturnItemEntry>> items(data::BusinessDataState& data, qint64 returnId) const override
    {
        auto reading = data.getPurchaseReturnItems(data::Id<data::PurchaseReturn>(returnId));
        const QList<data::PurchaseReturnItem> stored = co_await reading;
        QList<ReturnItemEntry> items;
        for (const data::PurchaseReturnItem& item : stored)
            items.append({item.productId, item.quantity, item.refundAmount, item.gstReversed});
        co_return items;
    }

    QCoro::Task<void> save(data::BusinessDataState& data, std::optional<qint64> editedId,
                           ReturnInput input) const override
    {
        data::PurchaseReturn header{.id = std::nullopt,
                                    .companyId = input.companyId,
                                    .vendorId = input.partyId,
                                    .purchaseId = std::nullopt,
                                    .returnDate = input.date,
                                    .totalRefund = input.total,
                                    .remarks = input.remarks};
        // The bill is named by the purchases row of its first returned line.
        for (const BillLine& line : input.billLines)
            if (line.purchaseId) {
                header.purchaseId = line.purchaseId;
                break;
            }
        QList<data::PurchaseReturnItem> items;
        for (const ReturnItemEntry& line : input.lines)
            items.append({.id = std::nullopt,
                          .purchaseReturnId = 0,
                          .productId = line.productId,
                          .quantity = line.quantity,
                          .refundAmount = line.perUnit,
                          .gstReversed = line.gst});
        if (editedId) {
            auto editing =
                data.editPurchaseReturn(data::Id<data::PurchaseReturn>(*editedId), std::move(header), std::move(items));
            co_await editing;
        } else {
            auto adding = data.addPurchaseReturn(std::move(header), std::move(items));
            co_await adding;
        }
    }

    QCoro::Task<void> remove(data::BusinessDataState& data, qint64 returnId) const override
    {
        return data.deletePurchaseReturn(data::Id<data::PurchaseReturn>(returnId));
    }

    ReturnNote note(const data::BusinessDataState& data, const data::Company& company, const ReturnEntry& entry,
                    const QList<ReturnItemEntry>& items) const override
    {
        const ReturnParty vendor = partyOrUnknown(party(entry.partyId));
        NoteItems lines = noteItems(data.allProducts(), items);
        ReturnNote note{
            .company = company,
            .title = QStringLiteral("DEBIT NOTE"),
            .documentName = QStringLiteral("Debit Note ") + debitNoteNumber(entry.id),
            .partyHeading = QStringLiteral("Vendor Details:"),
            .partyName = vendor.name,
            .numberLine = QStringLiteral("Debit Note No: ") + debitNoteNumber(entry.id),
            .dateLine = QStringLiteral("Date: ") + returnDayText(entry.date),
            .accent = kOrange,
            .columnShares = {0.5, 2.5, 1, 0.5, 1.2, 1.2, 1.2},
            .alignments = {Qt::AlignHCenter, Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignRight,
                           Qt::AlignRight, Qt::AlignRight},
            .minRowHeight = 28,
            .rows = std::move(lines.rows),
            .boxedAmounts = true,
            .finalAmount = {QStringLiteral("Debit Amount: "), data::rupeeText(entry.total)},
            .finalSize = 13,
            .amountInWords = billing::PdfDocumentService::amountInWords(entry.total),
            .wordsFill = kLightOrange,
            .remarks = entry.remarks,
            .terms = company.termsBill,
        };
        if (!vendor.address.isEmpty())
            note.partyLines.append(vendor.address);
        if (!vendor.mobile.isEmpty())
            note.partyLines.append(QStringLiteral("Ph: ") + vendor.mobile);
        if (!vendor.email.isEmpty())
            note.partyLines.append(QStringLiteral("Email: ") + vendor.email);
        if (!vendor.gstin.isEmpty())
            note.partyBoldLine = QStringLiteral("GSTIN: ") + vendor.gstin;
        if (!vendor.state.isEmpty())
            note.partyTrailLine = QStringLiteral("State: ") + vendor.state;
        if (const data::Purchase* purchase = heldRecord(data.allPurchases(), entry.billReference))
            note.references = {QStringLiteral("Ref. Inv No: ") + purchase->invoiceNo,
                               QStringLiteral("Ref. Inv Date: ") + returnDayText(purchase->date)};
        else if (entry.billReference)
            note.references = {QStringLiteral("Ref. Purchase ID: ") + QString::number(*entry.billReference)};
        note.amounts.append({QStringLiteral("Subtotal (Refund):"), data::rupeeText(lines.subtotal)});
        if (lines.gst > 0) {
            if (sameState(company.state, vendor.state)) {
                const QString half = data::rupeeText(lines.gst / 2);
                note.amounts.append({QStringLiteral("CGST Reversal:"), half});
                note.amounts.append({QStringLiteral("SGST Reversal:"), half});
            } else {
                note.amounts.append({QStringLiteral("IGST Reversal:"), data::rupeeText(lines.gst)});
            }
            note.amounts.append({QStringLiteral("Total ITC Reversal:"), data::rupeeText(lines.gst)});
        }
        return note;
    }

    QString noteFileName(qint64 returnId) const override { return debitNoteFileName(returnId); }

private:
    QList<data::Vendor> m_vendors;
};

} // namespace

std::shared_ptr<ReturnSide> purchaseReturnSide()
{
    return std::make_shared<PurchaseReturnSide>();
}

} // namespace larkmend::inventory
