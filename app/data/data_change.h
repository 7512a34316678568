#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <utility>

namespace larkmend::data {

// The tables whose rows holders keep and follow. Two are told by product rather than by their own rows: `Stock`
// names the products whose stock a write moved (a purchase, a bill, a return, an opening stock), `Purchases`
// the products whose purchase rows a write changed.
enum class ChangedTable {
    Companies,
    Clients,
    Vendors,
    Invoices,
    Payments,
    InwardEntries,
    Quotations,
    Products,
    Stock,
    Purchases,
    SalesReturns,
    PurchaseReturns,
    Equipments,
    Problems,
    Categories,
    Locations,
    Expenses,
    ExpenseCategories,
    Users,
};

// What one committed write changed in one table: its rows by id, within one company.
struct DataChange {
    ChangedTable table = ChangedTable::Invoices;
    qint64 companyId = -1;
    QList<qint64> ids;
    // Those of `ids` the write added.
    QList<qint64> added;
};

// The changes a write collects inside its transaction, told once the transaction has committed.
class ChangeList {
public:
    ChangeList() = default;
    ChangeList(ChangedTable table, qint64 companyId, qint64 id) { add(table, companyId, id); }

    void add(ChangedTable table, qint64 companyId, qint64 id);
    template<typename Ids>
    void addAll(ChangedTable table, qint64 companyId, const Ids& ids)
    {
        for (const qint64 id : ids)
            add(table, companyId, id);
    }
    // A row the write added.
    void addNew(ChangedTable table, qint64 companyId, qint64 id);
    const QList<DataChange>& changes() const { return m_changes; }

private:
    DataChange& changeOf(ChangedTable table, qint64 companyId, qint64 id);

    QList<DataChange> m_changes;
};

// Where the data layer tells what a committed write changed, on the UI thread. A holder that keeps rows of a
// table follows it here and reads those rows again itself, so the screen or the service that wrote never
// reloads another subsystem's lists.
class DataChanges {
public:
    using Follower = std::function<QCoro::Task<void>(DataChange)>;

    static DataChanges& instance();

    // `holder` reads again, through `follower`, the rows of `table` a committed write changed, for as long as it
    // lives. The follower looks at the change's company itself.
    void follow(QObject* holder, ChangedTable table, Follower follower);
    // Tells every follower of each change in turn and awaits it, so that the holders hold the write when the
    // writer goes on. The write stands whatever a follower meets: its failure is printed and never reaches the
    // writer, who would take the write for failed and make it again.
    QCoro::Task<void> announce(ChangeList written);
    // Moves with every change of the table told, before its followers hear it: what a screen computed over the
    // table's rows is read again when it moved.
    quint64 generation(ChangedTable table) const { return m_generations.value(table); }

private:
    struct Following {
        QPointer<QObject> holder;
        ChangedTable table;
        Follower follower;
    };
    QList<Following> m_followers;
    QHash<ChangedTable, quint64> m_generations;
};

// Awaits a write that answers its result with what it changed, tells the changes, then answers the result.
template<typename Result>
QCoro::Task<Result> announceChanges(QCoro::Task<std::pair<Result, ChangeList>> writing)
{
    auto [result, changes] = co_await writing;
    auto announcing = DataChanges::instance().announce(std::move(changes));
    co_await announcing;
    co_return result;
}

// Awaits a write that added one row, then tells it; answers the new row's id.
QCoro::Task<qint64> announceAdded(QCoro::Task<qint64> inserting, ChangedTable table, qint64 companyId);
// Awaits a write of the row `id`, then tells it when the write changed a row; answers the rows changed.
QCoro::Task<int> announceWritten(QCoro::Task<int> writing, ChangedTable table, qint64 companyId, qint64 id);

} // namespace larkmend::data
