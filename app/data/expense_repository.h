#pragma once

#include "platform/sqlite/row.h"

#include <QCoroTask>
#include <QString>

namespace larkmend::data {

// Expense categories and expenses, read and written as column maps. Expense rows as read carry one more key,
// `category_name`, the name of their category (absent when the category row is missing). A category or an
// expense is reached by its id only within its own company. An empty search text means no search; otherwise
// the category's name and the remarks are matched with LIKE.
class ExpenseRepository {
public:
    // By name.
    QCoro::Task<sqlite::Rows> listExpenseCategories(qint64 companyId) const;
    QCoro::Task<qint64> insertExpenseCategory(qint64 companyId, QString name) const;
    QCoro::Task<int> renameExpenseCategory(qint64 companyId, qint64 categoryId, QString name) const;
    // Refused while expenses are recorded under the category: the delete would take them with it.
    QCoro::Task<int> deleteExpenseCategory(qint64 companyId, qint64 categoryId) const;
    // A page of 10, latest date first.
    QCoro::Task<sqlite::Rows> listExpensesPage(qint64 companyId, int offset, QString search) const;
    // The number of expenses the same search lists, without limit and offset.
    QCoro::Task<qint64> countExpenses(qint64 companyId, QString search) const;
    // Latest date first.
    QCoro::Task<sqlite::Rows> listExpenses(qint64 companyId) const;
    QCoro::Task<qint64> insertExpense(sqlite::Row values) const;
    QCoro::Task<int> updateExpense(qint64 companyId, qint64 expenseId, sqlite::Row values) const;
    QCoro::Task<int> deleteExpense(qint64 companyId, qint64 expenseId) const;
};

} // namespace larkmend::data
