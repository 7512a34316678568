#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QString>

class QWidget;

namespace larkmend::ui {

class RecordListView;

// The rows of a list screen whose write is under way: their buttons stay disabled until the write has finished.
class BusyRows {
public:
    bool contains(qint64 id) const { return m_ids.contains(id); }
    // Marks the row busy or free, then rebuilds the list's row widgets, which read the set when they are built.
    void setBusy(RecordListView* list, qint64 id, bool busy);

private:
    QSet<qint64> m_ids;
};

// Waits for a write of one row that has marked it busy, then frees it and says in the screen's message bar how
// the write went; nothing once the screen has gone. `rows` and `list` belong to the screen.
QCoro::Task<void> finishRowWrite(QPointer<QWidget> screen, BusyRows* rows, RecordListView* list, qint64 id,
                                 QCoro::Task<bool> writing, QString success, QString failure);

} // namespace larkmend::ui
