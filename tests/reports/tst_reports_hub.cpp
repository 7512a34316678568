/*
 * Checks the page that leads to the reports: its headings and cards, the grid that sizes the
 * cards, and opening and leaving a report inside the section. A card is tied to its page through a
 * registry of factories keyed by report, which also decides whether the card can be pressed. The
 * opening test puts a simple page of its own into that registry, reaches it by click and by key,
 * and then restores the earlier entry.
 */
#include "test_registry.h"

#include "company_session.h"
#include "database_fixture.h"
#include "stored_rows.h"

#include "reports/report_catalog.h"
#include "reports/reports_hub_screen.h"
#include "reports/reports_section.h"
#include "shell/app_scope.h"
#include "shell/navigation_state.h"
#include "shell/page_area.h"
#include "ui/navigator.h"
#include "ui/title_bar.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace larkmend;

namespace {

// A report page standing in for one that is not built yet: a title bar over nothing.
QWidget* makeStandInPage(shell::AppScope&)
{
    // Made without a parent, as a factory is handed none. The object name is how the test
    // recognises the page.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("standInReport"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new ui::TitleBar(QStringLiteral("Warranty Claims"), page));
    layout->addStretch();
    return page;
}

// findChildren goes through children in order, and the hub test relies on that when it compares
// the cards as one ordered list.
QList<reports::ReportHubCardButton*> cards(const QWidget& hub)
{
    return hub.findChildren<reports::ReportHubCardButton*>();
}

// Compares the whole button text with the title and gives null when no card matches.
reports::ReportHubCardButton* cardTitled(const QWidget& hub, const QString& title)
{
    for (reports::ReportHubCardButton* card : cards(hub))
        if (card->text() == title)
            return card;
    return nullptr;
}

} // namespace

class ReportsHubTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_fixture = std::make_unique<test::DatabaseFixture>();
        m_session = std::make_unique<test::CompanySession>();
    }

    void cleanup()
    {
        // The session was made after the database fixture, so it goes first.
        m_session.reset();
        m_fixture.reset();
    }

    // Three groups, fourteen cards, in the hub's order and words.
    void theHubShowsTheThreeGroupsOfCards()
    {
        reports::ReportsHubScreen hub(m_session->scope());
        QStringList headings;
        for (const QLabel* heading : hub.findChildren<QLabel*>(QStringLiteral("reportGroup")))
            headings << heading->text();
        QCOMPARE(headings, (QStringList{"Accounting & GST", "Inventory & Tracking", "Operations & Service Analytics"}));
        QCOMPARE(hub.findChild<QLabel*>(QStringLiteral("title"))->text(), QStringLiteral("Reports Hub"));

        QStringList shown;
        for (const reports::ReportHubCardButton* card : cards(hub))
            shown << card->card().title + " | " + card->card().subtitle;
        QCOMPARE(shown, (QStringList{
                            "Daybook | Daily financial transactions",
                            "Profit & Loss | Income vs Expenses",
                            "Payment Mode Report | Revenue by payment methods",
                            "GSTR-1 | Outward supplies report",
                            "GSTR-3B | Output Tax vs ITC",
                            "GST Sales Register | Detailed GST Sales",
                            "GST Purchase Register | Detailed GST Purchases",
                            "Tax Liability Summary | Net payable tax summary",
                            "Suppressed ITC Tracking | Unclaimed ITC from non-GST sales",
                            "Inventory Stock Summary | Stock levels and valuation",
                            "Serial/IMEI Tracking | Lifecycle of individual items",
                            "Repair Job Analytics | Job status & conversion rates",
                            "Engineer Performance | Technician success & revenue",
                            "Warranty Claims | RMA and claim history",
                        }));
        // A card opens a page only once its report has one.
        for (const reports::ReportHubCardButton* card : cards(hub))
            QCOMPARE(card->isEnabled(), reports::reportPageFactory(card->card().report) != nullptr);
    }

    // Cells at most 350 wide, 16 apart, 2.6 times as wide as high.
    void theGridFitsCellsToTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("cellWidth");
        QTest::newRow("one cell wide") << 350 << 1 << 350;
        // The columns are the fewest that keep a cell within 350. At 351 one cell would be too
        // wide, so two share 351 - 16 = 335, or 167.5 each, given here as 168.
        QTest::newRow("a pixel more") << 351 << 2 << 168;
        QTest::newRow("narrow window") << 652 << 2 << 318;
        // Three columns would give (1100 - 32) / 3 = 356, so four are needed: (1100 - 48) / 4 =
        // 263.
        QTest::newRow("wide window") << 1100 << 4 << 263;
    }

    void theGridFitsCellsToTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(int, cellWidth);
        reports::ReportCardGrid grid;
        QList<QWidget*> cells;
        // Five cells fill more than one row even at four columns, so wrapping is tested at each
        // width.
        for (int i = 0; i < 5; ++i) {
            cells << new QWidget;
            grid.addCard(cells.last());
        }
        grid.show();
        // A height of 10 fits no row, so the last check holds only if the grid sets its own
        // height.
        grid.resize(width, 10);
        QCOMPARE(grid.columns(), columns);
        // Taken from the width before rounding: 167.5 / 2.6 = 64.4 gives 64.
        const int cellHeight = qRound(((width - 16.0 * (columns - 1)) / columns) / 2.6);
        // One pixel of slack, because a width such as 167.5 has to go to a whole pixel either way.
        QVERIFY(qAbs(cells[0]->width() - cellWidth) <= 1);
        QCOMPARE(cells[0]->height(), cellHeight);
        // right() is the last pixel inside the cell, x + width - 1, so one more is subtracted to
        // get the gap.
        if (columns > 1)
            QCOMPARE(cells[1]->x() - cells[0]->geometry().right() - 1, 16);
        // The cell at index columns starts the second row: with four columns, cell 4 sits at 101 +
        // 16 = 117.
        QCOMPARE(cells[columns % 5]->y(), columns < 5 ? cellHeight + 16 : 0);
        // Rounds up: five cells in two columns take (5 + 1) / 2 = 3 rows.
        const int rows = (5 + columns - 1) / columns;
        QCOMPARE(grid.height(), rows * cellHeight + (rows - 1) * 16);
    }

    // A card pushes its page onto the section's navigator; back returns to the hub.
    void aCardOpensItsPageInsideTheSection()
    {
        // The registry outlives this test, so the entry is kept here to be put back at the end.
        const shell::PageFactory before = reports::reportPageFactory(reports::Report::WarrantyClaims);
        // Comes before the section is built, because the hub's cards are enabled according to the
        // registry.
        reports::registerReportPage(reports::Report::WarrantyClaims, &makeStandInPage);
        reports::ReportsSection section(m_session->scope());
        section.resize(1000, 680);
        section.show();
        auto* hub = qobject_cast<reports::ReportsHubScreen*>(section.navigator().currentPage());
        QVERIFY(hub);
        // The hub is the section's first page: nothing to go back to.
        QVERIFY(hub->findChildren<QToolButton*>(QStringLiteral("back")).isEmpty());

        reports::ReportHubCardButton* card = cardTitled(*hub, "Warranty Claims");
        QVERIFY(card->isEnabled());
        card->click();
        QCOMPARE(section.navigator().depth(), 2);
        QWidget* page = section.navigator().currentPage();
        QCOMPARE(page->objectName(), QStringLiteral("standInReport"));
        QTRY_VERIFY(page->isVisible());
        auto* back = page->findChild<QToolButton*>(QStringLiteral("back"));
        QVERIFY(back->isVisible());
        back->click();
        QCOMPARE(section.navigator().depth(), 1);
        // The same hub object comes back, so the card pointer found earlier can be used again
        // below.
        QCOMPARE(section.navigator().currentPage(), hub);

        // Enter on the focused card opens it as a click does.
        card->setFocus();
        QTest::keyClick(card, Qt::Key_Return);
        QCOMPARE(section.navigator().depth(), 2);
        QCOMPARE(section.navigator().currentPage()->objectName(), QStringLiteral("standInReport"));
        reports::registerReportPage(reports::Report::WarrantyClaims, before);
    }

    // "reports" is the section, and choosing it again builds it afresh.
    void thePageKeyOpensTheSectionAfresh()
    {
        shell::AppScope& scope = m_session->scope();
        shell::PageArea area(scope);
        area.show();
        scope.navigation().selectPage(QStringLiteral("reports"));
        // A QPointer goes null when its page is destroyed, which a plain pointer could not show.
        const QPointer<QWidget> first = area.page();
        QVERIFY(qobject_cast<reports::ReportsSection*>(first.data()));
        scope.navigation().selectPage(QStringLiteral("reports"));
        // The old page may be deleted from the event loop, after selectPage has returned, so its
        // end is waited for.
        QTRY_VERIFY(!first);
        QVERIFY(qobject_cast<reports::ReportsSection*>(area.page()));
    }

private:
    std::unique_ptr<test::DatabaseFixture> m_fixture;
    std::unique_ptr<test::CompanySession> m_session;
};

LARKMEND_TEST_MAIN(ReportsHubTest)
#include "tst_reports_hub.moc"
