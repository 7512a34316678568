/*
 * Keeps one company's expense categories, a page of its expenses and the figures for the current
 * search ready for display. A write goes to the repository and changes no list here; the announced
 * change comes back through the callbacks registered in the constructor, which reload what it
 * touched. The category and figure loads each take a ticket before they wait, store their result
 * only while it is current, and check that the object still exists before touching its members
 * again.
 */
#include "data/expenses_state.h"

#include "platform/app_error.h"
#include "platform/console.h"

#include <QDate>
#include <QPointer>

#include <exception>

namespace larkmend::data {

namespace {

const QString kNoExpense = QStringLiteral("The expense no longer exists.");
const QString kNoCategory = QStringLiteral("The category no longer exists.");

// A write by id that touched no row is a failure: the row went meanwhile, or belongs to another company.
QCoro::Task<void> expectRow(QCoro::Task<int> writing, QString missing)
{
    const int written = co_await writing;
    if (written == 0)
        throw platform::AppError(missing);
}

// Gives the follow functions, which are not coroutines, a task to return when a change is for a
// company not followed.
QCoro::Task<void> nothing()
{
    co_return;
}

} // namespace

ExpensesState::ExpensesState(QObject* parent)
    : QObject(parent)
    , m_page(PagedListState<sqlite::Row>::over<ExpenseRepository>(&ExpenseRepository::countExpenses,
                                                                  &ExpenseRepository::listExpensesPage,
                                                                  QStringLiteral("Error fetching expenses: "), this))
{
    // isLoading() also counts the page's own loads, so the page's signal has to be passed on for
    // listeners to notice them.
    connect(m_page, &PagedListBase::changed, this, &ExpensesState::changed);
    DataChanges::instance().follow(this, ChangedTable::Expenses,
                                   [this](DataChange change) { return followExpenses(std::move(change)); });
    DataChanges::instance().follow(this, ChangedTable::ExpenseCategories,
                                   [this](DataChange change) { return followCategories(std::move(change)); });
}

// Different sizes of added and ids choose the after-delete reload: one id with none added gives 0
// against 1, while one id that is also added gives 1 against 1 and a plain fetch.
QCoro::Task<void> ExpensesState::followExpenses(DataChange change)
{
    if (!m_followedCompany.follows(change.companyId))
        return nothing();
    // A write that took rows away may have emptied the last page.
    return reloadExpenses(change.companyId, change.added.size() != change.ids.size());
}

QCoro::Task<void> ExpensesState::followCategories(DataChange change)
{
    if (!m_followedCompany.follows(change.companyId))
        return nothing();
    return loadCategories(change.companyId);
}

QCoro::Task<void> ExpensesState::load(CompanyId companyId)
{
    QPointer<ExpensesState> self(this);
    auto categories = loadCategories(companyId);
    co_await categories;
    if (!self)
        co_return;
    auto figures = loadFigures(companyId);
    co_await figures;
}

QCoro::Task<void> ExpensesState::loadCategories(CompanyId companyId)
{
    m_followedCompany.moveTo(companyId.value());
    QPointer<ExpensesState> self(this);
    // If a second load starts while this one waits, this ticket stops being current and the older
    // rows are dropped, even when they arrive last.
    const quint64 ticket = m_categoriesGeneration.begin();
    m_loading.begin();
    emit changed();
    std::optional<sqlite::Rows> read;
    try {
        const ExpenseRepository repository;
        auto listing = repository.listExpenseCategories(companyId);
        read = co_await listing;
    } catch (...) {
        platform::consoleLine(QStringLiteral("Error fetching expense categories: ") +
                              platform::describeError(std::current_exception()));
    }
    if (!self)
        co_return;
    if (read && m_categoriesGeneration.isCurrent(ticket))
        m_categories = std::move(*read);
    m_loaded = true;
    // Overtaken and failed loads get here too: the loading count must drop once for each begin, or
    // isLoading() would stay true.
    m_loading.end();
    emit changed();
}

QCoro::Task<void> ExpensesState::loadFigures(CompanyId companyId)
{
    m_followedCompany.moveTo(companyId.value());
    QPointer<ExpensesState> self(this);
    const quint64 ticket = m_figuresGeneration.begin();
    // Taken once before waiting, so the summary and the totals use the same text even if the
    // search changes meanwhile.
    const QString search = m_page->list().searchQuery.trimmed();
    m_loading.begin();
    try {
        const ExpenseRepository repository;
        auto summing = repository.summarizeExpenses(companyId, search, QDate::currentDate().toString(Qt::ISODate));
        const ExpenseSummary summary = co_await summing;
        auto grouping = repository.totalsByCategory(companyId, search);
        QList<ExpenseCategoryTotal> totals = co_await grouping;
        // Both results are stored together once both reads have succeeded; a failure in the second
        // keeps the earlier pair rather than showing a new summary beside old totals.
        if (self && m_figuresGeneration.isCurrent(ticket)) {
            m_summary = summary;
            m_totals = std::move(totals);
        }
    } catch (...) {
        platform::consoleLine(QStringLiteral("Error fetching expense totals: ") +
                              platform::describeError(std::current_exception()));
    }
    if (!self)
        co_return;
    m_loading.end();
    emit changed();
}

QCoro::Task<void> ExpensesState::search(CompanyId companyId, QString text)
{
    QPointer<ExpensesState> self(this);
    // The page goes first because loadFigures takes its search text from the page's list.
    auto paging = m_page->search(companyId, std::move(text));
    co_await paging;
    if (!self)
        co_return;
    auto figures = loadFigures(companyId);
    co_await figures;
}

QCoro::Task<void> ExpensesState::reloadExpenses(CompanyId companyId, bool afterDelete)
{
    QPointer<ExpensesState> self(this);
    auto figures = loadFigures(companyId);
    co_await figures;
    if (!self)
        co_return;
    auto paging = afterDelete ? m_page->fetchAfterDelete(companyId) : m_page->fetch(companyId);
    co_await paging;
}

// The repository tells each write, and this holder follows it, for the company written to too.
QCoro::Task<void> ExpensesState::addExpense(CompanyId companyId, sqlite::Row values)
{
    const ExpenseRepository repository;
    // The repository reads the company from this column, for the row and for its announcement, so
    // it must be in place before the values are moved.
    values.insert(QStringLiteral("company_id"), companyId.value());
    auto inserting = m_followedCompany.own(this, companyId.value(), repository.insertExpense(std::move(values)));
    co_await inserting;
}

QCoro::Task<void> ExpensesState::updateExpense(CompanyId companyId, Id<Expense> expenseId, sqlite::Row values)
{
    const ExpenseRepository repository;
    // The number of rows written reaches expectRow through own: 1 completes quietly, 0 becomes an
    // AppError saying the expense is gone.
    auto writing = expectRow(m_followedCompany.own(this, companyId.value(),
                                                   repository.updateExpense(companyId, expenseId, std::move(values))),
                             kNoExpense);
    co_await writing;
}

QCoro::Task<void> ExpensesState::deleteExpense(CompanyId companyId, Id<Expense> expenseId)
{
    const ExpenseRepository repository;
    auto writing = expectRow(
        m_followedCompany.own(this, companyId.value(), repository.deleteExpense(companyId, expenseId)), kNoExpense);
    co_await writing;
}

QCoro::Task<void> ExpensesState::addCategory(CompanyId companyId, QString name)
{
    const ExpenseRepository repository;
    auto inserting =
        m_followedCompany.own(this, companyId.value(), repository.insertExpenseCategory(companyId, std::move(name)));
    co_await inserting;
}

QCoro::Task<void> ExpensesState::renameCategory(CompanyId companyId, Id<ExpenseCategory> categoryId, QString name)
{
    const ExpenseRepository repository;
    auto writing =
        expectRow(m_followedCompany.own(this, companyId.value(),
                                        repository.renameExpenseCategory(companyId, categoryId, std::move(name))),
                  kNoCategory);
    co_await writing;
}

QCoro::Task<void> ExpensesState::deleteCategory(CompanyId companyId, Id<ExpenseCategory> categoryId)
{
    const ExpenseRepository repository;
    // This can fail in two ways: the repository refuses while the category still has expenses, and
    // a count of 0 means this company has no such category.
    auto writing = expectRow(
        m_followedCompany.own(this, companyId.value(), repository.deleteExpenseCategory(companyId, categoryId)),
        kNoCategory);
    co_await writing;
}

} // namespace larkmend::data
