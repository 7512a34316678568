#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>

namespace larkmend::ui {

// What the message bar says once a write has ended: `success` in green, or `failure` followed by the error's
// text in red.
struct WriteOutcome {
    QString success;
    QString failure;
    // Where the success is said when not over the anchor (a dialog that closes on success says it over its
    // opener).
    std::optional<QPointer<QWidget>> successAnchor;
};

// The reason a write failed, as the message bar shows it: an application error's own words, otherwise the
// error's printed form.
QString failureReason(std::exception_ptr error);

// Awaits a write that the user started, with the controls that started it disabled meanwhile (a second press
// does nothing), then says how it went in the message bar of the anchor's window; nothing is said once the
// anchor has gone. True when the write went through. Pass the write as a named task.
QCoro::Task<bool> awaitWrite(QPointer<QWidget> anchor, QList<QPointer<QWidget>> controls, QCoro::Task<void> write,
                             WriteOutcome outcome);

// Asks in a dialog titled `title` with the text `question`, the buttons "Cancel" and a red "Delete"; only on
// "Delete", and while the anchor is still there, starts the delete that `remove` makes and awaits it as
// awaitWrite does. Dismissing the dialog deletes nothing and says nothing.
QCoro::Task<void> confirmThenDelete(QPointer<QWidget> anchor, QPointer<QWidget> button, QString title, QString question,
                                    std::function<QCoro::Task<void>()> remove, WriteOutcome outcome);

} // namespace larkmend::ui
