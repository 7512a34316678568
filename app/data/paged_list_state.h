#pragma once

#include "data/record_id.h"
#include "data/repository_queries.h"
#include "platform/app_error.h"
#include "platform/console.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QScopeGuard>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

namespace larkmend::data {

// Tells a load whether a newer load of the same list has started since: its result is then dropped, so a
// slow answer never overwrites a newer one (quick typing in a search box, a company switch mid-reload).
class LoadGeneration {
public:
    quint64 begin() { return ++m_latest; }
    bool isCurrent(quint64 ticket) const { return ticket == m_latest; }

private:
    quint64 m_latest = 0;
};

// Counts the loads and writes under way, so a holder reads as loading until the last of them has ended.
class LoadingCount {
public:
    void begin() { ++m_running; }
    void end() { m_running = qMax(0, m_running - 1); }
    bool isLoading() const { return m_running > 0; }

private:
    int m_running = 0;
};

// The company a holder follows through the session: moveTo answers whether a load for a new company is due (not
// for the company already followed, nor for none, -1).
class FollowedCompany {
public:
    bool moveTo(qint64 companyId)
    {
        if (companyId == m_companyId)
            return false;
        m_companyId = companyId;
        return companyId != -1;
    }
    // Whether a change told for `companyId` concerns the holder: the session's company, or a company the holder
    // is writing to itself (a holder used without a session reads back what it writes).
    bool follows(qint64 companyId) const
    {
        return companyId != -1 && (companyId == m_companyId || m_writtenCompanies.contains(companyId));
    }
    // Awaits `writing`, a write of `holder`'s own to `companyId`, the holder following that company meanwhile.
    template<typename Result>
    QCoro::Task<Result> own(QPointer<QObject> holder, qint64 companyId, QCoro::Task<Result> writing)
    {
        m_writtenCompanies.append(companyId);
        const auto written = qScopeGuard([this, holder, companyId] {
            if (holder)
                m_writtenCompanies.removeOne(companyId);
        });
        if constexpr (std::is_void_v<Result>)
            co_await writing;
        else
            co_return co_await writing;
    }

private:
    qint64 m_companyId = -1;
    QList<qint64> m_writtenCompanies;
};

// One page of a searchable list as the screens read it: the rows of the current page (at most kPageSize), how
// many rows of the company match the search, the zero-based page index and the search text (empty: no search).
template<typename Record>
struct PagedList {
    static constexpr int pageSize = kPageSize;

    QList<Record> pageRows;
    int totalCount = 0;
    int currentPage = 0;
    QString searchQuery;

    int offset() const { return currentPage * pageSize; }
    int pageCount() const { return (totalCount + pageSize - 1) / pageSize; }
    bool isValidPage(int page) const { return page >= 0 && page < pageCount(); }
};

// What one page load read. The count is read first and the rows second; a failure stops the reading, so
// whatever it left unread is none and keeps its previous value in the list.
template<typename Record>
struct PageRead {
    std::optional<int> totalCount;
    std::optional<QList<Record>> pageRows;
    std::optional<QString> failure; // the error's printed text
};

// Reads one page of a repository's list: count(repository, companyId, search), then rows(repository, companyId,
// offset, search). The repository lives in this coroutine, so the read depends on no holder.
// Without `counted` only the rows are read.
template<typename Record, typename Repository, typename Count, typename Rows>
QCoro::Task<PageRead<Record>> readPage(CompanyId companyId, int offset, QString search, Count count, Rows rows,
                                       bool counted = true)
{
    const Repository repository;
    PageRead<Record> read;
    try {
        if (counted) {
            auto counting = std::invoke(count, repository, companyId, search);
            const qint64 total = co_await counting;
            read.totalCount = static_cast<int>(total);
        }
        auto listing = std::invoke(rows, repository, companyId, offset, search);
        QList<Record> records = co_await listing;
        read.pageRows = std::move(records);
    } catch (...) {
        read.failure = platform::describeError(std::current_exception());
    }
    co_return read;
}

// The part of a paged list that needs no record type: its notification and its loading count.
class PagedListBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool isLoading() const { return m_loading.isLoading(); }

signals:
    // Whenever the loading flag or the page changes.
    void changed();

protected:
    LoadingCount m_loading;
    LoadGeneration m_generation;
};

// One paged, searchable list of a company, as every list screen of the application shows it: the page, the
// total, the search text, go to a page, and the loading flag.
//
// - A search reloads from the first page; navigation moves only to a page that exists.
// - A load that a newer load of the same list has overtaken is dropped, so the newest request decides.
// - The refresh after a delete moves back to the last page that still has rows.
// - Failure: a failed load keeps the previous page and total (whatever it had not yet read), writes one console
//   line, the list's failure text followed by the error ("Error fetching clients: ..."), and keeps the error's
//   text as lastFailure until the next load starts. Loads never throw.
template<typename Record>
class PagedListState : public PagedListBase {
public:
    using RecordType = Record;
    using Reader = std::function<QCoro::Task<PageRead<Record>>(CompanyId, int offset, QString search)>;

    PagedListState(Reader reader, QString failureLine, QObject* parent = nullptr)
        : PagedListBase(parent)
        , m_reader(std::move(reader))
        , m_failureLine(std::move(failureLine))
    {
    }

    // A list read from the repository's count and page operations (member pointers or callables taking the
    // repository first).
    template<typename Repository, typename Count, typename Rows>
    static PagedListState* over(Count count, Rows rows, QString failureLine, QObject* parent)
    {
        auto* list = new PagedListState(
            [count, rows](CompanyId companyId, int offset, QString search) {
                return readPage<Record, Repository>(companyId, offset, std::move(search), count, rows);
            },
            std::move(failureLine), parent);
        list->m_rowsReader = [count, rows](CompanyId companyId, int offset, QString search) {
            return readPage<Record, Repository>(companyId, offset, std::move(search), count, rows, false);
        };
        return list;
    }

    const PagedList<Record>& list() const { return m_list; }
    // The error's text of the newest load when it failed.
    const std::optional<QString>& lastFailure() const { return m_lastFailure; }

    // Loads the page the list stands on (the first one with resetPage) under its search text.
    QCoro::Task<void> fetch(CompanyId companyId, bool resetPage = false)
    {
        if (resetPage)
            m_list.currentPage = 0;
        return load(companyId, false);
    }

    // After a delete: the same page, or the last one that still has rows when the delete emptied it.
    QCoro::Task<void> fetchAfterDelete(CompanyId companyId) { return load(companyId, true); }

    // After a write that the writer knows `added` rows of the list without a search came from (a negative number:
    // went), when it knows: the page again (as fetchAfterDelete with `deleted`). The total moves by `added`
    // rather than being counted again (a count walks the company's whole list) when it is the count of this
    // company's list without a search and no other load is under way, whose count might miss the write.
    QCoro::Task<void> fetchAfterWrite(CompanyId companyId, std::optional<int> added, bool deleted)
    {
        if (!added || !m_rowsReader || !m_list.searchQuery.isEmpty() || isLoading() ||
            m_countedCompany != companyId.value())
            return load(companyId, deleted);
        m_list.totalCount += *added;
        return load(companyId, deleted, false);
    }

    // Back to the first page without a search, loading nothing (the list of another company starts there).
    void reset()
    {
        m_list.searchQuery.clear();
        m_list.currentPage = 0;
        m_countedCompany.reset();
    }

    QCoro::Task<void> search(CompanyId companyId, QString text)
    {
        m_list.searchQuery = std::move(text);
        return fetch(companyId, true);
    }

    QCoro::Task<void> goToPage(CompanyId companyId, int page)
    {
        if (!m_list.isValidPage(page))
            return nothing();
        m_list.currentPage = page;
        return load(companyId, false);
    }

private:
    static QCoro::Task<void> nothing() { co_return; }

    // Without `counted` the rows only, the total kept.
    QCoro::Task<void> load(CompanyId companyId, bool clampToLastPage, bool counted = true)
    {
        QPointer<PagedListBase> self(this);
        const quint64 ticket = m_generation.begin();
        const bool searched = !m_list.searchQuery.isEmpty();
        m_lastFailure.reset();
        m_loading.begin();
        emit changed();

        auto reading = (counted ? m_reader : m_rowsReader)(companyId, m_list.offset(), m_list.searchQuery);
        PageRead<Record> read = co_await reading;
        if (self && clampToLastPage && !read.failure && read.pageRows->isEmpty() &&
            read.totalCount.value_or(m_list.totalCount) > 0 && m_generation.isCurrent(ticket)) {
            PagedList<Record> total;
            total.totalCount = read.totalCount.value_or(m_list.totalCount);
            m_list.currentPage = qMin(m_list.currentPage, total.pageCount() - 1);
            auto rereading = (counted ? m_reader : m_rowsReader)(companyId, m_list.offset(), m_list.searchQuery);
            read = co_await rereading;
        }
        if (!self)
            co_return;
        if (m_generation.isCurrent(ticket)) {
            if (read.totalCount) {
                m_list.totalCount = *read.totalCount;
                m_countedCompany = searched ? std::nullopt : std::optional<qint64>(companyId.value());
            } else if (counted) {
                m_countedCompany.reset();
            }
            if (read.pageRows)
                m_list.pageRows = std::move(*read.pageRows);
            if (read.failure)
                platform::consoleLine(m_failureLine + *read.failure);
            m_lastFailure = read.failure;
        }
        m_loading.end();
        emit changed();
    }

    Reader m_reader;
    // The rows of a page without their count; none for a list read by other means.
    Reader m_rowsReader;
    QString m_failureLine;
    PagedList<Record> m_list;
    std::optional<QString> m_lastFailure;
    // The company whose list without a search the total counts, none when it counts nothing of the kind.
    std::optional<qint64> m_countedCompany;
};

} // namespace larkmend::data
