#pragma once

#include <QList>
#include <QString>

#include <QtGlobal>

namespace larkmend::data {

// One paged, searchable list of a state holder: the rows of the current page (at most 10), how many rows of
// the company match the search, the zero-based page index and the search text (empty: no search).
template<typename Record>
struct PagedList {
    static constexpr int pageSize = 10;

    QList<Record> pageRows;
    int totalCount = 0;
    int currentPage = 0;
    QString searchQuery;

    int offset() const { return currentPage * pageSize; }
    int pageCount() const { return (totalCount + pageSize - 1) / pageSize; }
    bool hasNextPage() const { return currentPage + 1 < pageCount(); }
    bool hasPreviousPage() const { return currentPage > 0; }
    bool isValidPage(int page) const { return page >= 0 && page < pageCount(); }
};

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

} // namespace larkmend::data
