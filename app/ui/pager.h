#pragma once

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace larkmend::ui {

// The numbers of the page buttons for the current page of so many pages, at most five, left to right.
using PageNumbers = QList<int> (*)(int page, int pageCount);

// The bar under a paged list: "Showing first-last of total entries", a previous-page button, up to five page
// buttons (numbered by `numbers`; "…" stands between two buttons whose pages are not next to each other) and a
// next-page button. Pages count from 1. The pager only asks for a page (pageRequested); the screen loads it and
// then calls setPage. Hidden while the list is empty.
class Pager : public QWidget {
    Q_OBJECT
public:
    // The lists' pager: all pages up to five; else the first, the last and the three around the current page, so
    // that either end of a long list is one press away.
    explicit Pager(int pageSize, QWidget* parent = nullptr);
    Pager(int pageSize, PageNumbers numbers, QWidget* parent = nullptr);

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
    const PageNumbers m_numbers;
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
