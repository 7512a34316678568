#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <utility>

namespace larkmend::platform {

// Runs work that would hold up the UI thread (parsing or writing a file) on the shared thread pool and answers
// its result back on the caller's thread; what the work throws is thrown here.
template<typename Result, typename Work>
QCoro::Task<Result> runInBackground(Work work)
{
    struct Outcome {
        std::optional<Result> value;
        std::exception_ptr error;
    };
    QFuture<Outcome> running = QtConcurrent::run([work = std::move(work)] {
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
