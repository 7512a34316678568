/*
 * Checks the span of days that a report covers: which record dates fall in it, the month it starts
 * out as, its printed line and the dialog that changes it. Record dates come in as text of
 * differing precision, so membership is tested with strings around both ends. The dialog test runs
 * a coroutine beside the test and lets both advance through the event loop.
 */
#include "test_registry.h"

#include "reports/report_period.h"

#include "ui/date_range_dialog.h"

#include <QtTest>

using namespace larkmend;

namespace {

const reports::ReportPeriod kJanuary{QDate(2025, 1, 1), QDate(2025, 1, 31)};

} // namespace

class ReportPeriodTest : public QObject {
    Q_OBJECT

private slots:
    void aRecordBelongsByItsDay_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("belongs");

        const QDate first = kJanuary.start;
        const QDate last = kJanuary.end;
        // Just after 23:59:59 of the day before the start counts; that second itself does not.
        QTest::newRow("23:59:59.5 the day before") << first << last << "2024-12-31T23:59:59.500" << true;
        // A QDateTime keeps whole milliseconds, so this microsecond would be lost in one and the
        // row would look like the excluded 23:59:59 below.
        QTest::newRow("23:59:59.000001 the day before") << first << last << "2024-12-31T23:59:59.000001" << true;
        QTest::newRow("23:59:59 the day before") << first << last << "2024-12-31T23:59:59" << false;
        QTest::newRow("bare start day") << first << last << "2025-01-01" << true;
        // Rounded up to whole milliseconds, this would land on 1 February and drop out of the
        // period.
        QTest::newRow("last moment of the end day") << first << last << "2025-01-31T23:59:59.999999" << true;
        QTest::newRow("bare end day") << first << last << "2025-01-31" << true;
        QTest::newRow("midnight after the end day") << first << last << "2025-02-01T00:00:00" << false;
        QTest::newRow("bare day after the end") << first << last << "2025-02-01" << false;
        QTest::newRow("unreadable") << first << last << "someday" << false;
        QTest::newRow("empty") << first << last << "" << false;
        // A period of one day takes every time of that day.
        QTest::newRow("one day: midnight") << first << first << "2025-01-01T00:00:00.000" << true;
        QTest::newRow("one day: noon") << first << first << "2025-01-01 12:30" << true;
        QTest::newRow("one day: last second") << first << first << "2025-01-01T23:59:59.999" << true;
        QTest::newRow("one day: next day") << first << first << "2025-01-02T00:00:00" << false;
    }

    void aRecordBelongsByItsDay()
    {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QString, date);
        QFETCH(bool, belongs);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE((reports::ReportPeriod{start, end}.contains(date)), belongs);
    }

    void theDefaultIsTheCalendarMonth_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::newRow("mid January") << QDate(2025, 1, 15) << QDate(2025, 1, 1) << QDate(2025, 1, 31);
        QTest::newRow("leap February") << QDate(2024, 2, 29) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("December") << QDate(2025, 12, 1) << QDate(2025, 12, 1) << QDate(2025, 12, 31);
    }

    void theDefaultIsTheCalendarMonth()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QCOMPARE(reports::ReportPeriod::monthOf(today), (reports::ReportPeriod{start, end}));
    }

    // English month names whatever the PC's language.
    void theLineNamesBothDays()
    {
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::Hindi, QLocale::India));
        const QString line = reports::ReportPeriod{QDate(2025, 3, 5), QDate(2025, 4, 30)}.line();
        // Put back before the comparison, because a failing QCOMPARE leaves the function at once
        // and later tests would run with Hindi as the default.
        QLocale::setDefault(before);
        QCOMPARE(line, QStringLiteral("Report Period: 05 Mar 2025 to 30 Apr 2025"));
    }

    // The picker opens on the period within 2000-01-01..2100-01-01; closed without a range it answers none.
    void thePickerAnswersTheRangeOrNothing()
    {
        QWidget page;
        page.show();
        for (const bool accept : {false, true}) {
            // The outer optional says whether the coroutine has finished, the inner one whether a
            // period was picked. A cancelled dialog thus differs from one still open.
            std::optional<std::optional<reports::ReportPeriod>> answer;
            // Takes what it needs as parameters, which are copied into the coroutine's frame and
            // last across the co_await; captures would live in the lambda object instead.
            auto picking = [](QWidget* parent,
                              std::optional<std::optional<reports::ReportPeriod>>* into) -> QCoro::Task<void> {
                *into = co_await reports::pickReportPeriod(parent, kJanuary);
            };
            // Returns with the dialog still pending. The task is dropped, and the coroutine
            // finishes later from the event loop.
            picking(&page, &answer);
            ui::DateRangeDialog* dialog = nullptr;
            QTRY_VERIFY((dialog = page.findChild<ui::DateRangeDialog*>()) && dialog->isVisible());
            QCOMPARE(dialog->start(), kJanuary.start);
            QCOMPARE(dialog->end(), kJanuary.end);
            dialog->setRange(QDate(1999, 5, 1), QDate(2101, 1, 1));
            QCOMPARE(dialog->start(), QDate(2000, 1, 1));
            QCOMPARE(dialog->end(), QDate(2100, 1, 1));
            // Set in both rounds, so the cancelled one proves that a changed range is thrown away.
            dialog->setRange(QDate(2025, 2, 3), QDate(2025, 2, 3));
            accept ? dialog->accept() : dialog->reject();
            QTRY_VERIFY(answer.has_value());
            if (accept)
                QCOMPARE(*answer, (std::optional(reports::ReportPeriod{QDate(2025, 2, 3), QDate(2025, 2, 3)})));
            else
                QVERIFY(!answer->has_value());
            // The old dialog has to be gone, or the next round's findChild could return it.
            QTRY_VERIFY(!page.findChild<ui::DateRangeDialog*>());
        }
    }
};

LARKMEND_TEST_MAIN(ReportPeriodTest)
#include "tst_report_period.moc"
