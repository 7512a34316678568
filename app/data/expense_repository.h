#pragma once

#include "data/app_database.h"
#include "data/record_id.h"
#include "platform/sqlite/row.h"

#include <QCoroTask>
#include <QList>
#include <QString>

namespace larkmend::data {

// The rows of `expense_categories` and `expenses` have no record type; these name their ids.
struct ExpenseCategory;
struct Expense;

// The figures of the expenses a search finds.
struct ExpenseSummary {
    double total = 0.0;
    // Of the expenses whose date text begins with the given day.
    double today = 0.0;
    qint64 count = 0;
};

// The amount spent under one category name ("Unknown" for expenses whose category row is missing).
struct ExpenseCategoryTotal {
    QString name;
    double amount = 0.0;
};

// Expense categories and expenses, read and written as column maps. Expense rows as read carry one more key,
// `category_name`, the name of their category (absent when the category row is missing). A category or an
// expense is reached by its id only within its own company. An empty search text means no search; otherwise
// the category's name and the remarks are matched with LIKE.
class ExpenseRepository {
public:
    explicit ExpenseRepository(AppDatabase& database = AppDatabase::instance());

    // By name.
    QCoro::Task<sqlite::Rows> listExpenseCategories(CompanyId companyId) const;
    QCoro::Task<qint64> insertExpenseCategory(CompanyId companyId, QString name) const;
    QCoro::Task<int> renameExpenseCategory(CompanyId companyId, Id<ExpenseCategory> categoryId, QString name) const;
    // Refused while expenses are recorded under the category: the delete would take them with it.
    QCoro::Task<int> deleteExpenseCategory(CompanyId companyId, Id<ExpenseCategory> categoryId) const;
    // A page of 10, latest date first.
    QCoro::Task<sqlite::Rows> listExpensesPage(CompanyId companyId, int offset, QString search) const;
    // The number of expenses the same search lists, without limit and offset.
    QCoro::Task<qint64> countExpenses(CompanyId companyId, QString search) const;
    // Latest date first.
    QCoro::Task<sqlite::Rows> listExpenses(CompanyId companyId) const;
    // Summed in SQL over the expenses the search finds, so the figures cost one statement whatever the count.
    QCoro::Task<ExpenseSummary> summarizeExpenses(CompanyId companyId, QString search, QString today) const;
    // Per category name over the same expenses, largest amount first.
    QCoro::Task<QList<ExpenseCategoryTotal>> totalsByCategory(CompanyId companyId, QString search) const;
    QCoro::Task<qint64> insertExpense(sqlite::Row values) const;
    QCoro::Task<int> updateExpense(CompanyId companyId, Id<Expense> expenseId, sqlite::Row values) const;
    QCoro::Task<int> deleteExpense(CompanyId companyId, Id<Expense> expenseId) const;

private:
    AppDatabase& m_database;
};

} // namespace larkmend::data
