#include "data/expense_repository.h"

#include "data/app_database.h"
#include "data/query_parts.h"
#include "platform/app_error.h"

namespace larkmend::data {

namespace {

const QString kCategories = QStringLiteral("expense_categories");
const QString kExpenses = QStringLiteral("expenses");

const QString kSelectExpenses = QStringLiteral("SELECT e.*, c.name as category_name\n"
                                               "FROM expenses e\n"
                                               "LEFT JOIN expense_categories c ON e.category_id = c.id\n"
                                               "WHERE e.company_id = ?\n");
const QString kExpenseSearch = QStringLiteral("AND (c.name LIKE ? OR e.remarks LIKE ?)\n");

} // namespace

QCoro::Task<sqlite::Rows> ExpenseRepository::listExpenseCategories(qint64 companyId) const
{
    const sqlite::Database db = co_await AppDatabase::instance().getDatabase();
    sqlite::QueryOptions options;
    options.where = QStringLiteral("company_id = ?");
    options.whereArgs = {companyId};
    options.orderBy = QStringLiteral("name ASC");
    auto querying = db.query(kCategories, std::move(options));
    co_return co_await querying;
}

QCoro::Task<qint64> ExpenseRepository::insertExpenseCategory(qint64 companyId, QString name) const
{
    const sqlite::Database db = co_await AppDatabase::instance().getDatabase();
    sqlite::Row category{{QStringLiteral("company_id"), companyId}, {QStringLiteral("name"), name}};
    auto inserting = db.insert(kCategories, std::move(category));
    co_return co_await inserting;
}

QCoro::Task<int> ExpenseRepository::renameExpenseCategory(qint64 companyId, qint64 categoryId, QString name) const
{
    const sqlite::Database db = co_await AppDatabase::instance().getDatabase();
    sqlite::Row renamed{{QStringLiteral("name"), name}};
    auto updating = db.update(kCategories, std::move(renamed), kIdInCompany, {categoryId, companyId});
    co_return co_await updating;
}

QCoro::Task<int> ExpenseRepository::deleteExpenseCategory(qint64 companyId, qint64 categoryId) const
{
    const sqlite::Database db = co_await AppDatabase::instance().getDatabase();
    auto deleting = db.transaction([companyId, categoryId](sqlite::Executor& e) {
        const sqlite::Rows named = e.rawQuery(QStringLiteral("SELECT COUNT(*) FROM expenses e\n"
                                                             "JOIN expense_categories c ON e.category_id = c.id\n"
                                                             "WHERE c.id = ? AND c.company_id = ?"),
                                              {categoryId, companyId});
        if (firstInteger(named) > 0)
            throw platform::AppError(QStringLiteral("This category still has expenses recorded under it. Move or "
                                                    "delete those expenses before deleting the category."));
        return e.remove(kCategories, kIdInCompany, {categoryId, companyId});
    });
    co_return co_await deleting;
}

QCoro::Task<sqlite::Rows> ExpenseRepository::listExpensesPage(qint64 companyId, int offset, QString search) const
{
    const sqlite::Database db = co_await AppDatabase::instance().getDatabase();
    QString sql = kSelectExpenses;
    QVariantList args{companyId};
    if (!search.isEmpty()) {
        const QString pattern = searchPattern(search);
        sql += kExpenseSearch;
        args << pattern << pattern;
    }
    sql += QStringLiteral("ORDER BY e.date DESC\n"
                          "LIMIT ? OFFSET ?");
    args << 10 << offset;
    auto querying = db.rawQuery(std::move(sql), std::move(args));
    co_return co_await querying;
}

QCoro::Task<qint64> ExpenseRepository::countExpenses(qint64 companyId, QString search) const
{
    const sqlite::Database db = co_await AppDatabase::instance().getDatabase();
    QString sql = QStringLiteral("SELECT COUNT(*) FROM expenses WHERE company_id = ?");
    QVariantList args{companyId};
    if (!search.isEmpty()) {
        const QString pattern = searchPattern(search);
        sql = QStringLiteral("SELECT COUNT(*) FROM expenses e\n"
                             "LEFT JOIN expense_categories c ON e.category_id = c.id\n"
                             "WHERE e.company_id = ?\n") +
              kExpenseSearch;
        args << pattern << pattern;
    }
    auto counting = db.rawQuery(std::move(sql), std::move(args));
    const sqlite::Rows rows = co_await counting;
    co_return firstInteger(rows);
}

QCoro::Task<sqlite::Rows> ExpenseRepository::listExpenses(qint64 companyId) const
{
    const sqlite::Database db = co_await AppDatabase::instance().getDatabase();
    QVariantList args{companyId};
    auto querying = db.rawQuery(kSelectExpenses + QStringLiteral("ORDER BY e.date DESC"), std::move(args));
    co_return co_await querying;
}

QCoro::Task<qint64> ExpenseRepository::insertExpense(sqlite::Row values) const
{
    const sqlite::Database db = co_await AppDatabase::instance().getDatabase();
    auto inserting = db.insert(kExpenses, std::move(values));
    co_return co_await inserting;
}

QCoro::Task<int> ExpenseRepository::updateExpense(qint64 companyId, qint64 expenseId, sqlite::Row values) const
{
    const sqlite::Database db = co_await AppDatabase::instance().getDatabase();
    auto updating = db.update(kExpenses, std::move(values), kIdInCompany, {expenseId, companyId});
    co_return co_await updating;
}

QCoro::Task<int> ExpenseRepository::deleteExpense(qint64 companyId, qint64 expenseId) const
{
    const sqlite::Database db = co_await AppDatabase::instance().getDatabase();
    auto deleting = db.remove(kExpenses, kIdInCompany, {expenseId, companyId});
    co_return co_await deleting;
}

} // namespace larkmend::data
