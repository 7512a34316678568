#include "platform/sqlite/worker.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QObject>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace larkmend::sqlite {

namespace {

// A screen's call is settled once its coroutine, resumed, has gone back to its event loop: by then the call that
// continues its work (a page after its count) is queued. A job in the background starts only while every screen's
// call is settled, or once none has run for this long: a resumed coroutine that does not go back to its loop (one that
// waits in a loop of its own, as tests do) holds the background no longer.
constexpr std::chrono::milliseconds kLongestScreenHold(250);

class JobQueue {
public:
    JobQueue()
        : m_thread([this] { run(); })
    {
    }

    ~JobQueue()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    void post(std::function<void()> job, Lane lane)
    {
        bool sleeping = false;
        {
            std::lock_guard lock(m_mutex);
            if (lane == Lane::Screen) {
                m_screen.push_back(std::move(job));
                ++m_unsettledScreenCalls;
            } else {
                m_background.push_back(std::move(job));
            }
            sleeping = m_sleeping;
        }
        // A worker that is running jobs takes this one when it is done: only a sleeping worker needs waking.
        if (sleeping)
            m_wake.notify_one();
    }

    void settleScreenCall()
    {
        bool wake = false;
        {
            std::lock_guard lock(m_mutex);
            --m_unsettledScreenCalls;
            wake = m_sleeping && m_unsettledScreenCalls == 0 && !m_background.empty();
        }
        if (wake)
            m_wake.notify_one();
    }

private:
    using Clock = std::chrono::steady_clock;

    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            std::function<void()> job;
            const bool forScreen = !m_screen.empty();
            if (forScreen) {
                job = takeFirst(m_screen);
            } else if (!m_background.empty()) {
                const Clock::time_point heldUntil = m_lastScreenJob + kLongestScreenHold;
                if (!m_stopping && m_unsettledScreenCalls > 0 && Clock::now() < heldUntil) {
                    sleep(lock, heldUntil);
                    continue;
                }
                job = takeFirst(m_background);
            } else if (m_stopping) {
                return;
            } else {
                sleep(lock, std::nullopt);
                continue;
            }
            lock.unlock();
            job();
            job = nullptr; // what it holds goes before the lock is taken again
            lock.lock();
            if (forScreen)
                m_lastScreenJob = Clock::now();
        }
    }

    // Until a job is posted, or until `until` passes.
    void sleep(std::unique_lock<std::mutex>& lock, std::optional<Clock::time_point> until)
    {
        m_sleeping = true;
        if (until)
            m_wake.wait_until(lock, *until);
        else
            m_wake.wait(lock);
        m_sleeping = false;
    }

    static std::function<void()> takeFirst(std::deque<std::function<void()>>& jobs)
    {
        std::function<void()> job = std::move(jobs.front());
        jobs.pop_front();
        return job;
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_screen;
    std::deque<std::function<void()>> m_background;
    Clock::time_point m_lastScreenJob;
    int m_unsettledScreenCalls = 0; // posted and not yet settled
    bool m_sleeping = false;
    bool m_stopping = false;
    std::thread m_thread;
};

JobQueue& jobQueue()
{
    static JobQueue queue;
    return queue;
}

// One per awaiting thread; resumes the calls that completed for it. The registry lets the worker hand calls to it only
// while it is alive.
class ResumeTarget : public QObject {
public:
    ResumeTarget();
    ~ResumeTarget() override;

    // Worker thread: queues `handle`, and posts an event unless one is on its way.
    void hand(std::coroutine_handle<> handle, Lane lane)
    {
        bool post = false;
        {
            std::lock_guard lock(m_mutex);
            m_completed.push_back({handle, lane});
            post = !m_eventPosted;
            m_eventPosted = true;
        }
        if (post)
            QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    }

    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        {
            std::lock_guard lock(m_mutex);
            m_eventPosted = false;
        }
        // One at a time from the shared queue: a resumed coroutine that runs an event loop of its own (a test's
        // wait) gets the calls completing meanwhile, and those still queued here, from a further event.
        for (;;) {
            Completed completed;
            {
                std::lock_guard lock(m_mutex);
                if (m_completed.empty())
                    break;
                completed = m_completed.front();
                m_completed.pop_front();
            }
            completed.handle.resume();
            if (completed.lane == Lane::Screen)
                jobQueue().settleScreenCall();
        }
        return true;
    }

private:
    struct Completed {
        std::coroutine_handle<> handle;
        Lane lane = Lane::Screen;
    };

    std::mutex m_mutex;
    std::deque<Completed> m_completed;
    bool m_eventPosted = false;
};

std::mutex& registryMutex()
{
    static std::mutex mutex;
    return mutex;
}

QHash<QThread*, ResumeTarget*>& registry()
{
    static QHash<QThread*, ResumeTarget*> targets;
    return targets;
}

ResumeTarget::ResumeTarget()
{
    std::lock_guard lock(registryMutex());
    registry().insert(QThread::currentThread(), this);
}

ResumeTarget::~ResumeTarget()
{
    {
        std::lock_guard lock(registryMutex());
        registry().remove(thread());
    }
    // The calls never resumed hold the background no longer.
    for (const Completed& completed : m_completed) {
        if (completed.lane == Lane::Screen)
            jobQueue().settleScreenCall();
    }
}

void ensureResumeTarget()
{
    thread_local std::unique_ptr<ResumeTarget> target;
    if (!target)
        target = std::make_unique<ResumeTarget>();
}

} // namespace

void Worker::post(std::function<void()> job, Lane lane)
{
    JobQueue& queue = jobQueue();
    ensureResumeTarget();
    queue.post(std::move(job), lane);
}

void Worker::postBehind(std::function<void()> job)
{
    // The worker resumes nobody: it needs no resume target of its own.
    jobQueue().post(std::move(job), Lane::Background);
}

void resumeOn(QThread* thread, std::coroutine_handle<> handle, Lane lane)
{
    {
        std::lock_guard lock(registryMutex());
        if (ResumeTarget* target = registry().value(thread)) {
            target->hand(handle, lane);
            return;
        }
    }
    // Nobody is left to resume it.
    if (lane == Lane::Screen)
        jobQueue().settleScreenCall();
}

} // namespace larkmend::sqlite
