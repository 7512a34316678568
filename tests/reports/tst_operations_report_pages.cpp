/*
 * Opens report pages on a fresh database and a logged-in company and checks what they show: cards,
 * table pages, layout at different widths and whether the export button can be used. A typical
 * case stores its rows first, then shows a page and waits until it has stopped loading, because
 * the data arrives after the page is shown. Database and session are made anew for each case, and
 * rows are written past the pages, through the database or the repositories.
 */
#include "test_registry.h"

#include "await.h"
#include "card_values.h"
#include "company_session.h"
#include "database_fixture.h"
#include "report_rows.h"
#include "stored_rows.h"

#include "data/app_database.h"
#include "data/business_repository.h"
#include "data/date_time_text.h"
#include "data/inward_entries_state.h"
#include "reports/job_report_screens.h"
#include "reports/report_catalog.h"
#include "reports/report_pager.h"
#include "reports/report_split_view.h"
#include "reports/serial_tracking_screen.h"
#include "reports/stock_summary_screen.h"
#include "ui/summary_cards.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace larkmend;
using larkmend::test::await;
using larkmend::test::cardValues;

namespace {

// Gives the time in the text form stored for jobs; the count of minutes reaches back into the
// past, so 0 is now.
QString nowText(int minutesAgo = 0)
{
    return data::dateTimeText({QDateTime::currentDateTime().addSecs(-60 * minutesAgo)});
}

} // namespace

// The stock, serial and job report pages as the hub opens them, on the logged-in company.
class OperationsReportPagesTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // The session comes after the database and goes before it in cleanup(), so it is not left
        // without one.
        m_fixture = std::make_unique<test::DatabaseFixture>();
        m_session = std::make_unique<test::CompanySession>();
        m_db = m_fixture->database();
    }

    void cleanup()
    {
        m_session.reset();
        m_fixture.reset();
    }

    void theHubOpensEveryPage()
    {
        // Checks that the catalogue has a factory for each of the five pages; none of them is
        // built here.
        for (const reports::Report report :
             {reports::Report::StockSummary, reports::Report::SerialTracking, reports::Report::JobAnalytics,
              reports::Report::EngineerPerformance, reports::Report::WarrantyClaims})
            QVERIFY(reports::reportPageFactory(report) != nullptr);
    }

    // Without jobs, a technician still has a line of zeros; the figures and the leaderboard are tabs below 900
    // logical pixels.
    void theLeaderboardOpensOnTheMonthsJobs()
    {
        const test::ReportRows rows{m_db};
        const qint64 client = rows.addClient(company(), "Asha");
        rows.addUser(company(), "Ravi", "Technician");
        const qint64 meena = rows.addUser(company(), "Meena", "Technician");
        const qint64 done = rows.addJob(company(), client, nowText(), "[]");
        // Writes the billed state straight into the row, so the job counts as completed without a
        // bill being saved.
        await(m_db.update("inward_entries", {{"assigned_to", meena}, {"status", "Billed"}, {"amount_by_engg", 650.0}},
                          "id = ?", {done}));

        reports::EngineerPerformanceScreen page(m_session->scope());
        page.resize(1200, 700);
        page.show();
        QTRY_VERIFY(!page.isLoading());
        QCOMPARE(reports::engineerExportRows(page.rows()),
                 (QList<QStringList>{{"Meena", "1", "1", "0", "0", "100.0%", "650"},
                                     {"Ravi", "0", "0", "0", "0", "0.0%", "0"}}));
        QCOMPARE(cardValues(page.cards(), 3), (QStringList{"1", "1", "₹650"}));
        QVERIFY(page.exportButton()->isEnabled());
        QVERIFY(!page.splitView()->isTabbed());

        // The width is now below the limit, and the switch may follow a little later, hence the
        // retry.
        page.resize(700, 700);
        QTRY_VERIFY(page.splitView()->isTabbed());
        const QTabWidget* tabs = page.splitView()->tabs();
        QCOMPARE(tabs->tabText(0), QStringLiteral("Summary"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Leaderboard"));
        QCOMPARE(tabs->currentIndex(), 0);
    }

    // 41 jobs give pages of 20, 20 and 1, and the export has them all; a job booked while the page is open is
    // listed without leaving it.
    void analyticsPageTheMonthsJobs()
    {
        const test::ReportRows rows{m_db};
        const qint64 client = rows.addClient(company(), "Asha");
        for (int job = 0; job < 41; ++job)
            rows.addJob(company(), client, nowText(job), "[]");
        reports::JobAnalyticsScreen page(m_session->scope());
        page.resize(1200, 700);
        page.show();
        QTRY_VERIFY(!page.isLoading());
        QCOMPARE(page.figures().total, 41);
        QCOMPARE(page.table()->model()->rowCount(), 20);
        // Page numbers start at 1. The third page holds what two full ones leave, 41 - 40 = 1 row.
        page.pager()->pageRequested(3);
        QCOMPARE(page.table()->model()->rowCount(), 1);
        QCOMPARE(reports::jobAnalyticsExportRows(page.jobs()).size(), 41);

        // Saves through a separate state object without telling the page, which has to notice the
        // new job by itself. With 42 jobs page 3 stays open and grows to 42 - 40 = 2 rows.
        data::InwardEntriesState jobs;
        QVERIFY(await(jobs.saveJob(test::newJobEntry(company(), client), {})));
        QTRY_COMPARE(page.figures().total, 42);
        QCOMPARE(page.pager()->page(), 3);
        QCOMPARE(page.table()->model()->rowCount(), 2);
    }

    // Beside the figures at the size the program opens in, a six-digit job number and the device stay readable and
    // the listing scrolls sideways to what does not fit.
    void theAnalyticsListingScrollsRatherThanCuts()
    {
        const test::ReportRows rows{m_db};
        rows.addJob(company(), rows.addClient(company(), "Asha"), nowText(), "[]");
        reports::JobAnalyticsScreen page(m_session->scope());
        page.resize(940, 620);
        page.show();
        QTRY_VERIFY(!page.isLoading());
        QTableView* table = page.table();
        // Measured with the table's own font plus 8 pixels, so the check holds whatever font the
        // machine has.
        QVERIFY(table->columnWidth(1) >= table->fontMetrics().horizontalAdvance("JOB-100000") + 8);
        QVERIFY(table->columnWidth(3) >= 140);
        // A maximum above 0 means the columns together are wider than the view.
        QVERIFY(table->horizontalScrollBar()->maximum() > 0);
    }

    void anEmptyPeriodHasNoClaimsToExport()
    {
        const test::ReportRows rows{m_db};
        // This job is not marked as a return case: the month has work but no claims, which is what
        // must disable the export.
        rows.addJob(company(), rows.addClient(company(), "Asha"), nowText(), "[]");
        reports::WarrantyClaimsScreen page(m_session->scope());
        page.show();
        QTRY_VERIFY(!page.isLoading());
        QVERIFY(page.claims().isEmpty());
        QCOMPARE(cardValues(page.cards(), 3), (QStringList{"0", "0", "0"}));
        QVERIFY(!page.exportButton()->isEnabled());
    }

    // 45 products give pages of 20, 20 and 5 rows and an export of all 45; a shop without products shows zeros.
    void theStockSummaryPagesItsProducts()
    {
        {
            // Has its own block so that this page is gone before the products are added.
            reports::StockSummaryScreen empty(m_session->scope());
            empty.show();
            QTRY_VERIFY(!empty.isLoading());
            QCOMPARE(cardValues(empty.cards(), 3), (QStringList{"0", "₹0.00", "0"}));
            QVERIFY(empty.pager()->isHidden());
            QVERIFY(!empty.exportButton()->isEnabled());
        }
        const data::BusinessRepository business;
        // Two-digit numbers, Part 00 to Part 44, keep the names in number order when sorted as
        // text.
        for (int product = 0; product < 45; ++product)
            await(business.insertProductWithOpeningStock(
                {.companyId = company(), .name = QStringLiteral("Part %1").arg(product, 2, 10, QLatin1Char('0'))}, 1));
        reports::StockSummaryScreen page(m_session->scope());
        page.resize(1200, 700);
        page.show();
        QTRY_VERIFY(!page.isLoading());
        QList<int> pageRows;
        for (int shown = 1; shown <= 3; ++shown) {
            page.pager()->pageRequested(shown);
            pageRows << page.table()->model()->rowCount();
        }
        QCOMPARE(pageRows, (QList<int>{20, 20, 5}));
        QCOMPARE(reports::stockSummaryExportRows(page.rows()).size(), 45);
        QCOMPARE(page.cards()->columns(), 3);
        page.resize(560, 700);
        QTRY_COMPARE(page.cards()->columns(), 1);
    }

    // A query of spaces starts nothing; a search started while another runs replaces it.
    void theLastSearchDecides()
    {
        const data::BusinessRepository business;
        // With an opening stock of 0, the history to be found comes from the two purchases below.
        const qint64 product =
            await(business.insertProductWithOpeningStock({.companyId = company(), .name = "Moto G5"}, 0));
        // Invoice and serial number are the same text, so the subtitle tells which purchase the
        // search found.
        for (const char* serial : {"AAA-1", "BBB-2"})
            await(business.insertPurchase({.companyId = company(),
                                           .productId = product,
                                           .quantity = 1,
                                           .date = {QDateTime(QDate(2026, 12, 1), QTime(10, 0))},
                                           .sellerName = "Kumar",
                                           .invoiceNo = serial,
                                           .serialNo = serial}));
        reports::SerialTrackingScreen page(m_session->scope());
        page.show();
        QVERIFY(!page.exportButton()->isEnabled());
        // Counts finished loads, which shows whether a replaced search still reported its result.
        QSignalSpy loaded(&page, &reports::ReportPage::loaded);
        page.track(QStringLiteral("   "));
        QVERIFY(!page.isLoading());

        // The search for aaa is still running when bbb starts. Exactly one load must be reported,
        // and its one event must come from BBB-2; this also shows that part of a serial in lower
        // case is enough.
        page.field()->setText(QStringLiteral("bbb"));
        page.track(QStringLiteral("aaa"));
        page.track(QStringLiteral("bbb"));
        QTRY_VERIFY(!page.isLoading());
        QTRY_COMPARE(loaded.size(), 1);
        QCOMPARE(page.events().size(), 1);
        QCOMPARE(page.events().first().subtitle, QStringLiteral("Vendor: Kumar | Invoice: BBB-2"));
        QVERIFY(page.exportButton()->isEnabled());

        // This time the search goes through the field and the button. Finding nothing is still a
        // finished load, so the count rises to 2, and an empty result disables the export again.
        page.field()->setText(QStringLiteral("zzz"));
        page.trackButton()->click();
        QTRY_COMPARE(loaded.size(), 2);
        QVERIFY(page.events().isEmpty());
        QCOMPARE(page.shownResult()->objectName(), QStringLiteral("noHistory"));
        QVERIFY(!page.exportButton()->isEnabled());
    }

private:
    qint64 company() const { return m_session->companyId(); }

    // Declared before the session so that it outlives it on destruction too, in the same order as
    // in cleanup().
    std::unique_ptr<test::DatabaseFixture> m_fixture;
    std::unique_ptr<test::CompanySession> m_session;
    sqlite::Database m_db;
};

LARKMEND_TEST_MAIN(OperationsReportPagesTest)
#include "tst_operations_report_pages.moc"
