#pragma once

#include "data/paged_list_state.h"
#include "platform/sqlite/row.h"
#include "shell/app_scope.h"
#include "shell/list_binder.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTableView;
class QVBoxLayout;

namespace larkmend::ui {
class SummaryCards;
} // namespace larkmend::ui

namespace larkmend::inventory {

// What the shop spends: the figures of the expenses the search finds, a page of them with edit and delete,
// their breakdown by category and the action that records a new one. On a wide window the breakdown and the
// action stand in a panel on the right; on a narrow one below the list, with the action floating.
class ExpensesScreen : public QWidget {
    Q_OBJECT
public:
    explicit ExpensesScreen(shell::AppScope& scope, QWidget* parent = nullptr);

    QCoro::Task<void> recordExpense();
    QCoro::Task<void> editExpense(sqlite::Row expense);
    QCoro::Task<void> deleteExpense(sqlite::Row expense);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void showBreakdown();
    void fitListCard();
    void placePanels();
    // The buttons that start a write, disabled while one runs.
    QList<QPointer<QWidget>> buttons() const;

    shell::SessionState& m_session;
    data::ExpensesState* m_expenses;
    bool m_narrow = false;

    QStackedWidget* m_body;
    ui::SummaryCards* m_cards;
    ui::SearchField* m_search;
    ui::RecordListView* m_list;
    QTableView* m_table;
    QWidget* m_breakdown;
    QVBoxLayout* m_breakdownRows;
    QVBoxLayout* m_mainColumn;
    QWidget* m_side;
    QVBoxLayout* m_sideColumn;
    QPushButton* m_recordButton;
    QPushButton* m_floatingButton;
    std::unique_ptr<shell::ListBinder<sqlite::Row>> m_binder;
};

} // namespace larkmend::inventory
