/*
 * Runs the daybook and profit and loss loaders against rows written to a database, so that the
 * date limits of the queries are tested together with the sums. Each test inserts rows inside and
 * outside the period, awaits the loader and compares the totals, then passes the loaded figures on
 * to the export.
 */
#include "test_registry.h"

#include "await.h"
#include "report_rows.h"
#include "two_company_fixture.h"

#include "data/report_repository.h"
#include "reports/daybook.h"
#include "reports/profit_loss_figures.h"

#include <QtTest>

using namespace larkmend;
using larkmend::test::await;

class ReportLoadsTest : public test::TwoCompanyTest {
    Q_OBJECT

private slots:
    void aDaysReceiptsAndExpenses()
    {
        const test::ReportRows rows{m_db};
        const qint64 asha = rows.addClient(m_company, "Asha");
        rows.addPayment(m_company, asha, 500.0, "Cash", "2026-12-14");
        // Falls on the next day, so it must not raise the 500 received on the 14th.
        rows.addPayment(m_company, asha, 70.0, "UPI", "2026-12-15");
        const qint64 rent = rows.addCategory(m_company, "Rent");
        // The stored date carries a time, yet the expense still belongs to the 14th: 120.5 + 79.5
        // = 200.
        rows.addExpense(m_company, rent, 120.5, "2026-12-14T19:00:00", "December");
        rows.addExpense(m_company, rent, 79.5, "2026-12-14");

        const reports::Daybook daybook =
            await(reports::loadDaybook(data::ReportRepository(), m_company, QDate(2026, 12, 14)));
        QCOMPARE(daybook.totalInward, 500.0);
        QCOMPARE(daybook.totalOutward, 200.0);
        const QList<QStringList> lines = reports::daybookExportRows(daybook);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.first(), (QStringList{"Receipt", "Asha", "Cash", "500.00"}));

        // A day without any entries loads as empty lists and zero totals, not as a failure.
        const reports::Daybook empty =
            await(reports::loadDaybook(data::ReportRepository(), m_company, QDate(2026, 12, 16)));
        QVERIFY(empty.receipts.isEmpty() && empty.expenses.isEmpty());
        QCOMPARE(empty.totalInward + empty.totalOutward, 0.0);
    }

    void incomeAgainstExpensesAndParts()
    {
        const test::ReportRows rows{m_db};
        const qint64 asha = rows.addClient(m_company, "Asha");
        rows.addPayment(m_company, asha, 1000.0, "Cash", "2026-12-14");
        rows.addPayment(m_company, asha, 250.0, "Cash", "2026-12-02T10:00:00");
        rows.addExpense(m_company, rows.addCategory(m_company, "Rent"), 1500.0, "2026-12-10");
        // The job is dated 10:00 on the last day of the period, so that day has to count in full.
        // Its part costs 2 x 150.5 = 301.
        rows.addJob(m_company, asha, "2026-12-14T10:00:00.000",
                    R"([{"part":"Screen","qty":2,"price":150.5,"isBillable":false}])");
        // An unreadable parts text adds nothing and must not make the whole load fail.
        rows.addJob(m_company, asha, "2026-12-13T10:00:00.000", "not json");
        // One day before the period starts; if it were included, the parts cost would rise by 999.
        rows.addJob(m_company, asha, "2026-11-30T10:00:00.000",
                    R"([{"part":"Old","qty":1,"price":999,"isBillable":false}])");

        const reports::ProfitLoss figures = await(
            reports::loadProfitLoss(data::ReportRepository(), m_company, QDate(2026, 12, 1), QDate(2026, 12, 14)));
        QCOMPARE(figures.totalIncome, 1250.0);
        QCOMPARE(figures.partsCost, 301.0);
        // 1500 of rent plus 301 of parts. Against an income of 1000 + 250 this leaves 1250 - 1801
        // = -551, which the export shows unsigned as a net loss.
        QCOMPARE(figures.totalExpenses, 1801.0);
        QCOMPARE(figures.net(), -551.0);
        QCOMPARE(reports::profitLossExportRows(figures).last(), (QStringList{"Net Loss", "", "551.00"}));
    }
};

LARKMEND_TEST_GUILESS_MAIN(ReportLoadsTest)
#include "tst_report_loads.moc"
