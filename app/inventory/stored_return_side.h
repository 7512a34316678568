#pragma once

#include "data/business_data_state.h"
#include "inventory/return_side.h"

namespace larkmend::inventory {

// Where one kind of return lives: the fields of its records that differ by name, and the operations of the
// business data that list, read and write it.
template<typename Return, typename Item>
struct ReturnRecords {
    qint64 Return::*party;
    std::optional<qint64> Return::*bill;
    double Item::*gst;
    const data::PagedList<Return>& (data::BusinessDataState::*page)() const;
    data::PagedListState<Return>& (data::BusinessDataState::*paged)();
    QCoro::Task<void> (data::BusinessDataState::*search)(data::CompanyId, QString);
    QCoro::Task<void> (data::BusinessDataState::*goToPage)(data::CompanyId, int);
    QCoro::Task<QList<Item>> (data::BusinessDataState::*items)(data::Id<Return>) const;
    QCoro::Task<qint64> (data::BusinessDataState::*add)(Return, QList<Item>);
    QCoro::Task<qint64> (data::BusinessDataState::*edit)(data::Id<Return>, Return, QList<Item>);
    QCoro::Task<void> (data::BusinessDataState::*remove)(data::Id<Return>);
};

// The part of a side that is the same for both kinds of return but for the record types: the list's page and
// moves, and the reads and writes of returns. A kind adds its parties, bills and note.
template<typename Return, typename Item>
class StoredReturnSide : public ReturnSide {
public:
    explicit StoredReturnSide(ReturnRecords<Return, Item> records)
        : m_records(records)
    {
    }

    data::PagedListBase& pagedList(data::BusinessDataState& data) const override { return (data.*m_records.paged)(); }

    ReturnsPage page(const data::BusinessDataState& data) const override
    {
        const data::PagedList<Return>& list = (data.*m_records.page)();
        ReturnsPage page{.rows = {}, .currentPage = list.currentPage, .totalCount = list.totalCount};
        for (const Return& stored : list.pageRows)
            page.rows.append({.id = stored.id.value_or(0),
                              .partyId = stored.*m_records.party,
                              .billReference = stored.*m_records.bill,
                              .date = stored.returnDate,
                              .total = stored.totalRefund,
                              .remarks = stored.remarks});
        return page;
    }

    QCoro::Task<void> search(data::BusinessDataState& data, data::CompanyId companyId, QString text) const override
    {
        return (data.*m_records.search)(companyId, std::move(text));
    }

    QCoro::Task<void> goToPage(data::BusinessDataState& data, data::CompanyId companyId, int page) const override
    {
        return (data.*m_records.goToPage)(companyId, page);
    }

    QCoro::Task<QList<ReturnItemEntry>> items(data::BusinessDataState& data, qint64 returnId) const override
    {
        return readItems(data, m_records, returnId);
    }

    QCoro::Task<void> save(data::BusinessDataState& data, std::optional<qint64> editedId,
                           ReturnInput input) const override
    {
        Return header;
        header.companyId = input.companyId;
        header.*m_records.party = input.partyId;
        header.*m_records.bill = billReference(input);
        header.returnDate = input.date;
        header.totalRefund = input.total;
        header.remarks = input.remarks;
        QList<Item> items;
        for (const ReturnItemEntry& line : input.lines) {
            Item item;
            item.productId = line.productId;
            item.quantity = line.quantity;
            item.refundAmount = line.perUnit;
            item.*m_records.gst = line.gst;
            items.append(item);
        }
        return storeReturn(data, ReturnWrites<Return, Item>{m_records.add, m_records.edit}, editedId, std::move(header),
                           std::move(items));
    }

    QCoro::Task<void> remove(data::BusinessDataState& data, qint64 returnId) const override
    {
        return (data.*m_records.remove)(data::Id<Return>(returnId));
    }

protected:
    // What the saved return names as its bill.
    virtual std::optional<qint64> billReference(const ReturnInput& input) const = 0;

private:
    // A read that depends on no side, so that it may outlive the one that started it.
    static QCoro::Task<QList<ReturnItemEntry>> readItems(data::BusinessDataState& data,
                                                         ReturnRecords<Return, Item> records, qint64 returnId)
    {
        auto reading = (data.*records.items)(data::Id<Return>(returnId));
        const QList<Item> stored = co_await reading;
        QList<ReturnItemEntry> items;
        for (const Item& item : stored)
            items.append({item.productId, item.quantity, item.refundAmount, item.*records.gst});
        co_return items;
    }

    ReturnRecords<Return, Item> m_records;
};

} // namespace larkmend::inventory
