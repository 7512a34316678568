#pragma once

#include "platform/sqlite/row.h"

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct sqlite3_stmt;

namespace larkmend::sqlite {

// Visits the rows of a long result on a thread of its own while the worker goes on stepping the statement, so
// turning rows into records no longer adds to the time the worker spends reading them. The worker only copies
// each row's values as they stand (numbers, and the bytes of texts); the values are built and visited on the
// other thread, one row at a time, in the order the rows came. At most a few batches wait at once: the worker
// pauses when the visits fall behind, so a long result never sits in memory whole.
class RowHandOff {
public:
    RowHandOff(std::shared_ptr<const Row::Columns> columns, const std::function<void(const Row&)>& visit);
    // Without finish(): the rows still waiting are dropped and the thread is joined (the read failed).
    ~RowHandOff();
    RowHandOff(const RowHandOff&) = delete;
    RowHandOff& operator=(const RowHandOff&) = delete;

    // Copies the statement's current row; false once a visit has thrown, when the worker should stop stepping.
    bool hand(sqlite3_stmt* statement);
    // Waits until every row handed over has been visited, then rethrows what a visit threw.
    void finish();

private:
    // One value as SQLite gave it; a text or a blob lies in its batch's bytes.
    struct Cell {
        int type;
        union {
            qint64 integer;
            double real;
            qsizetype offset;
        };
        int size = 0;
    };
    struct Batch {
        std::vector<Cell> cells; // row after row
        QByteArray bytes;
        qsizetype rows = 0;
    };

    // Queues the batch being filled; false once the visits have stopped.
    bool send(bool last);
    void visitAll();
    void visitBatch(const Batch& batch, Row& row) const;

    const std::shared_ptr<const Row::Columns> m_columns;
    const int m_columnCount;
    const std::function<void(const Row&)>& m_visit;
    Batch m_filling;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Batch> m_waiting;
    bool m_ended = false;   // no more batches come
    bool m_dropped = false; // the visits stop: a visit threw or the read failed
    std::exception_ptr m_failure;

    std::thread m_thread;
};

} // namespace larkmend::sqlite
