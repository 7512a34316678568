#pragma once

#include <QThread>

#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace larkmend::sqlite {

// Which queue of the worker a job waits in. The worker takes the screen's jobs first: a job in the background waits
// while a screen's job is queued, and while a screen's call that completed has not yet been resumed on its thread (so
// a screen that reads in several calls, a count then its page, is not held up between them by a long read nobody
// waits for).
enum class Lane {
    Screen,     // what a user waits for: pages, a form's fields, writes
    Background, // whole lists and index builds that no screen shows first
};

// The layer's one worker thread: jobs run there one at a time, each lane's in the order they were posted.
class Worker {
public:
    // A job of the screen's lane ends by handing its caller to resumeOn with that lane.
    static void post(std::function<void()> job, Lane lane = Lane::Screen);
    // From a job on the worker: queues `job` in the background lane behind the jobs waiting now.
    static void postBehind(std::function<void()> job);
};

// Resumes `handle` on `thread`'s event loop (the thread that awaited) for a call of `lane`. The calls that complete
// while that thread is busy are resumed together, in the order they completed, from one posted event.
void resumeOn(QThread* thread, std::coroutine_handle<> handle, Lane lane);

// Awaitable: runs `job` on the worker and resumes the awaiting coroutine on its own thread with the result,
// or rethrows there what the job threw.
template<typename T>
class WorkerCall {
public:
    explicit WorkerCall(std::function<T()> job, Lane lane = Lane::Screen)
        : m_job(std::move(job))
        , m_lane(lane)
    {
    }

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> handle)
    {
        Worker::post(
            [this, handle, thread = QThread::currentThread(), lane = m_lane] {
                try {
                    if constexpr (std::is_void_v<T>)
                        m_job();
                    else
                        m_result.emplace(m_job());
                } catch (...) {
                    m_error = std::current_exception();
                }
                resumeOn(thread, handle, lane); // `this` belongs to the awaiting coroutine from here on
            },
            m_lane);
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
    Lane m_lane;
    std::optional<Stored> m_result;
    std::exception_ptr m_error;
};

} // namespace larkmend::sqlite
