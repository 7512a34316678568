/*
 * Passes rows from the thread stepping a statement to a second thread in batches. hand() copies
 * cells into the batch being filled, send() queues it, and visitAll() takes batches off the queue
 * and rebuilds each row for the visitor. One mutex guards the queue and its flags, and one
 * condition variable serves both waits: for room and for work. The owner calls finish() after the
 * last row; destruction without it abandons the queue.
 */
#include "platform/sqlite/row_hand_off.h"

#include <sqlite3.h>

#include <utility>

namespace larkmend::sqlite {

namespace {

// Rows per batch, and the batches that may wait before the worker pauses.
constexpr qsizetype kBatchRows = 512;
// Up to 16 x 512 = 8192 rows wait, besides the batches being filled and visited.
constexpr size_t kWaitingBatches = 16;

} // namespace

// The thread starts while members are initialised, so m_thread has to stay the last one declared.
// The visitor is held by reference and must outlive this object.
RowHandOff::RowHandOff(std::shared_ptr<const Row::Columns> columns, const std::function<void(const Row&)>& visit)
    : m_columns(std::move(columns))
    , m_columnCount(int(m_columns->names.size()))
    , m_visit(visit)
    , m_thread([this] { visitAll(); })
{
    m_filling.cells.reserve(size_t(kBatchRows * m_columnCount));
}

RowHandOff::~RowHandOff()
{
    if (!m_thread.joinable())
        return;
    {
        // The flag is read between batches, so a batch already being visited still runs to its end
        // before the join returns.
        const std::lock_guard lock(m_mutex);
        m_ended = true;
        m_dropped = true;
        m_waiting.clear();
    }
    m_changed.notify_all();
    m_thread.join();
}

bool RowHandOff::hand(sqlite3_stmt* statement)
{
    // Each column is taken once as a value and read from there: a statement's column calls check their
    // arguments and the connection on every call, and the worker is the only thread on this connection.
    for (int i = 0; i < m_columnCount; ++i) {
        sqlite3_value* value = sqlite3_column_value(statement, i);
        Cell& cell = m_filling.cells.emplace_back();
        cell.type = sqlite3_value_type(value);
        switch (cell.type) {
        case SQLITE_INTEGER:
            cell.integer = sqlite3_value_int64(value);
            break;
        case SQLITE_FLOAT:
            cell.real = sqlite3_value_double(value);
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const void* data = cell.type == SQLITE_TEXT ? sqlite3_value_text(value) : sqlite3_value_blob(value);
            // The offset is taken before the append: "ab" then "cde" in an empty batch get offsets
            // 0 and 2.
            cell.offset = m_filling.bytes.size();
            cell.size = sqlite3_value_bytes(value);
            m_filling.bytes.append(static_cast<const char*>(data), cell.size);
            break;
        }
        default:
            break;
        }
    }
    if (++m_filling.rows < kBatchRows)
        return true;
    // Only a full batch learns that a visit threw; until then rows are still copied.
    return send(false);
}

void RowHandOff::finish()
{
    send(true);
    m_thread.join();
    if (m_failure)
        std::rethrow_exception(m_failure);
}

bool RowHandOff::send(bool last)
{
    Batch batch = std::exchange(m_filling, Batch{});
    if (!last)
        m_filling.cells.reserve(size_t(kBatchRows * m_columnCount));
    bool dropped = false;
    {
        std::unique_lock lock(m_mutex);
        // Without m_dropped in the condition, a full queue whose visitor has stopped would block
        // the worker forever.
        m_changed.wait(lock, [this] { return m_dropped || m_waiting.size() < kWaitingBatches; });
        // The last batch is empty when the rows handed over fill whole batches, as 1024 do.
        if (!m_dropped && batch.rows > 0)
            m_waiting.push_back(std::move(batch));
        m_ended = last;
        dropped = m_dropped;
    }
    m_changed.notify_all();
    return !dropped;
}

void RowHandOff::visitAll()
{
    Row row(m_columns, QVariantList(m_columnCount));
    for (;;) {
        Batch batch;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_dropped || m_ended || !m_waiting.empty(); });
            // An ended queue is still drained: the thread leaves only when nothing waits or the
            // rest is dropped.
            if (m_dropped || m_waiting.empty())
                return;
            batch = std::move(m_waiting.front());
            m_waiting.pop_front();
        }
        m_changed.notify_all();
        try {
            visitBatch(batch, row);
        } catch (...) {
            // An exception leaving the thread's function would terminate the program, so it is
            // kept for finish(), which reads it after the join.
            const std::lock_guard lock(m_mutex);
            m_failure = std::current_exception();
            m_dropped = true;
            m_waiting.clear();
            m_changed.notify_all();
            return;
        }
    }
}

void RowHandOff::visitBatch(const Batch& batch, Row& row) const
{
    const Cell* cell = batch.cells.data();
    for (qsizetype r = 0; r < batch.rows; ++r) {
        for (int i = 0; i < m_columnCount; ++i, ++cell) {
            // setValue reuses the value's storage when the column keeps its kind from row to row.
            QVariant& value = row.m_values[i];
            switch (cell->type) {
            case SQLITE_INTEGER:
                value.setValue(qlonglong(cell->integer));
                break;
            case SQLITE_FLOAT:
                value.setValue(cell->real);
                break;
            case SQLITE_TEXT:
                value.setValue(QString::fromUtf8(batch.bytes.constData() + cell->offset, cell->size));
                break;
            case SQLITE_BLOB:
                value.setValue(batch.bytes.mid(cell->offset, cell->size));
                break;
            default:
                // The row is reused, so a NULL must clear what the previous row left.
                value = QVariant();
            }
        }
        m_visit(row);
    }
}

} // namespace larkmend::sqlite
