#pragma once

#include "data/date_time_text.h"
#include "data/record_id.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>

#include <algorithm>
#include <optional>
#include <tuple>
#include <utility>

// What the holders that keep a company's whole lists share: keeping a list read for a company still held, and
// writing the rows a write touched into a list in the list's own order.
namespace larkmend::data {

// Awaits a list read for `companyId` and stores it, unless the holder is gone or holds another company by then;
// false when the caller has to stop there.
template<typename Holder, typename Record>
QCoro::Task<bool> keepList(QPointer<Holder> holder, qint64 companyId, QList<Record> Holder::*list,
                           QCoro::Task<QList<Record>> reading)
{
    QList<Record> records = co_await reading;
    if (!holder || holder->companyId() != companyId)
        co_return false;
    holder.data()->*list = std::move(records);
    co_return true;
}

// The order of the newest-first lists, as their statements sort: the later stored date text first, then the row
// stored later.
template<auto date>
struct NewestFirst {
    template<typename Record>
    bool operator()(const Record& a, const Record& b) const
    {
        const DateTime& left = a.*date;
        const DateTime& right = b.*date;
        // Two local times order as their texts do, field by field; writing the texts costs far more.
        if (left.moment.timeSpec() == Qt::LocalTime && right.moment.timeSpec() == Qt::LocalTime) {
            const auto fields = [](const DateTime& value) {
                return std::tuple(value.moment.date(), value.moment.time(), value.microsecond);
            };
            if (fields(left) != fields(right))
                return fields(left) > fields(right);
        } else if (const QString leftText = dateTimeText(left), rightText = dateTimeText(right);
                   leftText != rightText) {
            return leftText > rightText;
        }
        return a.id.value_or(0) > b.id.value_or(0);
    }
};

// Takes out of `list` every row that `written` matches, then puts each of `fresh` where `before` orders it.
// A few rows (a document's write) are taken out and put in one by one: a row stays where it is when it keeps its
// place, and the newest rows go in at the front, which the list makes room for without moving the others. More
// rows have each fresh row's place searched, then the list laid out once: a search each rather than a shift of
// the whole list each.
template<typename Record, typename Written, typename Before>
void replaceRows(QList<Record>& list, Written written, const QList<Record>& fresh, Before before)
{
    constexpr qsizetype fewRows = 4;
    QList<qsizetype> taken;
    for (qsizetype i = 0; i < list.size() && taken.size() <= fewRows; ++i) {
        if (written(std::as_const(list)[i]))
            taken.append(i);
    }
    if (taken.size() + fresh.size() <= fewRows) {
        const auto fitsAt = [&list, &before](qsizetype i, const Record& record) {
            return (i == 0 || before(std::as_const(list)[i - 1], record)) &&
                   (i + 1 == list.size() || !before(std::as_const(list)[i + 1], record));
        };
        if (taken.size() == 1 && fresh.size() == 1 && fitsAt(taken.first(), fresh.first())) {
            list[taken.first()] = fresh.first();
            return;
        }
        for (auto i = taken.crbegin(); i != taken.crend(); ++i)
            list.removeAt(*i);
        for (const Record& record : fresh)
            list.insert(std::lower_bound(list.cbegin(), list.cend(), record, before) - list.cbegin(), record);
        return;
    }
    list.removeIf(written);
    if (fresh.isEmpty())
        return;
    QList<std::pair<qsizetype, const Record*>> places;
    places.reserve(fresh.size());
    for (const Record& record : fresh)
        places.append({std::lower_bound(list.cbegin(), list.cend(), record, before) - list.cbegin(), &record});
    std::stable_sort(places.begin(), places.end(), [&before](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : before(*a.second, *b.second);
    });
    QList<Record> laidOut;
    laidOut.reserve(list.size() + fresh.size());
    qsizetype kept = 0;
    for (const auto& [place, record] : std::as_const(places)) {
        for (; kept < place; ++kept)
            laidOut.append(std::move(list[kept]));
        laidOut.append(*record);
    }
    for (; kept < list.size(); ++kept)
        laidOut.append(std::move(list[kept]));
    list = std::move(laidOut);
}

// The same for one row by its id: `fresh` is the row as stored now, none when it left the list.
template<typename Record, typename Before>
void replaceRow(QList<Record>& list, qint64 id, const std::optional<Record>& fresh, Before before)
{
    replaceRows(
        list, [id](const Record& record) { return record.id == id; }, fresh ? QList<Record>{*fresh} : QList<Record>{},
        before);
}

// Awaits what follows a committed write (reading the written rows back, refreshing the lists). The write stands
// whatever happens here: a failure is printed with `what` and the lists catch up at their next load, but it never
// reaches the writer, who would take the write for failed and make it again.
QCoro::Task<void> refreshAfterCommit(QCoro::Task<void> refreshing, QString what);

} // namespace larkmend::data
