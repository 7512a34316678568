/*
 * Reads and writes expenses and their categories with SQL whose values are bound by position. The
 * page, the count, the summary and the category totals append the same search clause with the same
 * pattern, so their figures describe the same set of expenses. Each write passes its task through
 * a wrapper that is given the table, the company and, for an existing row, its id, which is how
 * followers learn what to reload. Deleting a category first checks for dependent expenses.
 */
#include "data/expense_repository.h"

#include "data/data_change.h"
#include "data/repository_queries.h"
#include "platform/app_error.h"

namespace larkmend::data {

namespace {

const QString kCategories = QStringLiteral("expense_categories");
const QString kExpenses = QStringLiteral("expenses");
// The left join keeps an expense whose category row is missing, which an inner join would drop
// from the list. The text stops after the company condition, so callers can append a search
// clause, an order and a limit.
const QString kSelectExpenses = QStringLiteral("SELECT e.*, c.name as category_name\n"
                                               "FROM expenses e\n"
                                               "LEFT JOIN expense_categories c ON e.category_id = c.id\n"
                                               "WHERE e.company_id = ?\n");
// Starts with AND, so it must follow a WHERE, and uses the alias c, so even a count or a sum has
// to join the categories when it searches. Both placeholders take the same pattern, which is why
// callers append it twice. With no category row the name test is NULL, yet a match in the remarks
// still finds the expense.
const QString kExpenseSearch = QStringLiteral("AND (c.name LIKE ? ESCAPE '\\' OR e.remarks LIKE ? ESCAPE '\\')\n");

} // namespace

ExpenseRepository::ExpenseRepository(AppDatabase& database)
    : m_database(database)
{
}

QCoro::Task<sqlite::Rows> ExpenseRepository::listExpenseCategories(CompanyId companyId) const
{
    return queryRows(m_database, kCategories,
                     listOptions(QStringLiteral("company_id = ?"), {companyId.value()}, QStringLiteral("name ASC")));
}

QCoro::Task<qint64> ExpenseRepository::insertExpenseCategory(CompanyId companyId, QString name) const
{
    return announceAdded(
        insertRow(m_database, kCategories,
                  sqlite::Row{{QStringLiteral("company_id"), companyId.value()}, {QStringLiteral("name"), name}}),
        ChangedTable::ExpenseCategories, companyId.value());
}

QCoro::Task<int> ExpenseRepository::renameExpenseCategory(CompanyId companyId, Id<ExpenseCategory> categoryId,
                                                          QString name) const
{
    return announceWritten(updateRows(m_database, kCategories, sqlite::Row{{QStringLiteral("name"), name}},
                                      kIdInCompany, {categoryId.value(), companyId.value()}),
                           ChangedTable::ExpenseCategories, companyId.value(), categoryId.value());
}

QCoro::Task<int> ExpenseRepository::deleteExpenseCategory(CompanyId companyId, Id<ExpenseCategory> categoryId) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    // The check and the delete share one transaction, so no expense can be recorded under the
    // category between the count and the removal.
    auto deleting = db.transaction([company = companyId.value(), category = categoryId.value()](sqlite::Executor& e) {
        // A category of another company counts 0 here and then matches nothing in the delete, so
        // the caller gets 0 rows, not the refusal.
        const sqlite::Rows named = e.rawQuery(QStringLiteral("SELECT COUNT(*) FROM expenses e\n"
                                                             "JOIN expense_categories c ON e.category_id = c.id\n"
                                                             "WHERE c.id = ? AND c.company_id = ?"),
                                              {category, company});
        if (firstInteger(named) > 0)
            throw platform::AppError(QStringLiteral("This category still has expenses recorded under it. Move or "
                                                    "delete those expenses before deleting the category."));
        return e.remove(kCategories, kIdInCompany, {category, company});
    });
    auto announcing =
        announceWritten(std::move(deleting), ChangedTable::ExpenseCategories, companyId.value(), categoryId.value());
    co_return co_await announcing;
}

QCoro::Task<sqlite::Rows> ExpenseRepository::listExpensesPage(CompanyId companyId, int offset, QString search) const
{
    QString sql = kSelectExpenses;
    QVariantList args{companyId.value()};
    if (!search.isEmpty()) {
        const QString pattern = searchPattern(search);
        sql += kExpenseSearch;
        args << pattern << pattern;
    }
    // Values are bound in the order the text was built: company, the two patterns when searching,
    // then limit and offset. With ten rows a page, offset 20 reads the 21st to the 30th expense.
    sql += QStringLiteral("ORDER BY e.date DESC\n"
                          "LIMIT ? OFFSET ?");
    args << kPageSize << offset;
    return rawQueryRows(m_database, std::move(sql), std::move(args));
}

QCoro::Task<qint64> ExpenseRepository::countExpenses(CompanyId companyId, QString search) const
{
    // Without a search the category name is not needed, so the count skips the join.
    if (search.isEmpty())
        return queryCount(m_database, QStringLiteral("SELECT COUNT(*) FROM expenses WHERE company_id = ?"),
                          {companyId.value()});
    const QString pattern = searchPattern(search);
    return queryCount(m_database,
                      QStringLiteral("SELECT COUNT(*) FROM expenses e\n"
                                     "LEFT JOIN expense_categories c ON e.category_id = c.id\n"
                                     "WHERE e.company_id = ?\n") +
                          kExpenseSearch,
                      {companyId.value(), pattern, pattern});
}

QCoro::Task<sqlite::Rows> ExpenseRepository::listExpenses(CompanyId companyId) const
{
    return rawQueryRows(m_database, kSelectExpenses + QStringLiteral("ORDER BY e.date DESC"), {companyId.value()});
}

QCoro::Task<ExpenseSummary> ExpenseRepository::summarizeExpenses(CompanyId companyId, QString search,
                                                                 QString today) const
{
    // The day is bound twice, for the length and for the comparison. With 2025-03-04 only the
    // first ten characters of 2025-03-04T10:00:00.000 are compared, so the time of day does not
    // matter. COALESCE turns the NULL that SUM gives over no rows into 0.
    QString sql =
        QStringLiteral("SELECT COALESCE(SUM(e.amount), 0) as total,\n"
                       "COALESCE(SUM(CASE WHEN substr(e.date, 1, length(?)) = ? THEN e.amount END), 0) as today,\n"
                       "COUNT(*) as count\n"
                       "FROM expenses e\n"
                       "LEFT JOIN expense_categories c ON e.category_id = c.id\n"
                       "WHERE e.company_id = ?\n");
    QVariantList args{today, today, companyId.value()};
    if (!search.isEmpty()) {
        const QString pattern = searchPattern(search);
        sql += kExpenseSearch;
        args << pattern << pattern;
    }
    auto reading = rawQueryRows(m_database, std::move(sql), std::move(args));
    const sqlite::Rows rows = co_await reading;
    ExpenseSummary summary;
    if (!rows.isEmpty()) {
        const sqlite::Row& row = rows.first();
        summary.total = row.value(QStringLiteral("total")).toDouble();
        summary.today = row.value(QStringLiteral("today")).toDouble();
        summary.count = row.value(QStringLiteral("count")).toLongLong();
    }
    co_return summary;
}

QCoro::Task<QList<ExpenseCategoryTotal>> ExpenseRepository::totalsByCategory(CompanyId companyId, QString search) const
{
    QString sql = QStringLiteral("SELECT COALESCE(c.name, 'Unknown') as name, SUM(e.amount) as amount\n"
                                 "FROM expenses e\n"
                                 "LEFT JOIN expense_categories c ON e.category_id = c.id\n"
                                 "WHERE e.company_id = ?\n");
    QVariantList args{companyId.value()};
    if (!search.isEmpty()) {
        const QString pattern = searchPattern(search);
        sql += kExpenseSearch;
        args << pattern << pattern;
    }
    // Grouping goes by the shown name, not the category id: two categories called Travel with 30
    // and 20 become one total of 50, and a category really named Unknown merges with the expenses
    // that have no category row. The name settles the order of equal amounts.
    sql += QStringLiteral("GROUP BY COALESCE(c.name, 'Unknown')\n"
                          "ORDER BY amount DESC, name ASC");
    auto reading = rawQueryRows(m_database, std::move(sql), std::move(args));
    const sqlite::Rows rows = co_await reading;
    QList<ExpenseCategoryTotal> totals;
    for (const sqlite::Row& row : rows)
        totals.append({row.value(QStringLiteral("name")).toString(), row.value(QStringLiteral("amount")).toDouble()});
    co_return totals;
}

QCoro::Task<qint64> ExpenseRepository::insertExpense(sqlite::Row values) const
{
    // Read before the row is moved into the insert; afterwards the values may no longer hold it.
    const qint64 companyId = values.value(QStringLiteral("company_id")).toLongLong();
    return announceAdded(insertRow(m_database, kExpenses, std::move(values)), ChangedTable::Expenses, companyId);
}

QCoro::Task<int> ExpenseRepository::updateExpense(CompanyId companyId, Id<Expense> expenseId, sqlite::Row values) const
{
    return announceWritten(
        updateRows(m_database, kExpenses, std::move(values), kIdInCompany, {expenseId.value(), companyId.value()}),
        ChangedTable::Expenses, companyId.value(), expenseId.value());
}

QCoro::Task<int> ExpenseRepository::deleteExpense(CompanyId companyId, Id<Expense> expenseId) const
{
    return announceWritten(deleteRows(m_database, kExpenses, kIdInCompany, {expenseId.value(), companyId.value()}),
                           ChangedTable::Expenses, companyId.value(), expenseId.value());
}

} // namespace larkmend::data
