/*
 * Runs a write for a screen and reports how it ended: awaitWrite() locks the given controls,
 * waits, unlocks them and shows a success or failure message, and confirmThenDelete() puts a
 * question in front of it. Exceptions from the write end here as text, so callers learn the result
 * from the returned bool.
 */
#include "jobs/write_outcome.h"

#include "platform/app_error.h"
#include "platform/console.h"
#include "ui/confirm_dialog.h"
#include "ui/message_bar.h"

#include <exception>

namespace larkmend::jobs {

QCoro::Task<bool> awaitWrite(QPointer<QWidget> anchor, QList<QPointer<QWidget>> controls, QCoro::Task<void> write,
                             WriteOutcome outcome)
{
    // Each control is checked again after the wait, since it may have been destroyed meanwhile.
    for (const QPointer<QWidget>& control : std::as_const(controls))
        if (control)
            control->setEnabled(false);
    std::optional<QString> failure;
    try {
        co_await write;
    } catch (const platform::AppError& error) {
        failure = error.message();
    } catch (...) {
        failure = platform::describeError(std::current_exception());
    }
    for (const QPointer<QWidget>& control : std::as_const(controls))
        if (control)
            control->setEnabled(true);
    if (failure) {
        platform::consoleLine(outcome.failure + *failure);
        ui::showMessage(anchor, outcome.failure + *failure, ui::Tone::Failure);
    } else {
        // A separate success anchor serves callers whose own widget is gone or closing once the
        // write succeeds.
        ui::showMessage(outcome.successAnchor ? *outcome.successAnchor : anchor, outcome.success, ui::Tone::Success);
    }
    co_return !failure;
}

QCoro::Task<void> confirmThenDelete(QPointer<QWidget> anchor, QPointer<QWidget> button, QString title, QString question,
                                    std::function<QCoro::Task<void>()> remove, WriteOutcome outcome)
{
    ui::Confirmation confirmation{.title = std::move(title),
                                  .text = std::move(question),
                                  .confirmLabel = QStringLiteral("Delete"),
                                  .cancelLabel = QStringLiteral("Cancel"),
                                  .destructive = true};
    auto asking = ui::confirm(anchor, std::move(confirmation));
    const bool yes = co_await asking;
    // Stops on a refusal, and also when the screen vanished while the question was open; remove()
    // has not been called yet, so nothing is deleted.
    if (!anchor || !yes)
        co_return;
    auto deleting = remove();
    auto writing = awaitWrite(anchor, {button}, std::move(deleting), std::move(outcome));
    co_await writing;
}

} // namespace larkmend::jobs
