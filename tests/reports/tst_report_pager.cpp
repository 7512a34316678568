/*
 * Checks how report rows are cut into pages of 20 and which page numbers are offered. The number
 * rule is tested as a plain function and then through the widget, whose current page, summary
 * text, buttons and slice of rows must agree after a move. The widget is driven by row counts,
 * button clicks and its own request signal, and its state is read back straight afterwards without
 * waiting.
 */
#include "test_registry.h"

#include "reports/report_pager.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using namespace larkmend;

namespace {

// Both ends are included: range(2, 6) gives 2, 3, 4, 5, 6. A last below first gives an empty list.
QList<int> range(int first, int last)
{
    QList<int> numbers;
    for (int each = first; each <= last; ++each)
        numbers << each;
    return numbers;
}

// isHidden reads the button's own state, whereas isVisible would also be false while a parent is
// off screen.
QStringList shownNumbers(const reports::ReportPager& pager)
{
    QStringList texts;
    for (const QPushButton* button : pager.findChildren<QPushButton*>(QStringLiteral("pageButton")))
        if (!button->isHidden())
            texts << button->text();
    return texts;
}

// Gives null for a number with no button in view. The callers use the result unchecked, so ask for
// a number already known to be shown.
QPushButton* numberButton(const reports::ReportPager& pager, int number)
{
    for (QPushButton* button : pager.findChildren<QPushButton*>(QStringLiteral("pageButton")))
        if (!button->isHidden() && button->text() == QString::number(number))
            return button;
    return nullptr;
}

} // namespace

class ReportPagerTest : public QObject {
    Q_OBJECT

private slots:
    void theNumbersFollowThePage_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QList<int>>("numbers");
        QTest::newRow("one page") << 1 << 1 << range(1, 1);
        QTest::newRow("five pages, on the last") << 5 << 5 << range(1, 5);
        QTest::newRow("9 pages, page 1") << 1 << 9 << range(1, 5);
        QTest::newRow("9 pages, page 2") << 2 << 9 << range(1, 5);
        QTest::newRow("9 pages, page 3") << 3 << 9 << range(1, 5);
        // The window holds five numbers centred on the page and is pushed back inside the ends:
        // page 4 starts at 4 - 2 = 2, while page 8 would start at 6 and run to 10, so it starts at
        // 5.
        QTest::newRow("9 pages, page 4") << 4 << 9 << range(2, 6);
        QTest::newRow("9 pages, page 5") << 5 << 9 << range(3, 7);
        QTest::newRow("9 pages, page 6") << 6 << 9 << range(4, 8);
        QTest::newRow("9 pages, page 7") << 7 << 9 << range(5, 9);
        QTest::newRow("9 pages, page 8") << 8 << 9 << range(5, 9);
        QTest::newRow("9 pages, page 9") << 9 << 9 << range(5, 9);
        QTest::newRow("6 pages, page 4") << 4 << 6 << range(2, 6);
    }

    void theNumbersFollowThePage()
    {
        QFETCH(int, page);
        QFETCH(int, pages);
        QFETCH(QList<int>, numbers);
        QCOMPARE(reports::reportPageNumbers(page, pages), numbers);
    }

    // 25 rows: two pages, moved through by the buttons; the page changes without a load.
    void twentyFiveRowsMakeTwoPages()
    {
        reports::ReportPager pager;
        QSignalSpy changes(&pager, &reports::ReportPager::pageChanged);
        pager.setRowCount(25);
        auto* summary = pager.findChild<QLabel*>(QStringLiteral("pagerSummary"));
        auto* previous = pager.findChild<QToolButton*>(QStringLiteral("previousPage"));
        auto* next = pager.findChild<QToolButton*>(QStringLiteral("nextPage"));
        QVERIFY(!pager.isHidden());
        QCOMPARE(summary->text(), QStringLiteral("Showing 1-20 of 25 entries"));
        QCOMPARE(shownNumbers(pager), (QStringList{"1", "2"}));
        QVERIFY(!previous->isEnabled());
        QVERIFY(next->isEnabled());
        // Rows count from 0 and the summary from 1: page 2 is rows 20 to 24 but entries 21-25.
        QCOMPARE(pager.rowsShown(range(0, 24)), range(0, 19));

        next->click();
        QCOMPARE(changes.count(), 1);
        QCOMPARE(summary->text(), QStringLiteral("Showing 21-25 of 25 entries"));
        QVERIFY(previous->isEnabled());
        QVERIFY(!next->isEnabled());
        QCOMPARE(pager.rowsShown(range(0, 24)), range(20, 24));
        QVERIFY(numberButton(pager, 2)->property("current").toBool());

        numberButton(pager, 1)->click();
        QCOMPARE(pager.page(), 1);
        QCOMPARE(changes.count(), 2);

        // A new load starts on the first page again.
        next->click();
        // Page 2 would still exist with 45 rows, which make three pages, so this proves a return
        // to page 1 and not just a limit to the last page.
        pager.setRowCount(45);
        QCOMPARE(pager.page(), 1);
        QCOMPARE(summary->text(), QStringLiteral("Showing 1-20 of 45 entries"));
    }

    // Nine pages: the five numbers move with the page, with no gap marks between them.
    void nineConsecutiveNumbersMove()
    {
        reports::ReportPager pager;
        pager.setRowCount(9 * 20);
        for (const auto& [page, first] : {std::pair{2, 1}, {5, 3}, {8, 5}, {9, 5}}) {
            // The signal allows jumps that the buttons do not: page 8 has no button while 3 to 7
            // are shown.
            emit pager.pageRequested(page);
            QCOMPARE(pager.page(), page);
            QStringList expected;
            for (int each : range(first, first + 4))
                expected << QString::number(each);
            QCOMPARE(shownNumbers(pager), expected);
            for (const QLabel* gap : pager.findChildren<QLabel*>(QStringLiteral("pageGap")))
                QVERIFY(gap->isHidden());
        }
    }

    void noRowsHideThePager()
    {
        reports::ReportPager pager;
        pager.setRowCount(0);
        QVERIFY(pager.isHidden());
        QCOMPARE(pager.firstRow(), 0);
        QCOMPARE(pager.endRow(), 0);
    }
};

LARKMEND_TEST_MAIN(ReportPagerTest)
#include "tst_report_pager.moc"
