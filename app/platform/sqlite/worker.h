#pragma once

#include <QThread>

#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace larkmend::sqlite {

// The layer's one worker thread: jobs run there one at a time, in the order they were posted.
class Worker {
public:
    static void post(std::function<void()> job);
    // From a job on the worker: queues `job` behind the jobs waiting now.
    static void postBehind(std::function<void()> job);
};

// Resumes `handle` on `thread`'s event loop (the thread that awaited).
void resumeOn(QThread* thread, std::coroutine_handle<> handle);

// Awaitable: runs `job` on the worker and resumes the awaiting coroutine on its own thread with the result,
// or rethrows there what the job threw.
template<typename T>
class WorkerCall {
public:
    explicit WorkerCall(std::function<T()> job)
        : m_job(std::move(job))
    {
    }

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> handle)
    {
        Worker::post([this, handle, thread = QThread::currentThread()] {
            try {
                if constexpr (std::is_void_v<T>)
                    m_job();
                else
                    m_result.emplace(m_job());
            } catch (...) {
                m_error = std::current_exception();
            }
            resumeOn(thread, handle); // `this` belongs to the awaiting coroutine from here on
        });
    }

    T await_resume()
    {
        if (m_error)
            std::rethrow_exception(m_error);
        if constexpr (!std::is_void_v<T>)
            return std::move(*m_result);
    }

private:
    using Stored = std::conditional_t<std::is_void_v<T>, char, T>;

    std::function<T()> m_job;
    std::optional<Stored> m_result;
    std::exception_ptr m_error;
};

} // namespace larkmend::sqlite
