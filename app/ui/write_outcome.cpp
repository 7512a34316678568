/*
 * Takes one write started by the user from its confirmation to its final message.
 * confirmThenDelete asks first and hands an accepted delete to awaitWrite, which disables the
 * controls, awaits the task, enables them again and reports the end. Whatever was thrown becomes
 * text through failureReason and a false result. Widgets are held as QPointer because they can be
 * destroyed while a coroutine is suspended.
 */
#include "ui/write_outcome.h"

#include "platform/app_error.h"
#include "platform/console.h"
#include "ui/confirm_dialog.h"
#include "ui/message_bar.h"

#include <exception>

namespace larkmend::ui {

// Rethrowing is the way to learn the type behind an exception_ptr. The pointer must hold an
// exception, as rethrowing a null one is undefined.
QString failureReason(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const platform::AppError& appError) {
        return appError.message();
    } catch (...) {
        return platform::describeError(std::current_exception());
    }
}

QCoro::Task<bool> awaitWrite(QPointer<QWidget> anchor, QList<QPointer<QWidget>> controls, QCoro::Task<void> write,
                             WriteOutcome outcome)
{
    for (const QPointer<QWidget>& control : std::as_const(controls))
        if (control)
            control->setEnabled(false);
    // Set only when the write threw, so an error whose text is empty still counts as a failure.
    std::optional<QString> failure;
    try {
        co_await write;
    } catch (...) {
        failure = failureReason(std::current_exception());
    }
    for (const QPointer<QWidget>& control : std::as_const(controls))
        if (control)
            control->setEnabled(true);
    if (failure) {
        platform::consoleLine(outcome.failure + *failure);
        showMessage(anchor, outcome.failure + *failure, Tone::Failure);
    } else {
        showMessage(outcome.successAnchor ? *outcome.successAnchor : anchor, outcome.success, Tone::Success);
    }
    co_return !failure;
}

QCoro::Task<void> confirmThenDelete(QPointer<QWidget> anchor, QPointer<QWidget> button, QString title, QString question,
                                    std::function<QCoro::Task<void>()> remove, WriteOutcome outcome)
{
    Confirmation confirmation{.title = std::move(title),
                              .text = std::move(question),
                              .confirmLabel = QStringLiteral("Delete"),
                              .cancelLabel = QStringLiteral("Cancel"),
                              .destructive = true};
    auto asking = confirm(anchor, std::move(confirmation));
    const bool yes = co_await asking;
    // The anchor may have gone while the dialog was open. remove is called only past this check,
    // so a refusal never creates the delete task.
    if (!anchor || !yes)
        co_return;
    auto deleting = remove();
    auto writing = awaitWrite(anchor, {button}, std::move(deleting), std::move(outcome));
    co_await writing;
}

} // namespace larkmend::ui
