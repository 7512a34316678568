#include "ui/show_dialog.h"

#include <QDialog>
#include <QPointer>

#include <coroutine>
#include <utility>

namespace larkmend::ui {

namespace {

// Awaits a dialog's end: its finished() signal, or its destruction without one. Waiting on finished() alone
// would never resume the caller when the dialog is destroyed with its parent. The wake-up is queued to an
// object of the awaiter's own, so that it arrives even when the dialog is deleted right after finishing.
class DialogEnd {
public:
    explicit DialogEnd(QDialog* dialog)
        : m_dialog(dialog)
    {
        if (!dialog)
            return;
        QObject::connect(
            dialog, &QDialog::finished, &m_receiver, [this](int result) { resume(result); }, Qt::QueuedConnection);
        QObject::connect(
            dialog, &QObject::destroyed, &m_receiver, [this] { resume(QDialog::Rejected); }, Qt::QueuedConnection);
    }
    DialogEnd(const DialogEnd&) = delete;
    DialogEnd& operator=(const DialogEnd&) = delete;

    // An awaiter of its own: g++ 12 copies an awaited lvalue that is its own awaiter.
    auto operator co_await() noexcept
    {
        struct Awaiter {
            DialogEnd& end;
            bool await_ready() const noexcept { return end.m_dialog.isNull(); }
            void await_suspend(std::coroutine_handle<> caller) const noexcept { end.m_caller = caller; }
            // A dialog gone by the time the caller resumes has nothing left to read.
            int await_resume() const noexcept { return end.m_dialog ? end.m_result : int(QDialog::Rejected); }
        };
        return Awaiter{*this};
    }

private:
    void resume(int result)
    {
        if (!m_caller)
            return;
        m_result = result;
        std::exchange(m_caller, {}).resume();
    }

    QPointer<QDialog> m_dialog;
    QObject m_receiver;
    std::coroutine_handle<> m_caller;
    int m_result = QDialog::Rejected;
};

} // namespace

QCoro::Task<int> showDialog(QDialog* dialog)
{
    const QPointer<QDialog> shown(dialog);
    DialogEnd end(dialog);
    if (dialog)
        dialog->open();
    const int result = co_await end;
    if (shown)
        shown->deleteLater();
    co_return result;
}

} // namespace larkmend::ui
