/*
 * Opens the dialog with pickFromList, finds it among the screen's children, works it with
 * simulated keys and clicks, and only then awaits the task for the chosen text or no value.
 * Awaiting first would leave nobody to answer the dialog. The tests share the five fixed states,
 * with Kerala selected, and a parent screen that is built anew for each data row.
 */
#include "await.h"
#include "test_registry.h"
#include "widget_lookup.h"

#include "ui/searchable_list_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QtTest>

using namespace larkmend;
using larkmend::test::await;
using larkmend::test::shownListItems;

class SearchableListDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Qt Test runs init() before each data row, so findChild cannot meet a dialog left over
        // from an earlier row.
        m_screen = std::make_unique<QWidget>();
        m_screen->resize(800, 700);
        m_screen->show();
    }

    void cleanup() { m_screen.reset(); }

    void searchLeavesTheItemsThatContainIt_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("all") << "" << kStates;
        QTest::newRow("letter case ignored")
            << "PRADESH" << QStringList{"Andhra Pradesh", "Himachal Pradesh", "Uttar Pradesh"};
        QTest::newRow("inside a word") << "ss" << QStringList{"Assam"};
        QTest::newRow("nothing") << "xyz" << QStringList{};
    }

    void searchLeavesTheItemsThatContainIt()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, shown);
        // The dialog has to exist by the time this call returns, because the next line looks it up
        // without running the event loop.
        auto picking = ui::pickFromList(m_screen.get(), states());
        auto* dialog = m_screen->findChild<ui::SearchableListDialog*>();
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        auto* search = dialog->findChild<QLineEdit*>("search");
        QVERIFY(search->hasFocus());
        QCOMPARE(search->placeholderText(), QStringLiteral("Search state..."));

        QTest::keyClicks(search, query);
        auto* list = dialog->findChild<QListWidget*>("items");
        QCOMPARE(shownListItems(list), shown);
        // The list and the "empty" label take turns: "xyz" hides the list and shows the label,
        // while "ss" leaves Assam listed and the label hidden.
        QCOMPARE(list->isVisible(), !shown.isEmpty());
        QCOMPARE(dialog->findChild<QLabel*>("empty")->isVisible(), shown.isEmpty());
        QCOMPARE(dialog->findChild<QLabel*>("empty")->text(), QStringLiteral("No states match search query"));

        dialog->findChild<QToolButton*>("close")->click();
        QCOMPARE(await(std::move(picking)), std::nullopt);
    }

    void aClickChoosesTheItemAndTheSelectedIsMarked()
    {
        auto picking = ui::pickFromList(m_screen.get(), states());
        auto* dialog = m_screen->findChild<ui::SearchableListDialog*>();
        auto* list = dialog->findChild<QListWidget*>("items");
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        const QListWidgetItem* kerala = list->findItems("Kerala", Qt::MatchExactly).first();
        QVERIFY(kerala->font().bold());
        QVERIFY(!kerala->icon().isNull());
        QListWidgetItem* assam = list->findItems("Assam", Qt::MatchExactly).first();
        QVERIFY(!assam->font().bold());
        QVERIFY(assam->icon().isNull());

        // The letter "a" occurs in all five names, so this search runs the filter without hiding a
        // row. The assam pointer is used afterwards, so the search must keep the items rather than
        // rebuild them.
        QTest::keyClicks(dialog->findChild<QLineEdit*>("search"), "a");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(assam).center());
        QCOMPARE(await(std::move(picking)), std::optional<QString>("Assam"));
    }

    // Keys pressed after the search text is typed.
    void theKeyboardPicksAsAClickDoes_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<int>>("keys");
        // A test column accepts only its exact type, so the rows wrap their text in Answer instead
        // of streaming a plain string.
        QTest::addColumn<std::optional<QString>>("chosen");
        using Answer = std::optional<QString>;
        QTest::newRow("Enter on the only match") << "ker" << QList<int>{Qt::Key_Return} << Answer("Kerala");
        // With three matches and none current, Return must leave the dialog open. The Escape then
        // ends it; without that key the await would never finish.
        QTest::newRow("Enter with several shown and none current")
            << "pradesh" << QList<int>{Qt::Key_Return, Qt::Key_Escape} << Answer();
        QTest::newRow("Down then Enter") << "" << QList<int>{Qt::Key_Down, Qt::Key_Enter} << Answer("Andhra Pradesh");
        // "pradesh" leaves rows 0, 2 and 4. The first Down lands on row 0 and the second passes
        // the hidden Assam in row 1 to reach row 2.
        QTest::newRow("Down twice skips hidden rows")
            << "pradesh" << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Return} << Answer("Himachal Pradesh");
        QTest::newRow("Up from the end") << "" << QList<int>{Qt::Key_Up, Qt::Key_Return} << Answer("Uttar Pradesh");
        QTest::newRow("Escape closes") << "as" << QList<int>{Qt::Key_Escape} << Answer();
    }

    void theKeyboardPicksAsAClickDoes()
    {
        QFETCH(QString, query);
        QFETCH(QList<int>, keys);
        QFETCH(std::optional<QString>, chosen);
        auto* opener = new QLineEdit(m_screen.get());
        opener->show();
        QApplication::setActiveWindow(m_screen.get());
        QVERIFY(QTest::qWaitForWindowActive(m_screen.get()));
        // The opener gets the focus before the dialog appears, so the last check can tell that
        // closing the dialog gives it back.
        opener->setFocus();
        QCOMPARE(QApplication::focusWidget(), opener);
        auto picking = ui::pickFromList(m_screen.get(), states());
        auto* dialog = m_screen->findChild<ui::SearchableListDialog*>();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QTest::keyClicks(dialog->findChild<QLineEdit*>("search"), query);
        // The focused widget is asked for again before each key, since a key may have moved the
        // focus.
        for (const int key : keys)
            QTest::keyClick(dialog->focusWidget(), Qt::Key(key));
        QCOMPARE(await(std::move(picking)), chosen);
        QTRY_COMPARE(m_screen->focusWidget(), opener);
    }

private:
    static inline const QStringList kStates{"Andhra Pradesh", "Assam", "Himachal Pradesh", "Kerala", "Uttar Pradesh"};

    static ui::SearchableList states()
    {
        return {.title = "Select State",
                .searchHint = "Search state...",
                .emptyText = "No states match search query",
                .items = kStates,
                .selected = "Kerala"};
    }

    std::unique_ptr<QWidget> m_screen;
};

LARKMEND_TEST_MAIN(SearchableListDialogTest)
#include "tst_searchable_list_dialog.moc"
