/*
 * Checks which page buttons, gaps and entry range a pager shows for a given page, and which pages
 * its buttons ask for. The helpers read the pager from outside, by its layout and its children's
 * object names, and pass over hidden widgets. One test feeds setPage a table of cases; another
 * connects pageRequested back to setPage, so that each click starts from the page the click before
 * it led to. Pages count from 1 throughout.
 */
#include "test_registry.h"

#include "ui/pager.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace larkmend;

namespace {

// The page buttons' texts and the "…" between them, from left to right.
QStringList shownPageButtons(const ui::Pager& pager)
{
    QStringList texts;
    // The layout is walked because its order is the order on screen, which findChildren does not
    // promise. Items without a widget, such as spacers, are skipped.
    for (int at = 0; at < pager.layout()->count(); ++at) {
        const QWidget* widget = pager.layout()->itemAt(at)->widget();
        if (!widget || widget->isHidden())
            continue;
        // Only these two object names count, so the arrow buttons and the summary stay out of the
        // list.
        if (const auto* button = qobject_cast<const QPushButton*>(widget);
            button && button->objectName() == QStringLiteral("pageButton"))
            texts << button->text();
        else if (const auto* gap = qobject_cast<const QLabel*>(widget);
                 gap && gap->objectName() == QStringLiteral("pageGap"))
            texts << gap->text();
    }
    return texts;
}

// Joins the texts of all buttons marked current, so two marked at once give something like "3,4"
// and none gives an empty string; neither equals a page number.
QString currentPageButton(const ui::Pager& pager)
{
    QStringList current;
    for (const QPushButton* button : pager.findChildren<QPushButton*>(QStringLiteral("pageButton")))
        if (!button->isHidden() && button->property("current").toBool())
            current << button->text();
    return current.join(QLatin1Char(','));
}

// Gives null when the page has no button in the present window. The callers click the result
// unchecked, so they may only ask for a page that is shown at that moment.
QPushButton* pageButton(const ui::Pager& pager, const QString& text)
{
    for (QPushButton* button : pager.findChildren<QPushButton*>(QStringLiteral("pageButton")))
        if (!button->isHidden() && button->text() == text)
            return button;
    return nullptr;
}

// Both ends are included: range(1, 3) gives 1, 2, 3, the buttons expected where no page is left
// out.
QStringList range(int first, int last)
{
    QStringList pages;
    for (int page = first; page <= last; ++page)
        pages << QString::number(page);
    return pages;
}

} // namespace

class PagerTest : public QObject {
    Q_OBJECT

private slots:
    void showsTheWindowOfPagesAndTheRange_data()
    {
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("rowsShown");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<bool>("previous");
        QTest::addColumn<bool>("next");

        // Twelve pages of twenty: the first and the last page, and three pages around the current one that stop
        // short of either end; "…" where pages are left out.
        const auto window = [](int middle) {
            QStringList pages{QStringLiteral("1")};
            // Middle 3 gives 2, 3, 4, which follow 1 directly, so no gap is due; middle 4 gives 3,
            // 4, 5 and leaves out page 2.
            if (middle - 1 > 2)
                pages << QStringLiteral("…");
            pages << QString::number(middle - 1) << QString::number(middle) << QString::number(middle + 1);
            // The same at the far end: middle 10 ends at 11, right before 12, while middle 9 ends
            // at 10 and leaves out page 11.
            if (middle + 1 < 11)
                pages << QStringLiteral("…");
            return pages << QStringLiteral("12");
        };
        // The middle is the page held between 3 and 10, so pages 1 and 2 show the same buttons as
        // page 3, and 11 and 12 the same as 10. Page 4 has the range (4 - 1) * 20 + 1 = 61 to 80.
        for (const auto& [page, middle] : {std::pair{1, 3}, {2, 3}, {3, 3}, {4, 4}, {9, 9}, {11, 10}, {12, 10}})
            QTest::addRow("12 pages, page %d", page)
                << 20 << 240 << page << 20 << window(middle)
                << QStringLiteral("Showing %1-%2 of 240 entries").arg((page - 1) * 20 + 1).arg(page * 20) << (page > 1)
                << (page < 12);

        // The third page of 20 starts at 41 and holds 5 rows, so the range must end at 45, not at
        // 60.
        QTest::newRow("45 rows, last page")
            << 20 << 45 << 3 << 5 << range(1, 3) << QStringLiteral("Showing 41-45 of 45 entries") << true << false;
        // Five pages are the first, the last and the three between them, so there is no room for a
        // gap.
        QTest::newRow("5 pages, all shown")
            << 10 << 50 << 5 << 10 << range(1, 5) << QStringLiteral("Showing 41-50 of 50 entries") << true << false;
        QTest::newRow("one page of ten") << 10 << 7 << 1 << 7 << range(1, 1)
                                         << QStringLiteral("Showing 1-7 of 7 entries") << false << false;
    }

    void showsTheWindowOfPagesAndTheRange()
    {
        QFETCH(int, pageSize);
        QFETCH(int, total);
        QFETCH(int, page);
        QFETCH(int, rowsShown);
        QFETCH(QStringList, buttons);
        QFETCH(QString, summary);
        QFETCH(bool, previous);
        QFETCH(bool, next);

        ui::Pager pager(pageSize);
        pager.setPage(page, total, rowsShown);
        QVERIFY(!pager.isHidden());
        QCOMPARE(shownPageButtons(pager), buttons);
        QCOMPARE(currentPageButton(pager), QString::number(page));
        QCOMPARE(pager.findChild<QLabel*>(QStringLiteral("pagerSummary"))->text(), summary);
        QCOMPARE(pager.findChild<QToolButton*>(QStringLiteral("previousPage"))->isEnabled(), previous);
        QCOMPARE(pager.findChild<QToolButton*>(QStringLiteral("nextPage"))->isEnabled(), next);
    }

    void anEmptyListShowsNoPager()
    {
        ui::Pager pager(20);
        // A filled page comes first, so the empty list has to hide a pager that was already set
        // up.
        pager.setPage(2, 45, 20);
        pager.setPage(1, 0, 0);
        QVERIFY(pager.isHidden());
    }

    // A screen that answers a request at once updates the pager from inside the button's click.
    void buttonsAskForTheirPage()
    {
        ui::Pager pager(20);
        QSignalSpy requested(&pager, &ui::Pager::pageRequested);
        connect(&pager, &ui::Pager::pageRequested, &pager, [&pager](int page) { pager.setPage(page, 240, 20); });
        pager.setPage(5, 240, 20);

        // From page 5 the clicks lead to 4, then back to 3, forward to 4 and 5, and last to 12.
        // The arrows reach these pages only because the handler has moved the pager before the
        // next click.
        QTest::mouseClick(pageButton(pager, QStringLiteral("4")), Qt::LeftButton);
        QCOMPARE(shownPageButtons(pager), (QStringList{"1", "…", "3", "4", "5", "…", "12"}));
        QTest::mouseClick(pager.findChild<QToolButton*>(QStringLiteral("previousPage")), Qt::LeftButton);
        QTest::mouseClick(pager.findChild<QToolButton*>(QStringLiteral("nextPage")), Qt::LeftButton);
        QTest::mouseClick(pager.findChild<QToolButton*>(QStringLiteral("nextPage")), Qt::LeftButton);
        QTest::mouseClick(pageButton(pager, QStringLiteral("12")), Qt::LeftButton);
        // Five clicks make exactly five requests, so setPage must not emit pageRequested itself,
        // neither at the start nor from within the handler.
        QCOMPARE(requested.size(), 5);
        QCOMPARE(requested.at(0).at(0).toInt(), 4);
        QCOMPARE(requested.at(1).at(0).toInt(), 3);
        QCOMPARE(requested.at(2).at(0).toInt(), 4);
        QCOMPARE(requested.at(3).at(0).toInt(), 5);
        QCOMPARE(requested.at(4).at(0).toInt(), 12);
        QCOMPARE(pager.page(), 12);
    }
};

LARKMEND_TEST_MAIN(PagerTest)
#include "tst_pager.moc"
