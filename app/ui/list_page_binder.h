#pragma once

#include "ui/list_page.h"
#include "ui/record_list_view.h"
#include "ui/record_table_model.h"
#include "ui/search_field.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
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
//  - Start (once the screen is built, at the event loop's next turn): the search field shows the search the
//    holder kept, and the list loads from the first page under it, for the session's company; then the screen's
//    start hook loads what else it shows for that company.
//  - Search: the field's text, trimmed, searches from the first page (through the screen's search operation when
//    it has one). The pager loads the page asked for.
//  - The view shows the progress circle while the list loads with no rows to show, and the pager counts the
//    list's entries while a company is held. Whenever the list, or a holder the screen's rows read besides it,
//    changes, the view is brought up to date and the screen redraws what it shows besides the list.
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
            const std::optional<Company> held = m_company();
            if (!held)
                return;
            if (m_searchOperation)
                m_searchOperation(*held, text.trimmed());
            else
                m_list.search(*held, text.trimmed());
        });
        QObject::connect(m_view, &RecordListView::pageRequested, m_view, [this](int page) {
            if (const std::optional<Company> held = m_company())
                m_list.goToPage(*held, page);
        });
        QObject::connect(&m_list, &List::changed, m_view, [this] { refresh(); });
        refresh();
        QTimer::singleShot(0, m_view, [this] { start(); });
    }

    ~ListPageBinder() { delete m_view; }

    ListPageBinder(const ListPageBinder&) = delete;
    ListPageBinder& operator=(const ListPageBinder&) = delete;

    RecordTableModel<Record>* model() const { return m_model.get(); }
    RecordListView* view() const { return m_view; }

    // What the screen loads besides the list when it starts (the names its rows show).
    void setStartHook(std::function<void(Company)> hook) { m_startHook = std::move(hook); }
    // For a holder whose search reloads more than the list (the figures over what the search finds): the search
    // goes through its operation, which searches the list from the first page.
    void setSearchOperation(std::function<void(Company, QString)> search) { m_searchOperation = std::move(search); }

    // What the screen draws besides the list (its figures), whenever the view is brought up to date.
    void setRedraw(std::function<void()> redraw) { m_redraw = std::move(redraw); }
    // The holders the screen's rows or figures read besides the list (the clients they name): each change of
    // theirs brings the view up to date.
    template<typename... Holders>
    void redrawWhenChanged(Holders&... holders)
    {
        (QObject::connect(&holders, &Holders::changed, m_view, [this] { refresh(); }), ...);
    }

    // Lays the screen out as every list page: `header`, the widgets between it and the list, the list.
    void layOut(QLayout* header, const QList<QWidget*>& between)
    {
        layOutListPage(m_view->parentWidget(), header, between, m_view);
    }
    // The widgets a row shows made from its record: its actions in the table's column `column`, and its card on a
    // narrow window.
    void setRowWidgets(int column, std::function<QWidget*(const Record&)> actions,
                       std::function<QWidget*(const Record&)> card)
    {
        m_view->setCellWidgetFactory(
            column, [this, actions = std::move(actions)](int row) { return actions(m_model->recordAt(row)); });
        m_view->setCardFactory([this, card = std::move(card)](int row) { return card(m_model->recordAt(row)); });
    }

    // Shows the list's loading flag and page as they are now, then the screen's redraw.
    void refresh()
    {
        const auto& page = m_list.list();
        m_view->setLoading(m_list.isLoading() && page.pageRows.isEmpty());
        m_view->setPage(page.currentPage, m_company() ? page.totalCount : 0);
        if (m_redraw)
            m_redraw();
    }

private:
    void start()
    {
        m_search->setText(m_list.list().searchQuery);
        const std::optional<Company> held = m_company();
        if (!held)
            return;
        m_list.fetch(*held, true);
        if (m_startHook)
            m_startHook(*held);
    }

    List& m_list;
    CompanyOf m_company;
    SearchField* m_search;
    std::function<void(Company)> m_startHook;
    std::function<void(Company, QString)> m_searchOperation;
    std::function<void()> m_redraw;
    std::unique_ptr<RecordTableModel<Record>> m_model;
    RecordListView* m_view;
};

} // namespace larkmend::ui
