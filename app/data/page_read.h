#pragma once

#include "data/paged_list.h"
#include "platform/app_error.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace larkmend::data {

// What one page load of a paged list read. The count is read first and the rows second; a failure stops the
// reading, so whatever it left unread is none and keeps its previous value in the list.
template<typename Record>
struct PageRead {
    std::optional<int> totalCount;
    std::optional<QList<Record>> pageRows;
    std::optional<QString> failure; // the error's printed text

    void applyTo(PagedList<Record>& list) const
    {
        if (totalCount)
            list.totalCount = *totalCount;
        if (pageRows)
            list.pageRows = *pageRows;
    }
};

// Reads one page of a repository's list: count(repository, companyId, search), then rows(repository, companyId,
// offset, search). The repository lives in this coroutine, so the read never depends on the holder that asked.
template<typename Record, typename Repository, typename Count, typename Rows>
QCoro::Task<PageRead<Record>> readPage(qint64 companyId, int offset, QString search, Count count, Rows rows)
{
    const Repository repository;
    PageRead<Record> read;
    try {
        auto counting = std::invoke(count, repository, companyId, search);
        const qint64 total = co_await counting;
        read.totalCount = static_cast<int>(total);
        auto listing = std::invoke(rows, repository, companyId, offset, search);
        QList<Record> records = co_await listing;
        read.pageRows = std::move(records);
    } catch (...) {
        read.failure = platform::describeError(std::current_exception());
    }
    co_return read;
}

} // namespace larkmend::data
