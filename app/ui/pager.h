#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace larkmend::ui {

// The bar under a paged list: "Showing first-last of total entries", a previous-page button, up to five page
// buttons (the first page, three around the current one, the last page) and a next-page button. Pages count from 1. The
// pager only asks for a page (pageRequested); the screen loads it and then calls setPage. Hidden while the list is
// empty.
class Pager : public QWidget {
    Q_OBJECT
public:
    explicit Pager(int pageSize, QWidget* parent = nullptr);

    // The page shown, the number of entries in the whole list and the number of rows shown on this page.
    void setPage(int page, int totalCount, int rowsShown);

    int pageSize() const { return m_pageSize; }
    int page() const { return m_page; }
    int pageCount() const;

signals:
    void pageRequested(int page);

private:
    void showPageButtons();

    const int m_pageSize;
    int m_page = 1;
    int m_totalCount = 0;
    QLabel* m_summary;
    QToolButton* m_previous;
    QToolButton* m_next;
    // Reused rather than rebuilt, so that a screen may call setPage while a button's click is being handled.
    QList<QPushButton*> m_pageButtons;
    QLabel* m_gapAfterFirst;
    QLabel* m_gapBeforeLast;
    QList<int> m_window;
};

} // namespace larkmend::ui
