/*
 * Checks the dashboard's date, series and axis helpers directly with data tables, then the whole
 * screen against a database holding two companies. The helper tests need no widgets. The screen
 * tests insert their rows first and call dashboard() afterwards, which logs in, shows the screen
 * and waits for its first load. From then on they click chips, tiles or the picker and read back
 * labels, the series and the load counter. Today is pinned to 4 March 2025, so each expected date
 * and sum can be worked out by hand.
 */
#include "await.h"
#include "company_session.h"
#include "console_capture.h"
#include "test_registry.h"
#include "two_company_fixture.h"

#include "shell/app_scope.h"
#include "shell/app_state.h"
#include "shell/dashboard_screen.h"
#include "ui/date_range_dialog.h"
#include "ui/message_bar.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

using namespace larkmend;
using larkmend::test::await;
using shell::DashboardPeriod;

namespace {

// The week that ends here crosses the end of a 28-day February, and the year that ends here starts
// after 29 February 2024, so it has 365 days. Moving this date changes most of the expected values
// below.
const QDate kToday(2025, 3, 4);
using DailyRevenue = QMap<QString, double>;

// A plain function, because the screen is given its address and asks it for the date instead of
// reading the clock.
QDate fixedToday()
{
    return kToday;
}

// Finds the label that shows the title, then the value label by object name under the same parent.
// That parent must hold a "counterValue" label, since the lookup is dereferenced directly. An
// unknown title gives an empty string, which fails the caller's comparison.
QString counterText(const QWidget* screen, const QString& title)
{
    for (const QLabel* label : screen->findChildren<QLabel*>())
        if (label->text() == title)
            return label->parentWidget()->findChild<QLabel*>("counterValue")->text();
    return {};
}

} // namespace

class DashboardTest : public test::TwoCompanyTest {
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and each data row. It hides the base class's
    // cleanup, so that one has to be called by hand.
    void cleanup()
    {
        // The screen was built on *m_scope, so it goes before the scope. In tests that never
        // opened a screen the pointer is null and the delete does nothing.
        delete m_screen;
        m_scope.reset();
        TwoCompanyTest::cleanup();
    }

    void periodsEndToday_data()
    {
        QTest::addColumn<DashboardPeriod>("period");
        QTest::addColumn<std::optional<QDate>>("customStart");
        QTest::addColumn<std::optional<QDate>>("customEnd");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<int>("days");
        const std::optional<QDate> none;
        // Both ends count: 26, 27 and 28 February plus 1 to 4 March make 7 days.
        QTest::newRow("7D") << DashboardPeriod::Week << none << none << QDate(2025, 2, 26) << kToday << 7;
        // A month is a fixed 30 days and not a calendar month: 26 days from 3 to 28 February plus
        // 4 in March.
        QTest::newRow("1M") << DashboardPeriod::Month << none << none << QDate(2025, 2, 3) << kToday << 30;
        QTest::newRow("1Y") << DashboardPeriod::Year << none << none << QDate(2024, 3, 5) << kToday << 365;
        QTest::newRow("one day") << DashboardPeriod::Custom << std::optional(QDate(2024, 1, 9))
                                 << std::optional(QDate(2024, 1, 9)) << QDate(2024, 1, 9) << QDate(2024, 1, 9) << 1;
        QTest::newRow("custom") << DashboardPeriod::Custom << std::optional(QDate(2020, 1, 1))
                                << std::optional(QDate(2020, 1, 31)) << QDate(2020, 1, 1) << QDate(2020, 1, 31) << 31;
        // Custom without picked days falls back to the same seven days as the week.
        QTest::newRow("custom, no days yet")
            << DashboardPeriod::Custom << none << none << QDate(2025, 2, 26) << kToday << 7;
    }

    void periodsEndToday()
    {
        QFETCH(DashboardPeriod, period);
        QFETCH(std::optional<QDate>, customStart);
        QFETCH(std::optional<QDate>, customEnd);
        const shell::ChartRange range = shell::chartRange(period, kToday, customStart, customEnd);
        QTEST(range.start, "start");
        QTEST(range.end, "end");
        QTEST(range.days, "days");
        // Even with no payments the series has a point for each day, with x counted from 0, so a
        // 31-day range ends at x = 30.
        const shell::ChartSeries series = shell::chartSeries(range, {});
        QCOMPARE(series.points.size(), range.days);
        QCOMPARE(series.points.last().x(), range.days - 1);
    }

    void seriesFillsMissingDaysAndTopsAFifthAboveTheLargest_data()
    {
        QTest::addColumn<DailyRevenue>("daily");
        QTest::addColumn<QList<double>>("amounts");
        QTest::addColumn<double>("top");
        // With nothing to scale by, the top of the axis falls back to 1000 instead of 0.
        QTest::newRow("no payments") << DailyRevenue{} << QList<double>{0, 0, 0} << 1000.0;
        // 3 March has no entry and must appear as 0. The top is 500 * 1.2 = 600.
        QTest::newRow("some days") << DailyRevenue{{"2025-03-02", 500.0}, {"2025-03-04", 250.0}}
                                   << QList<double>{500, 0, 250} << 600.0;
        // 5 March is one day past the end. It must neither add a point nor raise the top, which
        // would be 1080 if the 900 counted.
        QTest::newRow("outside the range") << DailyRevenue{{"2025-03-05", 900.0}} << QList<double>{0, 0, 0} << 1000.0;
    }

    void seriesFillsMissingDaysAndTopsAFifthAboveTheLargest()
    {
        QFETCH(DailyRevenue, daily);
        // The day count is given separately and has to agree with the dates: 2, 3 and 4 March are
        // 3 days.
        const shell::ChartRange range{.start = QDate(2025, 3, 2), .end = kToday, .days = 3};
        const shell::ChartSeries series = shell::chartSeries(range, daily);
        QList<double> amounts;
        for (const QPointF& point : series.points)
            amounts << point.y();
        QTEST(amounts, "amounts");
        QTEST(series.topValue, "top");
    }

    // Each expected string is the x position, a space and the label text. Up to 7 days every day
    // is labelled; the 8 and 30 day rows go in steps of 5 with day/month; from 31 days on the step
    // is 30 with month/year. The last day gets a label even when it is off the step.
    void axisLabels_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<int>("days");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("7 days, every day")
            << QDate(2025, 2, 26) << 7 << QStringList{"0 26/2", "1 27/2", "2 28/2", "3 1/3", "4 2/3", "5 3/3", "6 4/3"};
        QTest::newRow("one day") << QDate(2025, 3, 4) << 1 << QStringList{"0 4/3"};
        // The steps give 0 and 5, and the last day, 7, is added to them.
        QTest::newRow("8 days, step 5") << QDate(2025, 3, 1) << 8 << QStringList{"0 1/3", "5 6/3", "7 8/3"};
        QTest::newRow("30 days, step 5") << QDate(2025, 2, 3) << 30
                                         << QStringList{"0 3/2",   "5 8/2",   "10 13/2", "15 18/2",
                                                        "20 23/2", "25 28/2", "29 4/3"};
        // Here the last day, x = 30, is also a step, and it must be labelled just once.
        QTest::newRow("31 days, month/year") << QDate(2020, 1, 1) << 31 << QStringList{"0 1/20", "30 1/20"};
        // The text can repeat: x = 210 is 1 October and x = 240 is 31 October, so both read 10/24.
        // The steps end at 360, and 364 is the added last day.
        QTest::newRow("365 days, step 30")
            << QDate(2024, 3, 5) << 365
            << QStringList{"0 3/24",    "30 4/24",   "60 5/24",   "90 6/24",   "120 7/24", "150 8/24", "180 9/24",
                           "210 10/24", "240 10/24", "270 11/24", "300 12/24", "330 1/25", "360 2/25", "364 3/25"};
        // An invalid start date gives no labels, whatever the day count says.
        QTest::newRow("no range yet") << QDate() << 7 << QStringList{};
    }

    void axisLabels()
    {
        QFETCH(QDate, start);
        QFETCH(int, days);
        QStringList labels;
        // Position and text are joined so that one list comparison covers both, along with their
        // order.
        for (const shell::AxisLabel& label : shell::axisLabels(start, days))
            labels << QString::number(label.x) + ' ' + label.text;
        QTEST(labels, "labels");
    }

    void countersAndIncomeOfTheCurrentCompany()
    {
        const qint64 client = addClient(m_company, false);
        addClient(m_company, true); // deleted clients still count
        addClient(m_other, false);
        // Three jobs, one of them already outwarded, give the 3 inwards and 2 pending expected
        // below.
        addJob(m_company, client, false);
        addJob(m_company, client, true);
        addJob(m_company, client, false);
        addPayment(m_company, client, 1000.4, "2025-03-04"); // today counts in every period
        addPayment(m_company, client, 500, "2025-02-26");
        addPayment(m_company, client, 250, "2025-02-25");  // one day before the week
        addPayment(m_company, client, 2000, "2024-03-05"); // the first day of the year
        // The amount is large enough to spoil every sum below if the other company's payments
        // leaked in.
        addPayment(m_other, addClient(m_other, false), 9999, "2025-03-04");

        shell::DashboardScreen& screen = dashboard();
        QCOMPARE(counterText(&screen, "Total Clients"), QStringLiteral("2"));
        QCOMPARE(counterText(&screen, "Total Inwards"), QStringLiteral("3"));
        QCOMPARE(counterText(&screen, "Pending to Deliver"), QStringLiteral("2"));
        // All four payments add up to 3750.4 although the week is selected, so this counter does
        // not follow the period. The label shows whole rupees.
        QCOMPARE(counterText(&screen, "Payments Received"), QStringLiteral("₹3750"));
        // The week holds 1000.4 + 500 = 1500.4. The 250 falls one day before it.
        QCOMPARE(screen.findChild<QLabel*>("periodRevenue")->text(), QStringLiteral("₹1500"));
        QCOMPARE(screen.series().points.size(), 7);
        QCOMPARE(screen.series().points.first().y(), 500.0);
        QCOMPARE(screen.series().points.last().y(), 1000.4);
        QCOMPARE(screen.series().topValue, 1000.4 * 1.2);

        // Thirty days reach back to 3 February and take in the 250, giving 1750.4. The year adds
        // the 2000 on its very first day, giving 3750.4 and a first point of 2000. The getter
        // keeps the fraction that the labels drop.
        chooseChip(screen, DashboardPeriod::Month);
        QCOMPARE(screen.series().points.size(), 30);
        QCOMPARE(screen.periodRevenue(), 1750.4);
        chooseChip(screen, DashboardPeriod::Year);
        QCOMPARE(screen.series().points.size(), 365);
        QCOMPARE(screen.periodRevenue(), 3750.4);
        QCOMPARE(screen.series().points.first().y(), 2000.0);
    }

    void aCompanyWithoutPaymentsShowsAFlatChart()
    {
        shell::DashboardScreen& screen = dashboard();
        QCOMPARE(counterText(&screen, "Payments Received"), QStringLiteral("₹0"));
        QCOMPARE(screen.findChild<QLabel*>("periodRevenue")->text(), QStringLiteral("₹0"));
        QCOMPARE(screen.series().topValue, 1000.0);
        for (const QPointF& point : screen.series().points)
            QCOMPARE(point.y(), 0.0);
    }

    void customRangeIsPickedOrLeftAsItWas()
    {
        addPayment(m_company, addClient(m_company, false), 300, "2024-01-09");
        shell::DashboardScreen& screen = dashboard();
        // Taken after the first load, so every later count is relative to it.
        const int loads = screen.trendLoads();

        // A cancelled picker leaves the period and the chart.
        chooseChip(screen, DashboardPeriod::Custom, false);
        ui::DateRangeDialog* picker = nullptr;
        // The picker may show only after the click returns, so the lookup is repeated until it
        // finds one. The extra parentheses keep the assignment a single condition.
        QTRY_VERIFY((picker = shownPicker(screen)));
        picker->reject();
        // Gives a reload set off by the rejection a chance to run before the counter is compared.
        QCoreApplication::processEvents();
        QCOMPARE(screen.period(), DashboardPeriod::Week);
        QCOMPARE(screen.trendLoads(), loads);
        QVERIFY(screen.findChild<QPushButton*>("periodChip")->isChecked());

        // A one-day range gives one point.
        chooseChip(screen, DashboardPeriod::Custom, false);
        QTRY_VERIFY((picker = shownPicker(screen)));
        // Both ends lie outside what can be picked, and each is pulled in to its own limit.
        picker->setRange(QDate(2019, 12, 1), kToday.addDays(5));
        QCOMPARE(picker->start(), QDate(2020, 1, 1)); // the first day that can be picked
        QCOMPARE(picker->end(), kToday);              // nothing after today
        picker->setRange(QDate(2024, 1, 9), QDate(2024, 1, 9));
        picker->accept();
        // One load more than the baseline means that neither the cancelled picker nor the two
        // setRange calls loaded anything.
        QTRY_COMPARE(screen.trendLoads(), loads + 1);
        QCOMPARE(screen.period(), DashboardPeriod::Custom);
        QCOMPARE(screen.series().points.size(), 1);
        QCOMPARE(screen.periodRevenue(), 300.0);
        // The single payment of 300 times 1.2.
        QCOMPARE(screen.series().topValue, 360.0);
    }

    // A failing query ends the loading: zeros, one console line and a red message bar.
    void aFailingQueryEndsTheLoading()
    {
        // The table must be gone before dashboard() starts the first load. That helper waits for a
        // finished load, so a failed one has to clear the loading state and be counted too.
        await(m_db.execute("DROP TABLE payments"));
        // Created before the screen, so that what the first load prints is captured.
        test::ConsoleCapture console;
        shell::DashboardScreen& screen = dashboard();
        QCOMPARE(counterText(&screen, "Total Clients"), QStringLiteral("0"));
        QCOMPARE(counterText(&screen, "Payments Received"), QStringLiteral("₹0"));
        // Reads the captured lines afresh on each call, which lets the retry below see output that
        // arrives late.
        const auto errors = [&console] {
            return console.lines().filter(QRegularExpression("^Error loading dashboard: "));
        };
        QTRY_VERIFY(!errors().isEmpty());
        QVERIFY(errors().first().contains("payments"));
        const auto* bar = screen.window()->findChild<ui::MessageBar*>();
        QVERIFY(bar);
        QCOMPARE(bar->tone(), ui::Tone::Failure);
        QVERIFY(bar->text().startsWith("Error loading dashboard: "));
    }

    void switchingTheCompanyReloads()
    {
        addClient(m_other, false);
        shell::DashboardScreen& screen = dashboard();
        QCOMPARE(counterText(&screen, "Total Clients"), QStringLiteral("0"));
        const int loads = screen.trendLoads();
        // Only the session changes here; the screen has to notice by itself. The count going from
        // 0 to 1 shows that it now reads the other company's rows.
        QVERIFY(await(m_scope->session().login("Verma Mobiles", "owner", "owner-pass")));
        QTRY_COMPARE(counterText(&screen, "Total Clients"), QStringLiteral("1"));
        QTRY_COMPARE(screen.trendLoads(), loads + 1);
    }

    void tilesSelectTheirPages()
    {
        shell::DashboardScreen& screen = dashboard();
        for (QToolButton* tile : screen.findChildren<QToolButton*>("dashboardTile"))
            if (tile->text() == "Repair Jobs")
                tile->click();
        // Compared without waiting, so the click must change the page before it returns.
        QCOMPARE(m_scope->navigation().pageKey(), QStringLiteral("inwards"));
        for (QToolButton* tile : screen.findChildren<QToolButton*>("dashboardTile"))
            if (tile->text() == "Profit && Loss")
                tile->click();
        QCOMPARE(m_scope->navigation().pageKey(), QStringLiteral("profit_loss"));
        for (QPushButton* button : screen.findChildren<QPushButton*>())
            if (button->text() == "Sync Data")
                button->click();
        QCOMPARE(m_scope->navigation().pageKey(), QStringLiteral("sync_settings"));
    }

private:
    // Returns the result of the insert, which the callers use as client_id for jobs and payments.
    qint64 addClient(qint64 companyId, bool deleted)
    {
        return await(m_db.insert("clients", {{"company_id", companyId},
                                             {"type", "Customer"},
                                             {"name", "Client"},
                                             {"address", ""},
                                             {"state", ""},
                                             {"email", ""},
                                             {"mobile", ""},
                                             {"gstin", ""},
                                             {"dob", ""},
                                             {"opening_balance", 0.0},
                                             {"source", ""},
                                             {"is_deleted", deleted ? 1 : 0},
                                             {"created_at", "2025-01-01T10:00:00.000"}}));
    }

    void addJob(qint64 companyId, qint64 clientId, bool outwarded)
    {
        sqlite::Row job{{"company_id", companyId},
                        {"client_id", clientId},
                        {"is_outwarded", outwarded ? 1 : 0},
                        {"created_at", "2025-01-01T10:00:00.000"}};
        // The remaining text columns are left blank; the counters are tested through is_outwarded
        // alone.
        for (const char* column :
             {"job_id", "equipment", "product_name_model", "serial_no_imei", "received_on", "part_no", "problems",
              "problem_description", "remarks", "receiving_components", "status"})
            job.insert(column, "");
        await(m_db.insert("inward_entries", job));
    }

    // The date is text in year-month-day form, like the keys of DailyRevenue.
    void addPayment(qint64 companyId, qint64 clientId, double amount, const QString& date)
    {
        await(m_db.insert("payments", {{"company_id", companyId},
                                       {"client_id", clientId},
                                       {"amount", amount},
                                       {"payment_mode", "Cash"},
                                       {"date", date},
                                       {"type", "Received"},
                                       {"created_at", "2025-01-01T10:00:00.000"}}));
    }

    // The dashboard of the owner of "Sharma Repairs", shown and loaded.
    shell::DashboardScreen& dashboard()
    {
        // Call this once per test: assigning a new scope destroys the previous one, on which an
        // earlier screen would still depend.
        m_scope = test::loggedInScope("Sharma Repairs", "owner", "owner-pass");
        m_screen = new shell::DashboardScreen(*m_scope, &fixedToday);
        m_screen->resize(1000, 800);
        m_screen->show();
        // Not loading could also be true before the first load begins, hence the check on the
        // counter. The method must return a reference, so it aborts on a timeout where QVERIFY
        // would need a plain return.
        if (!QTest::qWaitFor([this] { return !m_screen->isLoading() && m_screen->trendLoads() > 0; }, 10000))
            qFatal("the dashboard did not load");
        return *m_screen;
    }

    // Hidden pickers are skipped, so one that was rejected earlier is not mistaken for the new
    // one. Null means none is showing yet, and callers retry.
    static ui::DateRangeDialog* shownPicker(const QWidget& screen)
    {
        for (auto* picker : screen.findChildren<ui::DateRangeDialog*>())
            if (picker->isVisible())
                return picker;
        return nullptr;
    }

    // Clicks the chip whose text matches the period's label and waits for one more load. Pass
    // false for Custom, which opens the picker and loads nothing until that is accepted.
    void chooseChip(shell::DashboardScreen& screen, DashboardPeriod period, bool wait = true)
    {
        // Read before the click, or a load that finishes quickly would already be in the baseline.
        const int loads = screen.trendLoads();
        for (QPushButton* chip : screen.findChildren<QPushButton*>("periodChip"))
            if (chip->text() == shell::periodLabel(period))
                chip->click();
        if (wait)
            QTRY_COMPARE(screen.trendLoads(), loads + 1);
    }

    std::unique_ptr<shell::AppScope> m_scope;
    // Becomes null by itself when the screen is deleted, so cleanup can run again without a second
    // delete.
    QPointer<shell::DashboardScreen> m_screen;
};

LARKMEND_TEST_MAIN(DashboardTest)
#include "tst_dashboard.moc"
