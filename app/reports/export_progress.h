#pragma once

#include <QtGlobal>

#include <atomic>
#include <exception>

namespace larkmend::reports {

// Raised inside an export once the user has cancelled it: the export ends without writing anything.
class ExportCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "export cancelled"; }
};

// How far a running export has come, shared by the worker that writes it and the dialog that shows it; the
// dialog's "Cancel" asks the worker to stop.
class ExportProgress {
public:
    explicit ExportProgress(qsizetype rows)
        : m_rows(rows)
    {
    }

    qsizetype rows() const { return m_rows; }
    qsizetype rowsDone() const { return m_done.load(std::memory_order_relaxed); }

    // One more row written; raises ExportCancelled once the export has been cancelled.
    void rowDone()
    {
        throwIfCancelled();
        m_done.fetch_add(1, std::memory_order_relaxed);
    }

    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }
    void throwIfCancelled() const
    {
        if (isCancelled())
            throw ExportCancelled();
    }

private:
    const qsizetype m_rows;
    std::atomic<qsizetype> m_done{0};
    std::atomic<bool> m_cancelled{false};
};

} // namespace larkmend::reports
