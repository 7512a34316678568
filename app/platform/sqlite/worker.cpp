#include "platform/sqlite/worker.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QObject>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace larkmend::sqlite {

namespace {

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

    void post(std::function<void()> job)
    {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_one();
    }

private:
    void run()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
                if (m_jobs.empty())
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            job();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
};

class ResumeEvent : public QEvent {
public:
    explicit ResumeEvent(std::coroutine_handle<> handle)
        : QEvent(QEvent::User)
        , handle(handle)
    {
    }
    std::coroutine_handle<> handle;
};

// One per awaiting thread; receives the resume events. The registry lets the worker post to it only while it
// is alive.
class ResumeTarget : public QObject {
public:
    ResumeTarget();
    ~ResumeTarget() override;

    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        static_cast<ResumeEvent*>(event)->handle.resume();
        return true;
    }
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
    std::lock_guard lock(registryMutex());
    registry().remove(thread());
}

void ensureResumeTarget()
{
    thread_local std::unique_ptr<ResumeTarget> target;
    if (!target)
        target = std::make_unique<ResumeTarget>();
}

JobQueue& jobQueue()
{
    static JobQueue queue;
    return queue;
}

} // namespace

void Worker::post(std::function<void()> job)
{
    JobQueue& queue = jobQueue();
    ensureResumeTarget();
    queue.post(std::move(job));
}

void Worker::postBehind(std::function<void()> job)
{
    // The worker resumes nobody: it needs no resume target of its own.
    jobQueue().post(std::move(job));
}

void resumeOn(QThread* thread, std::coroutine_handle<> handle)
{
    std::lock_guard lock(registryMutex());
    if (ResumeTarget* target = registry().value(thread))
        QCoreApplication::postEvent(target, new ResumeEvent(handle));
}

} // namespace larkmend::sqlite
