/*
 * Blocks a test until a coroutine has finished, through QCoro::waitFor. A wrapper coroutine turns
 * the task's result or exception into a plain value, which is unpacked again once waitFor returns.
 */
#pragma once

#include <QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>

namespace larkmend::test {

// Waits for a task in a test and rethrows what it threw (QCoro::waitFor would swallow it).
template<typename T>
T await(QCoro::Task<T> task)
{
    struct Outcome {
        // A void task has no result to hold, so a bool fills the place; the optional spares T a
        // default constructor.
        std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
        std::exception_ptr error;
    };
    auto capture = [](QCoro::Task<T> inner) -> QCoro::Task<Outcome> {
        Outcome outcome;
        try {
            if constexpr (std::is_void_v<T>)
                co_await std::move(inner);
            else
                outcome.value = co_await std::move(inner);
        } catch (...) {
            outcome.error = std::current_exception();
        }
        co_return outcome;
    };
    Outcome outcome = QCoro::waitFor(capture(std::move(task)));
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome.value);
}

} // namespace larkmend::test
