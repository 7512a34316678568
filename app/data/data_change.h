#pragma once

#include <QList>
#include <QObject>

namespace larkmend::data {

// The tables whose rows other holders keep and follow.
enum class ChangedTable { Invoices, Payments, InwardEntries, Quotations };

// What one committed write changed in one table: its rows by id, within one company.
struct DataChange {
    ChangedTable table = ChangedTable::Invoices;
    qint64 companyId = -1;
    QList<qint64> ids;

    friend bool operator==(const DataChange&, const DataChange&) = default;
};

// The changes a write collects inside its transaction, told once the transaction has committed.
class ChangeList {
public:
    void add(ChangedTable table, qint64 companyId, qint64 id);
    const QList<DataChange>& changes() const { return m_changes; }

private:
    QList<DataChange> m_changes;
};

// Where the data layer tells what a committed write changed, on the UI thread, one change per table. A holder
// that keeps rows of a table reads those rows again from here, so the screen or the service that wrote never
// reloads another subsystem's lists.
class DataChanges : public QObject {
    Q_OBJECT
public:
    static DataChanges& instance();

    void announce(const ChangeList& written);

signals:
    void committed(const larkmend::data::DataChange& change);
};

} // namespace larkmend::data
