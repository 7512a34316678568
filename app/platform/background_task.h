#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <utility>

namespace larkmend::platform {

// Runs work that would hold up the UI thread (parsing or writing a file) on a thread pool (the shared one unless
// given) and answers its result back on the caller's thread; what the work throws is thrown here.
template<typename Result, typename Work>
QCoro::Task<Result> runInBackground(Work work, QThreadPool* pool = nullptr)
{
    struct Outcome {
        std::optional<Result> value;
        std::exception_ptr error;
    };
    QFuture<Outcome> running =
        QtConcurrent::run(pool ? pool : QThreadPool::globalInstance(), [work = std::move(work)]() mutable {
            Outcome outcome;
            try {
                outcome.value.emplace(work());
            } catch (...) {
                outcome.error = std::current_exception();
            }
            return outcome;
        });
    Outcome outcome = co_await running;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return std::move(*outcome.value);
}

} // namespace larkmend::platform
