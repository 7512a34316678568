#pragma once

#include "data/paged_list_state.h"
#include "data/record_id.h"

#include <QList>
#include <QObject>
#include <QString>

#include <algorithm>
#include <functional>
#include <utility>

namespace larkmend::data {

// A searchable list of ten rows a page over what a holder keeps in memory, in the shape of PagedListState, so a
// list screen binds to it the same way: the search and the pages move over the rows `find` makes of the held
// data for the search text, and read nothing of their own. The company the operations take is the one the
// holder keeps. A list that shrinks under its page (a delete, a narrower search) stands on its last page that
// has rows. It reads as loading while the holder does.
template<typename Record>
class HeldPagedList : public PagedListBase {
public:
    using RecordType = Record;
    using Find = std::function<QList<Record>(const QString& search)>;

    HeldPagedList(Find find, std::function<bool()> holderLoading, QObject* parent = nullptr)
        : PagedListBase(parent)
        , m_find(std::move(find))
        , m_holderLoading(std::move(holderLoading))
    {
    }

    const PagedList<Record>& list() const { return m_list; }
    // Every row the search finds, of every page.
    const QList<Record>& found() const { return m_found; }
    bool isLoading() const { return m_holderLoading(); }

    // The rows found again (the first page with resetPage).
    void fetch(CompanyId, bool resetPage = false)
    {
        if (resetPage)
            m_list.currentPage = 0;
        findAgain();
    }

    void search(CompanyId company, QString text)
    {
        m_list.searchQuery = std::move(text);
        fetch(company, true);
    }

    void goToPage(CompanyId, int page)
    {
        if (!m_list.isValidPage(page))
            return;
        m_list.currentPage = page;
        showPage();
    }

    // The rows found again after the held data changed, on the same page or the last one that has rows.
    void findAgain()
    {
        m_found = m_find(m_list.searchQuery);
        m_list.totalCount = int(m_found.size());
        showPage();
    }

private:
    void showPage()
    {
        if (m_list.pageCount() > 0 && m_list.currentPage >= m_list.pageCount())
            m_list.currentPage = m_list.pageCount() - 1;
        const int first = m_list.offset();
        m_list.pageRows = m_found.mid(first, std::min(m_list.pageSize, std::max(0, m_list.totalCount - first)));
        emit changed();
    }

    Find m_find;
    std::function<bool()> m_holderLoading;
    QList<Record> m_found;
    PagedList<Record> m_list;
};

} // namespace larkmend::data
