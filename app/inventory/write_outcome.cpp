/*
 * Waits for a write to end and turns an exception from it into a message and a false result, so
 * the caller does not have to catch it.
 */
#include "inventory/write_outcome.h"

#include "platform/app_error.h"
#include "ui/message_bar.h"

namespace larkmend::inventory {

QString failureReason(std::exception_ptr error)
{
    try {
        // Rethrowing is how the type behind the pointer is found; the pointer must not be null.
        std::rethrow_exception(error);
    } catch (const platform::AppError& appError) {
        return appError.message();
    } catch (...) {
        return platform::describeError(std::current_exception());
    }
}

QCoro::Task<bool> reportWrite(QPointer<QWidget> anchor, QCoro::Task<void> writing, QList<QPointer<QWidget>> buttons,
                              QString success, QString failurePrefix)
{
    for (const QPointer<QWidget>& button : std::as_const(buttons))
        if (button)
            button->setEnabled(false);
    // Declared outside the try, so that success and failure both go on to enable the buttons
    // again.
    std::optional<QString> failure;
    try {
        co_await writing;
    } catch (...) {
        failure = failureReason(std::current_exception());
    }
    for (const QPointer<QWidget>& button : std::as_const(buttons))
        if (button)
            button->setEnabled(true);
    if (anchor) {
        if (failure)
            ui::showMessage(anchor, failurePrefix + *failure, ui::Tone::Failure);
        else
            ui::showMessage(anchor, success, ui::Tone::Success);
    }
    co_return !failure;
}

} // namespace larkmend::inventory
