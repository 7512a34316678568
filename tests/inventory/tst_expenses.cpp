/*
 * Checks the expense figures, the expenses page and the categories page against a real test
 * database. A test writes its rows through ExpenseRepository, opens a screen on the session's
 * scope, drives it by direct calls, clicks or key strokes, and then reads the labels, the last
 * message and the stored rows. The figure tests skip the screens and ask the repository or an
 * ExpensesState directly. Saving and reloading run asynchronously, so results on a screen are
 * waited for with QTRY macros before the database is read.
 */
#include "await.h"
#include "shop_session.h"
#include "test_registry.h"
#include "widget_lookup.h"

#include "data/expense_repository.h"
#include "data/expenses_state.h"
#include "inventory/expense_categories_screen.h"
#include "inventory/expense_dialog.h"
#include "inventory/expenses_screen.h"
#include "ui/message_bar.h"
#include "ui/pager.h"
#include "ui/text_field.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QtTest>

using namespace larkmend;
using larkmend::test::await;
using larkmend::test::lastMessage;

namespace {

// The local day in the form the expense dates are compared in. Callers write ::today() because
// figuresFollowTheSearch() has a local variable of the same name that hides it.
QString today()
{
    return QDate::currentDate().toString("yyyy-MM-dd");
}

} // namespace

class ExpensesTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function and data row, so each begins with a new session and can
    // insert "Rent" again and count from zero.
    void init()
    {
        m_session = std::make_unique<test::ShopSession>();
        m_company = m_session->companyId();
    }

    // The screens were built on the scope that the session owns, so they have to go first. It also
    // runs after a failed test; resetting a pointer that was never filled does nothing.
    void cleanup()
    {
        m_expensesScreen.reset();
        m_categoriesScreen.reset();
        m_session.reset();
    }

    // The cards and the breakdown are sums in SQL over what the search finds (its text trimmed); the other
    // company's expenses never count, and only dates written as today's day count as today's spend.
    void figuresFollowTheSearch_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("today");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QStringList>("breakdown");
        // The total is 300 + 100 + 100 + 25 = 525. Today's spend is 300, because the fuel expense,
        // though made today, has its date written as dd/MM/yyyy. The breakdown runs from the
        // largest sum to the smallest.
        QTest::newRow("everything") << "" << 525.0 << 300.0 << qint64(4)
                                    << QStringList{"Rent 400", "Fuel 100", "Unknown 25"};
        // Finds both rent expenses, 300 + 100, though the remark "advance" doesn't contain the
        // word: the category's name is searched too.
        QTest::newRow("category, any case, trimmed")
            << "  RENT " << 400.0 << 300.0 << qint64(2) << QStringList{"Rent 400"};
        QTest::newRow("remarks") << "diesel" << 100.0 << 0.0 << qint64(1) << QStringList{"Fuel 100"};
        QTest::newRow("nothing found") << "salary" << 0.0 << 0.0 << qint64(0) << QStringList{};
    }

    void figuresFollowTheSearch()
    {
        QFETCH(QString, search);
        QFETCH(double, total);
        QFETCH(double, today);
        QFETCH(qint64, count);
        QFETCH(QStringList, breakdown);
        const data::ExpenseRepository repository;
        const qint64 rent = await(repository.insertExpenseCategory(m_company, "Rent"));
        const qint64 fuel = await(repository.insertExpenseCategory(m_company, "Fuel"));
        const qint64 gone = await(repository.insertExpenseCategory(m_company, "Gone"));
        // A time after the day does not stop it from counting as today's spend.
        addExpense(rent, 300.0, ::today() + "T10:00:00.000", "shop rent");
        addExpense(rent, 100.0, "2026-01-05", "advance");
        addExpense(fuel, 100.0, QDate::currentDate().toString("dd/MM/yyyy"), "diesel");
        addExpense(gone, 25.0, "2026-01-01", "tea");
        // With foreign keys on, deleting a category that an expense names is refused, as
        // categoriesPage() shows. Switching them off leaves the 25.0 expense with an id that no
        // category has, which the breakdown must list as "Unknown". They are switched back on so
        // that the inserts below are checked again.
        await(m_session->database().rawQuery("PRAGMA foreign_keys = OFF"));
        await(m_session->database().rawQuery("DELETE FROM expense_categories WHERE id = ?", {gone}));
        await(m_session->database().rawQuery("PRAGMA foreign_keys = ON"));
        // This expense matches on everything but the company: a category called Rent, today's date
        // and "rent" in the remarks. If the company were ignored, the total for "everything" would
        // be 1524 instead of 525.
        const qint64 other = m_session->addCompany("Verma Mobiles");
        await(repository.insertExpense({{"company_id", other},
                                        {"category_id", await(repository.insertExpenseCategory(other, "Rent"))},
                                        {"amount", 999.0},
                                        {"date", ::today()},
                                        {"remarks", "rent"},
                                        {"created_at", ::today()}}));

        const data::ExpenseSummary summary =
            await(repository.summarizeExpenses(m_company, search.trimmed(), ::today()));
        QCOMPARE(summary.total, total);
        QCOMPARE(summary.today, today);
        QCOMPARE(summary.count, count);
        QStringList lines;
        // QString::number() writes 400.0 as "400", which is why the expected lines have no
        // decimals. The order of the lines is compared as well.
        for (const data::ExpenseCategoryTotal& line : await(repository.totalsByCategory(m_company, search.trimmed())))
            lines << line.name + " " + QString::number(line.amount);
        QCOMPARE(lines, breakdown);
    }

    // Blanks around the search: the figures match the text trimmed, the table matches it as given (and so finds
    // nothing here); the search box hands on its text trimmed.
    void aSearchWithBlanksAround()
    {
        const data::ExpenseRepository repository;
        const qint64 rent = await(repository.insertExpenseCategory(m_company, "Rent"));
        const qint64 fuel = await(repository.insertExpenseCategory(m_company, "Fuel"));
        addExpense(rent, 300.0, "2026-01-04", "shop rent");
        addExpense(fuel, 100.0, "2026-01-05", "diesel");
        // A state of the test's own, separate from the one in the session's scope, so no screen or
        // search box trims the text on the way.
        data::ExpensesState state;
        await(state.load(m_company));
        // The figures look for "RENT" and find the 300.0 expense. The table looks for the word
        // with its blanks, which neither the category "Rent" nor the remark "shop rent" contains.
        await(state.search(m_company, "  RENT "));
        QCOMPARE(state.summary().total, 300.0);
        QCOMPARE(state.summary().count, qint64(1));
        QCOMPARE(state.totalsByCategory().size(), 1);
        QCOMPARE(state.pagedExpenses().list().searchQuery, QStringLiteral("  RENT "));
        QCOMPARE(state.pagedExpenses().list().totalCount, 0);
    }

    void emptyPage()
    {
        const data::ExpenseRepository repository;
        await(repository.insertExpenseCategory(m_company, "Rent"));
        inventory::ExpensesScreen& screen = openExpenses();
        // The third card counts expenses and the fourth counts categories, including those without
        // an expense.
        QCOMPARE(cardValues(screen), (QStringList{"₹0.00", "₹0.00", "0", "1"}));
        // The screen is shown at this point, so the result is about the pager and not about a
        // window that isn't open yet.
        QVERIFY(!screen.findChild<ui::Pager*>()->isVisible());
        QCOMPARE(screen.findChild<QLabel*>("breakdownEmpty")->text(), QString("No expenses recorded yet."));
    }

    void recordingNeedsACategory()
    {
        inventory::ExpensesScreen& screen = openExpenses();
        screen.recordExpense();
        QCOMPARE(lastMessage(&screen), QString("red: Please add Expense Category first in settings"));
        // Looked up directly and not through openedDialog(), which would wait for a dialog and
        // then abort the run.
        QVERIFY(!screen.findChild<inventory::ExpenseDialog*>());
    }

    // Amounts of 0 or letters keep the dialog open and save nothing; a valid one is stored with the day typed.
    void recordAnExpense()
    {
        const data::ExpenseRepository repository;
        await(repository.insertExpenseCategory(m_company, "Rent"));
        await(repository.insertExpenseCategory(m_company, "Fuel"));
        inventory::ExpensesScreen& screen = openExpenses();
        screen.recordExpense();
        auto* dialog = openedDialog(screen);
        // Rent was inserted first, yet Fuel is preselected: the list does not follow the order of
        // insertion.
        QCOMPARE(dialog->findChild<QComboBox*>()->currentText(), QString("Fuel"));
        QCOMPARE(dialog->dateField()->text(), ::today());
        // A dialog still open doesn't prove that nothing was saved; the count of exactly one row
        // further down does, for the three refused amounts together.
        for (const QString amount : {"0", "abc", ""}) {
            dialog->amountField()->setText(amount);
            test::buttonLabelled(dialog, "Save Expense")->click();
            QVERIFY(dialog->isVisible());
        }
        dialog->amountField()->setText("150");
        test::buttonLabelled(dialog, "Save Expense")->click();
        QTRY_COMPARE(lastMessage(&screen), QString("green: Expense recorded"));
        const sqlite::Rows rows = await(repository.listExpenses(m_company));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("amount").toDouble(), 150.0);
        QCOMPARE(rows.first().value("date").toString(), ::today());
        QCOMPARE(rows.first().value("category_name").toString(), QString("Fuel"));
        // Waited for separately, since the message can appear before the figures have been read
        // again.
        QTRY_COMPARE(cardValues(screen), (QStringList{"₹150.00", "₹150.00", "1", "2"}));

        screen.editExpense(rows.first());
        auto* edit = openedDialog(screen);
        // The stored amount is put in the field with its decimal, 150.0, not as the "150" that was
        // typed.
        QCOMPARE(edit->amountField()->text(), QString("150.0"));
        edit->amountField()->setText("175.5");
        // Clears the earlier message, so that lastMessage() can report only what the update says.
        qDeleteAll(screen.findChildren<ui::MessageBar*>());
        test::buttonLabelled(edit, "Update Expense")->click();
        QTRY_COMPARE(lastMessage(&screen), QString("green: Expense updated"));
        QCOMPARE(await(repository.listExpenses(m_company)).first().value("amount").toDouble(), 175.5);
    }

    // 23 expenses: the third page shows 21-23; deleting those three moves back to the last page with rows.
    // The search waits for the typing to pause and starts from the first page.
    void pagesSearchAndDelete()
    {
        const data::ExpenseRepository repository;
        const qint64 rent = await(repository.insertExpenseCategory(m_company, "Rent"));
        const qint64 fuel = await(repository.insertExpenseCategory(m_company, "Fuel"));
        // Three fuel expenses of 100 and twenty rent expenses of 20, on the days 01 to 23. The
        // padding to two digits makes the dates sort correctly as text. The newest come first, so
        // the fuel expenses of days 1 to 3 land on the third page.
        for (int i = 1; i <= 23; ++i)
            addExpense(i <= 3 ? fuel : rent, i <= 3 ? 100.0 : 20.0, QString("2026-01-%1").arg(i, 2, 10, QChar('0')),
                       "note");
        inventory::ExpensesScreen& screen = openExpenses();
        QCOMPARE(pagerText(screen), QString("Showing 1-10 of 23 entries"));
        // The pager counts pages from 1, while currentPage in the list counts from 0: page 3 here
        // is index 2 there.
        emit screen.findChild<ui::Pager*>()->pageRequested(3);
        QTRY_COMPARE(pagerText(screen), QString("Showing 21-23 of 23 entries"));
        // The shares cover all 23 expenses and not just the page shown: 400 of 700 is 57.1% and
        // 300 of 700 is 42.9%.
        QCOMPARE(breakdownTexts(screen), (QStringList{"Rent", "₹400.00", "57.1%", "Fuel", "₹300.00", "42.9%"}));

        // Loops over a copy, because each deletion reloads the page and replaces the rows that the
        // loop would be walking through.
        for (const sqlite::Row& row :
             QList<sqlite::Row>(m_session->scope().expenses().pagedExpenses().list().pageRows)) {
            // The three deletions give the same text. Without removing the old message, the wait
            // below would be met at once by the one before, and the next deletion could start too
            // early.
            qDeleteAll(screen.findChildren<ui::MessageBar*>());
            screen.deleteExpense(row);
            QTRY_COMPARE(lastMessage(&screen), QString("green: Expense deleted"));
        }
        // Twenty rows fill two pages, so the third no longer exists and the list falls back to
        // index 1.
        QTRY_COMPARE(pagerText(screen), QString("Showing 11-20 of 20 entries"));
        QCOMPARE(m_session->scope().expenses().pagedExpenses().list().currentPage, 1);

        auto* search = screen.findChild<QLineEdit*>();
        QTest::keyClicks(search, "rent");
        // Read straight after the last key, while the pause is still running, so the query must
        // still be empty.
        QCOMPARE(m_session->scope().expenses().pagedExpenses().list().searchQuery, QString());
        // The 20 remaining expenses are all rent, so the count can't show that the search ran; the
        // jump from 11-20 to 1-10 does.
        QTRY_COMPARE(pagerText(screen), QString("Showing 1-10 of 20 entries"));
        QCOMPARE(m_session->scope().expenses().pagedExpenses().list().currentPage, 0);
        QTRY_COMPARE(cardValues(screen).first(), QString("₹400.00"));
    }

    // A narrow page floats its button in a band of its own at the foot: wherever the column is scrolled, no row
    // lies under the button.
    void floatingButtonCoversNoRow()
    {
        const qint64 rent = await(data::ExpenseRepository().insertExpenseCategory(m_company, "Rent"));
        for (int day = 1; day <= 10; ++day)
            addExpense(rent, 100.0, QString("2026-01-%1").arg(day, 2, 10, QChar('0')), "note");
        inventory::ExpensesScreen& screen = openExpenses();
        screen.resize(700, 520);
        // Lets the resize and the new layout take effect before positions are read.
        QCoreApplication::processEvents();
        const QPushButton* button = test::buttonLabelled(&screen, "+  RECORD EXPENSE");
        QVERIFY(button->isVisible());
        const QWidget* viewport = screen.findChild<QScrollArea*>("mainScroll")->viewport();
        // Mapped into the screen's coordinates, so that it can be compared with the button's
        // geometry.
        const QRect column(viewport->mapTo(&screen, QPoint(0, 0)), viewport->size());
        // Guards the check below: a column squeezed to nothing would overlap no button and pass
        // for the wrong reason.
        QVERIFY(column.height() > 200);
        QVERIFY2(!column.intersects(button->geometry()), "the button lies over the scrolling column");
    }

    // A category that expenses name is not deleted, and they keep it; an unused one goes at once.
    void categoriesPage()
    {
        const data::ExpenseRepository repository;
        inventory::ExpenseCategoriesScreen& screen = openCategories();
        QCOMPARE(visibleText(screen, "No categories found. Add one!"), true);

        screen.addCategory();
        QDialog* dialog = openedNameDialog(screen, "Add Expense Category");
        // A name of blanks is refused and the dialog stays open; the next one is accepted and
        // stored without its blanks.
        test::fieldLabelled<ui::TextField>(dialog, "Category Name")->setText("   ");
        test::buttonLabelled(dialog, "Save")->click();
        QVERIFY(dialog->isVisible());
        test::fieldLabelled<ui::TextField>(dialog, "Category Name")->setText("  Rent  ");
        test::buttonLabelled(dialog, "Save")->click();
        QTRY_COMPARE(lastMessage(&screen), QString("green: Category 'Rent' added"));
        const sqlite::Rows categories = await(repository.listExpenseCategories(m_company));
        QCOMPARE(categories.size(), 1);
        QCOMPARE(categories.first().value("name").toString(), QString("Rent"));
        const qint64 rent = categories.first().value("id").toLongLong();
        addExpense(rent, 500.0, "2026-01-01", "march");

        screen.renameCategory(categories.first());
        QDialog* rename = openedNameDialog(screen, "Edit Expense Category");
        test::fieldLabelled<ui::TextField>(rename, "Category Name")->setText("Shop Rent");
        test::buttonLabelled(rename, "Update")->click();
        QTRY_COMPARE(lastMessage(&screen), QString("green: Category renamed to 'Shop Rent'"));
        // The expense was not touched by the rename. It names its category by id, so the new name
        // shows up when it is listed.
        QCOMPARE(await(repository.listExpenses(m_company)).first().value("category_name").toString(),
                 QString("Shop Rent"));

        screen.deleteCategory(await(repository.listExpenseCategories(m_company)).first());
        // Only the start is compared; the reason for the refusal follows it.
        QTRY_VERIFY(lastMessage(&screen).startsWith("red: Could not delete the category: "));
        QCOMPARE(await(repository.listExpenseCategories(m_company)).size(), 1);
        QCOMPARE(await(repository.listExpenses(m_company)).size(), 1);

        const qint64 spare = await(repository.insertExpenseCategory(m_company, "Spare"));
        qDeleteAll(screen.findChildren<ui::MessageBar*>());
        // A row built by hand with just the id and the name; the name is what the message repeats.
        screen.deleteCategory({{"id", spare}, {"name", "Spare"}});
        QTRY_COMPARE(lastMessage(&screen), QString("green: Category 'Spare' deleted"));
        QCOMPARE(await(repository.listExpenseCategories(m_company)).size(), 1);
    }

private:
    // Writes straight to the database and takes the date as plain text, so that a test can store
    // one with a time or in another form. Tests of the figures on the expenses page call it before
    // they open the screen, so that the first load finds the rows.
    void addExpense(qint64 category, double amount, const QString& date, const QString& remarks)
    {
        await(data::ExpenseRepository().insertExpense({{"company_id", m_company},
                                                       {"category_id", category},
                                                       {"amount", amount},
                                                       {"date", date},
                                                       {"remarks", remarks},
                                                       {"created_at", "2026-01-01T09:00:00.000"}}));
    }

    inventory::ExpensesScreen& openExpenses()
    {
        m_expensesScreen = std::make_unique<inventory::ExpensesScreen>(m_session->scope());
        m_expensesScreen->resize(1200, 800);
        m_expensesScreen->show();
        data::ExpensesState& state = m_session->scope().expenses();
        // Both conditions are needed: one load may have finished while a further one is still
        // running. A failure ends the run with qFatal, since the QVERIFY macros return without a
        // value and can't be used in a function that returns a reference.
        if (!QTest::qWaitFor([&] { return state.hasLoaded() && !state.isLoading(); }, 10000))
            qFatal("the expenses did not load");
        return *m_expensesScreen;
    }

    inventory::ExpenseCategoriesScreen& openCategories()
    {
        m_categoriesScreen = std::make_unique<inventory::ExpenseCategoriesScreen>(m_session->scope());
        m_categoriesScreen->resize(900, 700);
        m_categoriesScreen->show();
        // The categories page works on the same ExpensesState as the expenses page, so the same
        // wait applies.
        data::ExpensesState& state = m_session->scope().expenses();
        if (!QTest::qWaitFor([&] { return state.hasLoaded() && !state.isLoading(); }, 10000))
            qFatal("the categories did not load");
        return *m_categoriesScreen;
    }

    // Waits for a visible dialog, since one that was closed may still be a child of the screen.
    // The result of the wait is dropped because the pointer already tells: it stays null on a
    // time-out. With several visible, the last one found is returned.
    static inventory::ExpenseDialog* openedDialog(const QWidget& screen)
    {
        inventory::ExpenseDialog* dialog = nullptr;
        static_cast<void>(QTest::qWaitFor([&] {
            for (auto* each : screen.findChildren<inventory::ExpenseDialog*>())
                if (each->isVisible())
                    dialog = each;
            return dialog != nullptr;
        }));
        if (!dialog)
            qFatal("the expense dialog did not open");
        return dialog;
    }

    // Finds the dialog by its title, which tells adding from renaming.
    static QDialog* openedNameDialog(const QWidget& screen, const QString& title)
    {
        QDialog* dialog = test::waitForDialog(screen, title);
        if (!dialog)
            qFatal("the name dialog did not open");
        return dialog;
    }

    // The values come in the order in which the labels sit in the widget tree, so moving a card
    // changes the lists expected above.
    static QStringList cardValues(const QWidget& screen)
    {
        QStringList values;
        for (const QLabel* label : screen.findChildren<QLabel*>("summaryValue"))
            values << label->text();
        return values;
    }

    static QString pagerText(const QWidget& screen) { return screen.findChild<QLabel*>("pagerSummary")->text(); }

    // One flat list with three texts per category, in the order name, amount, share.
    static QStringList breakdownTexts(const QWidget& screen)
    {
        QStringList texts;
        for (const QWidget* block : screen.findChildren<QWidget*>("breakdownBlock"))
            for (const QLabel* label : block->findChildren<QLabel*>())
                texts << label->text();
        return texts;
    }

    // Ignores hidden labels, so a notice that exists but isn't shown doesn't count.
    static bool visibleText(const QWidget& screen, const QString& text)
    {
        for (const QLabel* label : screen.findChildren<QLabel*>())
            if (label->isVisible() && label->text() == text)
                return true;
        return false;
    }

    // Declared before the screens, so that it is destroyed after them even without cleanup().
    std::unique_ptr<test::ShopSession> m_session;
    std::unique_ptr<inventory::ExpensesScreen> m_expensesScreen;
    std::unique_ptr<inventory::ExpenseCategoriesScreen> m_categoriesScreen;
    qint64 m_company = 0;
};

LARKMEND_TEST_MAIN(ExpensesTest)
#include "tst_expenses.moc"
