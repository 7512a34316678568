#pragma once

#include "data/data_change.h"
#include "data/expense_repository.h"
#include "data/paged_list_state.h"
#include "data/record_id.h"
#include "platform/sqlite/row.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

namespace larkmend::data {

// The expenses of one company for the expenses and expense-category pages: the categories by name, one page of
// the expenses under the search text, and the figures of everything the search finds (its summary and its
// totals per category, summed in SQL). Each operation takes the company from its caller. A load that a newer one
// has overtaken is dropped; a failed load keeps what was shown, with one console line. Writes reach their caller
// when they fail; it follows every expense and category write to the company it last loaded (or writes to),
// wherever it was made, and reloads what the write changed. Emits changed() whenever the loading flag or a list
// changes.
class ExpensesState : public QObject {
    Q_OBJECT
public:
    explicit ExpensesState(QObject* parent = nullptr);

    bool isLoading() const { return m_loading.isLoading() || m_page->isLoading(); }
    // True once a load of the categories has finished, failed or not.
    bool hasLoaded() const { return m_loaded; }
    // By name.
    const sqlite::Rows& categories() const { return m_categories; }
    PagedListState<sqlite::Row>& pagedExpenses() { return *m_page; }
    const ExpenseSummary& summary() const { return m_summary; }
    const QList<ExpenseCategoryTotal>& totalsByCategory() const { return m_totals; }

    // The categories, then the figures (the page loads through its list).
    QCoro::Task<void> load(CompanyId companyId);
    QCoro::Task<void> loadCategories(CompanyId companyId);
    // Searches from the first page; the figures follow the search trimmed.
    QCoro::Task<void> search(CompanyId companyId, QString text);

    QCoro::Task<void> addExpense(CompanyId companyId, sqlite::Row values);
    QCoro::Task<void> updateExpense(CompanyId companyId, Id<Expense> expenseId, sqlite::Row values);
    // The page moves back to the last one that still has rows.
    QCoro::Task<void> deleteExpense(CompanyId companyId, Id<Expense> expenseId);
    QCoro::Task<void> addCategory(CompanyId companyId, QString name);
    QCoro::Task<void> renameCategory(CompanyId companyId, Id<ExpenseCategory> categoryId, QString name);
    QCoro::Task<void> deleteCategory(CompanyId companyId, Id<ExpenseCategory> categoryId);

signals:
    void changed();

private:
    // The figures, then the page the list stands on (after a delete the last one that still has rows).
    QCoro::Task<void> reloadExpenses(CompanyId companyId, bool afterDelete);
    // The summary and the totals per category under the search text, trimmed.
    QCoro::Task<void> loadFigures(CompanyId companyId);
    QCoro::Task<void> followExpenses(DataChange change);
    QCoro::Task<void> followCategories(DataChange change);

    FollowedCompany m_followedCompany;
    LoadingCount m_loading;
    LoadGeneration m_figuresGeneration;
    LoadGeneration m_categoriesGeneration;
    PagedListState<sqlite::Row>* m_page;
    sqlite::Rows m_categories;
    ExpenseSummary m_summary;
    QList<ExpenseCategoryTotal> m_totals;
    bool m_loaded = false;
};

} // namespace larkmend::data
