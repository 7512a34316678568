/*
 * Tracks which list rows have a write under way; a caller marks a row first, then finishRowWrite
 * waits, frees it and reports the outcome.
 */
#include "ui/busy_rows.h"

#include "ui/message_bar.h"
#include "ui/record_list_view.h"

namespace larkmend::ui {

void BusyRows::setBusy(RecordListView* list, qint64 id, bool busy)
{
    if (busy)
        m_ids.insert(id);
    else
        m_ids.remove(id);
    list->rebuildRows();
}

QCoro::Task<void> finishRowWrite(QPointer<QWidget> screen, BusyRows* rows, RecordListView* list, qint64 id,
                                 QCoro::Task<bool> writing, QString success, QString failure)
{
    const bool written = co_await writing;
    // The set and the list go with the screen, so neither may be touched before this check.
    if (!screen)
        co_return;
    rows->setBusy(list, id, false);
    showMessage(screen, written ? success : failure, written ? Tone::Success : Tone::Failure);
}

} // namespace larkmend::ui
