/*
 * Turns one kind of stored return, given as record types plus a table of member pointers, into the
 * screen's ReturnEntry and ReturnItemEntry shapes and back. A listing goes through bindList, whose
 * Binding gives the page binder columns that convert a record with entryOf when they are asked for
 * a text or colour. Lines are read through readItems, and save copies the input into a header and
 * items before handing both to storeReturn. The table is copied into the side, the binding, the
 * column functions and the read, so that none of these depends on another one's copy.
 */
#pragma once

#include "data/business_data_state.h"
#include "data/returns_state.h"
#include "inventory/return_side.h"
#include "ui/list_page_binder.h"

namespace larkmend::inventory {

// Where one kind of return lives: the fields of its records that differ by name, and the operations of the
// business data that list, read and write it.
template<typename Return, typename Item>
struct ReturnRecords {
    // The fields have no defaults: one left out when the table is filled becomes a null member
    // pointer, and following it is undefined behaviour.
    qint64 Return::*party;
    std::optional<qint64> Return::*bill;
    double Item::*gst;
    data::PagedListState<Return>& (data::ReturnsState::*paged)();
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

    std::unique_ptr<ReturnsListBinding> bindList(data::BusinessDataState& data,
                                                 std::function<std::optional<data::CompanyId>()> company,
                                                 ui::SearchField* search, QList<ui::RecordColumn<ReturnEntry>> columns,
                                                 int breakWidth, QWidget* screen) const override
    {
        // The outer parentheses are needed because a call binds tighter than .*, which picks this
        // kind's list out of the shared returns state.
        data::PagedListState<Return>& list = (data.returns().*m_records.paged)();
        // The list is held outside the binding and may carry state from an earlier use, so it is
        // reset before the binder gets it.
        list.reset();
        return std::make_unique<Binding>(list, std::move(company), search, std::move(columns), breakWidth, screen,
                                         m_records);
    }

    QCoro::Task<QList<ReturnItemEntry>> items(data::BusinessDataState& data, qint64 returnId) const override
    {
        return readItems(data, m_records, returnId);
    }

    // Not a coroutine itself: the input is read in full and billReference has answered before
    // storeReturn is called, so no waiting falls between these steps.
    QCoro::Task<void> save(data::BusinessDataState& data, std::optional<qint64> editedId,
                           ReturnInput input) const override
    {
        Return header;
        header.companyId = input.companyId;
        // The dot binds before .*, so this reads as header.*(m_records.party).
        header.*m_records.party = input.partyId;
        header.*m_records.bill = billReference(input);
        header.returnDate = input.date;
        // The total is taken as given, not summed from the lines.
        header.totalRefund = input.total;
        header.remarks = input.remarks;
        QList<Item> items;
        for (const ReturnItemEntry& line : input.lines) {
            Item item;
            item.productId = line.productId;
            item.quantity = line.quantity;
            // The per-unit amount is what refundAmount holds, and readItems hands it back in the
            // same place, so the two must stay in step.
            item.refundAmount = line.perUnit;
            item.*m_records.gst = line.gst;
            items.append(item);
        }
        // The header is given no id here: editedId travels beside it, together with both writes,
        // and storeReturn gets them all.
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
    // The screen's columns over the entries, read from the stored returns of the page.
    class Binding : public ReturnsListBinding {
    public:
        // The binder's columns are built from the parameter, not from m_records, and storedColumns
        // is static, so no member is read before it is set.
        Binding(data::PagedListState<Return>& list, std::function<std::optional<data::CompanyId>()> company,
                ui::SearchField* search, QList<ui::RecordColumn<ReturnEntry>> columns, int breakWidth, QWidget* screen,
                ReturnRecords<Return, Item> records)
            : m_records(records)
            , m_binder(list, std::move(company), search, storedColumns(std::move(columns), records), breakWidth, screen)
        {
        }

        ui::RecordListView* view() const override { return m_binder.view(); }

        QList<ReturnEntry> entries() const override
        {
            // A new list on each call, in the model's row order, and empty when the model has no
            // rows.
            QList<ReturnEntry> entries;
            for (int row = 0; row < m_binder.model()->rowCount(); ++row)
                entries.append(entryAt(row));
            return entries;
        }

        ReturnEntry entryAt(int row) const override { return entryOf(m_binder.model()->recordAt(row), m_records); }
        void setStartHook(std::function<void(data::CompanyId)> hook) override
        {
            m_binder.setStartHook(std::move(hook));
        }
        void redraw() override { m_binder.model()->reset(); }

    private:
        // Makes a column written for ReturnEntry work on a Return: the record goes through entryOf
        // and then to the screen's own function. The entry is built anew on each call, so it
        // follows the record as it stands.
        static QList<ui::RecordColumn<Return>> storedColumns(QList<ui::RecordColumn<ReturnEntry>> columns,
                                                             ReturnRecords<Return, Item> records)
        {
            QList<ui::RecordColumn<Return>> stored;
            // Not const, so that the title and the functions can be moved out of the by-value
            // list.
            for (ui::RecordColumn<ReturnEntry>& column : columns) {
                ui::RecordColumn<Return> each{
                    .title = std::move(column.title),
                    .text = [text = std::move(column.text),
                             records](const Return& record) { return text(entryOf(record, records)); },
                    .alignment = column.alignment,
                    .weight = column.weight,
                    .color = {},
                    .icon = column.icon};
                // A column may come without a colour function. Wrapping an empty one would give a
                // function that looks set and fails when called, so the field stays empty instead.
                if (column.color)
                    each.color = [color = std::move(column.color), records](const Return& record) {
                        return color(entryOf(record, records));
                    };
                stored.append(std::move(each));
            }
            return stored;
        }

        ReturnRecords<Return, Item> m_records;
        ui::ListPageBinder<data::PagedListState<Return>, data::CompanyId> m_binder;
    };

    static ReturnEntry entryOf(const Return& stored, const ReturnRecords<Return, Item>& records)
    {
        // A record without an id gets 0, while a missing bill stays a missing bill.
        return {.id = stored.id.value_or(0),
                .partyId = stored.*records.party,
                .billReference = stored.*records.bill,
                .date = stored.returnDate,
                .total = stored.totalRefund,
                .remarks = stored.remarks};
    }

    // A read that depends on no side, so that it may outlive the one that started it.
    static QCoro::Task<QList<ReturnItemEntry>> readItems(data::BusinessDataState& data,
                                                         ReturnRecords<Return, Item> records, qint64 returnId)
    {
        // The records are this coroutine's own copy, but the business data is held by reference
        // and must stay alive until the read ends.
        auto reading = (data.*records.items)(data::Id<Return>(returnId));
        const QList<Item> stored = co_await reading;
        QList<ReturnItemEntry> items;
        // The values go in by position, so their order here has to match what ReturnItemEntry
        // takes.
        for (const Item& item : stored)
            items.append({item.productId, item.quantity, item.refundAmount, item.*records.gst});
        co_return items;
    }

    ReturnRecords<Return, Item> m_records;
};

} // namespace larkmend::inventory
