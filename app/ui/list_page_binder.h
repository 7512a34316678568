#pragma once

#include "ui/record_list_view.h"
#include "ui/record_table_model.h"
#include "ui/search_field.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace larkmend::ui {

// Binds one paged list of a holder to the list screen that shows it: the table model over the list's page, the
// list view (table, cards, empty state, pager) and the search field, so every list screen starts, searches,
// pages and goes the same way.
//  - Start (the first time the screen is shown): the search field shows the search the holder kept, and the page
//    the list stands on loads from the first page under it, for the session's company.
//  - Search: the field's text, trimmed, searches from the first page. The pager loads the page asked for.
//  - The view shows the progress circle while the list loads with no rows to show, and the pager counts the
//    list's entries while a company is held.
//  - Going: the view goes first (its cards and cells read the rows and the screen's members), then the model.
// The screen declares the binder as its last member, so it goes before anything the columns read.
template<typename List, typename Company>
class ListPageBinder {
public:
    using Record = typename List::RecordType;
    using CompanyOf = std::function<std::optional<Company>()>;

    ListPageBinder(List& list, CompanyOf company, SearchField* search, QList<RecordColumn<Record>> columns,
                   int breakWidth, QWidget* screen)
        : m_list(list)
        , m_company(std::move(company))
        , m_search(search)
        , m_model(std::make_unique<RecordTableModel<Record>>(
              &list, &List::changed, [&list]() -> const QList<Record>& { return list.list().pageRows; },
              std::move(columns)))
        , m_view(new RecordListView(m_model.get(), std::remove_cvref_t<decltype(list.list())>::pageSize, breakWidth,
                                    screen))
    {
        QObject::connect(m_search, &SearchField::searchChanged, m_view, [this](const QString& text) {
            if (const std::optional<Company> held = m_company())
                m_list.search(*held, text.trimmed());
        });
        QObject::connect(m_view, &RecordListView::pageRequested, m_view, [this](int page) {
            if (const std::optional<Company> held = m_company())
                m_list.goToPage(*held, page);
        });
        QObject::connect(&m_list, &List::changed, m_view, [this] { refresh(); });
        refresh();
    }

    ~ListPageBinder() { delete m_view; }

    ListPageBinder(const ListPageBinder&) = delete;
    ListPageBinder& operator=(const ListPageBinder&) = delete;

    RecordTableModel<Record>* model() const { return m_model.get(); }
    RecordListView* view() const { return m_view; }

    // For the screen's showEvent: the first call starts the list and answers the company it started for (the
    // screen loads what else it shows for it); later calls, and a call without a company, do nothing.
    std::optional<Company> start()
    {
        if (m_started)
            return std::nullopt;
        m_started = true;
        m_search->setText(m_list.list().searchQuery);
        const std::optional<Company> held = m_company();
        if (held)
            m_list.fetch(*held, true);
        return held;
    }

    // Shows the list's loading flag and page as they are now.
    void refresh()
    {
        const auto& page = m_list.list();
        m_view->setLoading(m_list.isLoading() && page.pageRows.isEmpty());
        m_view->setPage(page.currentPage, m_company() ? page.totalCount : 0);
    }

private:
    List& m_list;
    CompanyOf m_company;
    SearchField* m_search;
    bool m_started = false;
    std::unique_ptr<RecordTableModel<Record>> m_model;
    RecordListView* m_view;
};

} // namespace larkmend::ui
