/*
 * Checks that expense categories and expenses change only for the company that owns them. The
 * fixture supplies two companies; a row is created for one of them and the call under test names
 * the same company or the other, giving 1 for a row changed and 0 for a row that is not the
 * caller's. Listings afterwards confirm the counts, since a 0 alone would not show that the data
 * stayed as it was.
 */
#include "await.h"
#include "test_registry.h"
#include "two_company_fixture.h"

#include "data/expense_repository.h"
#include "platform/app_error.h"

#include <QtTest>

using namespace larkmend;
using larkmend::test::await;

namespace {

QStringList column(const sqlite::Rows& rows, const QString& name)
{
    QStringList values;
    for (const sqlite::Row& row : rows)
        values << row.value(name).toString();
    return values;
}

} // namespace

class ExpenseRepositoryTest : public test::TwoCompanyTest {
    Q_OBJECT

private slots:
    void deletingACategory_data()
    {
        QTest::addColumn<bool>("theirs");
        QTest::addColumn<bool>("withExpense");
        QTest::addColumn<int>("deleted"); // -1: refused
        QTest::newRow("own, empty") << false << false << 1;
        QTest::newRow("own, with an expense") << false << true << -1;
        // Ownership outranks use: another company's category gives 0 even with an expense under
        // it, and the refusal is kept for the caller's own categories.
        QTest::newRow("another company's, empty") << true << false << 0;
        QTest::newRow("another company's, with an expense") << true << true << 0;
    }

    void deletingACategory()
    {
        QFETCH(bool, theirs);
        QFETCH(bool, withExpense);
        QFETCH(int, deleted);
        const data::ExpenseRepository repository;
        // The rows belong to owner while the delete below is made as m_company in each case, so
        // theirs alone decides whether the call crosses companies.
        const qint64 owner = theirs ? m_other : m_company;
        const qint64 category = await(repository.insertExpenseCategory(owner, "Rent"));
        if (withExpense)
            addExpense(owner, category, 5000.0, "2025-03-01", "March");

        if (deleted < 0) {
            try {
                await(repository.deleteExpenseCategory(m_company, data::Id<data::ExpenseCategory>(category)));
                QFAIL("the category was deleted");
            } catch (const platform::AppError& error) {
                QCOMPARE(error.message(), QStringLiteral("This category still has expenses recorded under it. "
                                                         "Move or delete those expenses before deleting the "
                                                         "category."));
            }
        } else {
            QCOMPARE(await(repository.deleteExpenseCategory(m_company, data::Id<data::ExpenseCategory>(category))),
                     deleted);
        }
        // Only a result of 1 may remove the category; after 0 or a refusal the owner still lists
        // it. The expense count must equal that of the setup, so expenses lost through the
        // category's cascading key would be noticed.
        QCOMPARE(await(repository.listExpenseCategories(owner)).size(), deleted == 1 ? 0 : 1);
        QCOMPARE(await(repository.listExpenses(owner)).size(), withExpense ? 1 : 0);
    }

    void renamingACategoryRenamesItsExpenses()
    {
        const data::ExpenseRepository repository;
        const qint64 fuel = await(repository.insertExpenseCategory(m_company, "Fuel"));
        // Both companies have a category named Fuel, so a rename that went by name and not by id
        // and company would show in the other company's list.
        const qint64 theirs = await(repository.insertExpenseCategory(m_other, "Fuel"));
        addExpense(m_company, fuel, 300.0, "2025-03-02", "Bike");
        addExpense(m_company, fuel, 200.0, "2025-03-01", "Van");

        QCOMPARE(await(repository.renameExpenseCategory(m_company, data::Id<data::ExpenseCategory>(theirs), "Petrol")),
                 0);
        QCOMPARE(await(repository.renameExpenseCategory(m_company, data::Id<data::ExpenseCategory>(fuel), "Petrol")),
                 1);
        // The expenses were stored with the category's id and not its name, so the new name has to
        // reach both of them through the category.
        QCOMPARE(column(await(repository.listExpenses(m_company)), "category_name"), (QStringList{"Petrol", "Petrol"}));
        QCOMPARE(column(await(repository.listExpenseCategories(m_other)), "name"), QStringList{"Fuel"});
    }

    void expensesAreChangedOnlyWithinTheirCompany()
    {
        const data::ExpenseRepository repository;
        const qint64 theirCategory = await(repository.insertExpenseCategory(m_other, "Rent"));
        const qint64 theirs = addExpense(m_other, theirCategory, 5000.0, "2025-03-01", "March");
        // The same changes are sent first as the wrong company and then as the right one, so the 0
        // is due to the company and not to the values.
        const sqlite::Row changes{{"amount", 1.0}, {"remarks", "changed"}};

        QCOMPARE(await(repository.updateExpense(m_company, data::Id<data::Expense>(theirs), changes)), 0);
        QCOMPARE(await(repository.deleteExpense(m_company, data::Id<data::Expense>(theirs))), 0);
        const sqlite::Rows kept = await(repository.listExpenses(m_other));
        QCOMPARE(column(kept, "remarks"), QStringList{"March"});

        QCOMPARE(await(repository.updateExpense(m_other, data::Id<data::Expense>(theirs), changes)), 1);
        QCOMPARE(column(await(repository.listExpenses(m_other)), "remarks"), QStringList{"changed"});
        QCOMPARE(await(repository.deleteExpense(m_other, data::Id<data::Expense>(theirs))), 1);
    }

private:
    // Returns the id of the new expense, with a fixed creation time. Nothing here compares
    // companyId with the category's company, so the caller has to pass a matching pair.
    qint64 addExpense(qint64 companyId, qint64 categoryId, double amount, const QString& date, const QString& remarks)
    {
        const sqlite::Row values{{"company_id", companyId}, {"category_id", categoryId},
                                 {"amount", amount},        {"date", date},
                                 {"remarks", remarks},      {"created_at", QStringLiteral("2025-03-04T10:00:00.000")}};
        return await(data::ExpenseRepository().insertExpense(values));
    }
};

LARKMEND_TEST_GUILESS_MAIN(ExpenseRepositoryTest)
#include "tst_expense_repository.moc"
