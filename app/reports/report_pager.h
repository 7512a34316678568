#pragma once

#include "ui/pager.h"

#include <QList>

namespace larkmend::reports {

// The numbers of a report's page buttons: up to five pages in a row, 1-5 near the start, centred on the current
// page in the middle and the last five near the end.
QList<int> reportPageNumbers(int page, int pageCount);

// The pager of a report's table: 20 rows a page of rows the report holds whole, so changing the page only
// redraws (pageChanged) and a load starts again from the first page.
class ReportPager : public ui::Pager {
    Q_OBJECT
public:
    static constexpr int kRowsPerPage = 20;

    explicit ReportPager(QWidget* parent = nullptr);

    // The rows of a new load: shows the first page of them.
    void setRowCount(int rows);
    // The rows of a reload of the same report: stays on the page shown, the last one when fewer pages are left.
    void keepRowCount(int rows);

    // The rows of the page shown: from firstRow up to, not including, endRow.
    int firstRow() const;
    int endRow() const;
    template<typename Row>
    QList<Row> rowsShown(const QList<Row>& rows) const
    {
        return rows.mid(firstRow(), endRow() - firstRow());
    }

signals:
    void pageChanged();

private:
    void showPage(int page);

    int m_rowCount = 0;
};

} // namespace larkmend::reports
