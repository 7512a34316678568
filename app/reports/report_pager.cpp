/*
 * Works out which page buttons and which rows a report table shows. Both row count setters and a
 * pressed button go through showPage, which keeps the page in range.
 */
#include "reports/report_pager.h"

#include <algorithm>

namespace larkmend::reports {

QList<int> reportPageNumbers(int page, int pageCount)
{
    constexpr int kButtons = 5;
    QList<int> numbers;
    for (int i = 0; i < std::min(pageCount, kButtons); ++i) {
        // Of 10 pages, page 5 gives 3 to 7, while page 8 is no longer below 10 - 2 and gives the
        // last five, 6 to 10.
        if (pageCount > kButtons && page > 3)
            numbers.append(page < pageCount - 2 ? page + i - 2 : pageCount + i - 4);
        else
            numbers.append(i + 1);
    }
    return numbers;
}

ReportPager::ReportPager(QWidget* parent)
    : ui::Pager(kRowsPerPage, &reportPageNumbers, parent)
{
    connect(this, &ui::Pager::pageRequested, this, [this](int requested) {
        showPage(requested);
        emit pageChanged();
    });
}

void ReportPager::setRowCount(int rows)
{
    m_rowCount = rows;
    showPage(1);
}

void ReportPager::keepRowCount(int rows)
{
    m_rowCount = rows;
    showPage(page());
}

int ReportPager::firstRow() const
{
    return std::min((page() - 1) * kRowsPerPage, m_rowCount);
}

int ReportPager::endRow() const
{
    return std::min(page() * kRowsPerPage, m_rowCount);
}

void ReportPager::showPage(int shown)
{
    // Rounds up: 45 rows make (45 + 19) / 20 = 3 pages, the last with 5 rows. No rows still give
    // page 1.
    const int clamped = std::clamp(shown, 1, std::max(1, (m_rowCount + kRowsPerPage - 1) / kRowsPerPage));
    const int first = (clamped - 1) * kRowsPerPage;
    setPage(clamped, m_rowCount, std::min(clamped * kRowsPerPage, m_rowCount) - first);
}

} // namespace larkmend::reports
