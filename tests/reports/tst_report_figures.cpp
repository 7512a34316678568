/*
 * Checks the figures and export rows of the reports on records built in memory, with no database
 * behind them. The table-driven tests come in pairs: the slot ending in `_data` declares columns
 * and rows, and Qt Test runs its namesake once for each row, which fetches the columns by the same
 * names. The payment and daybook tests get their records from one helper, whose default values
 * reappear in the expected export rows. Amounts are compared as numbers for the totals and as
 * two-decimal text for the exports.
 */
#include "test_registry.h"

#include "data/report_repository.h"
#include "reports/daybook.h"
#include "reports/payment_mode_figures.h"
#include "reports/profit_loss_figures.h"

#include <QtTest>

using namespace larkmend;
using namespace larkmend::reports;

namespace {

// The defaults describe a payment by a live client named Asha. An absent `client` and `live` set
// to false are separate cases, because a payment can still carry a name while its client no longer
// counts as live.
data::PaymentWithClient payment(double amount, const QString& mode, const QString& date = "2026-12-14",
                                std::optional<QString> client = QStringLiteral("Asha"), bool live = true)
{
    data::PaymentWithClient p;
    p.payment.amount = amount;
    p.payment.paymentMode = mode;
    p.payment.date = date;
    p.payment.type = QStringLiteral("Advance");
    p.payment.remarks = QStringLiteral("Counter");
    p.clientName = std::move(client);
    p.clientLive = live;
    return p;
}

} // namespace

class ReportFiguresTest : public QObject {
    Q_OBJECT

private slots:
    void paymentModeTotals_data()
    {
        // Each text packs one payment as amount and mode, split again at the first bar.
        QTest::addColumn<QStringList>("payments");  // "amount|mode"
        QTest::addColumn<QList<double>>("figures"); // total, cash, UPI or wallet, bank or card, other
        QTest::newRow("none") << QStringList{} << QList<double>{0, 0, 0, 0, 0};
        // Bank transfer and card share one figure, so 300 + 200 gives the 500 in the fourth place.
        QTest::newRow("the four words") << QStringList{"1000|Cash", "250.75|UPI", "300|Bank Transfer", "200|Card"}
                                        << QList<double>{1750.75, 1000, 250.75, 500, 0};
        QTest::newRow("a wallet counts with UPI")
            << QStringList{"80|Wallet", "20|UPI"} << QList<double>{100, 0, 100, 0, 0};
        // The match is exact: the lower-case "cash" and the "UPI " with its trailing space are
        // both unrecognised, so 100 + 50 ends up in the last figure.
        QTest::newRow("another letter case") << QStringList{"100|cash", "50|UPI "} << QList<double>{150, 0, 0, 0, 150};
        // A combined text is divided by the amounts in its brackets, not counted whole under its
        // first mode: 750 becomes 500 for UPI and 250 for cash.
        QTest::newRow("a combined text") << QStringList{"750|UPI (₹500.0), Cash (₹250.0)"}
                                         << QList<double>{750, 250, 500, 0, 0};
        QTest::newRow("one mode with its amount")
            << QStringList{"99.5|Card (₹99.5)"} << QList<double>{99.5, 0, 0, 99.5, 0};
        QTest::newRow("an unknown mode") << QStringList{"300|Cheque", "100|Unknown"}
                                         << QList<double>{400, 0, 0, 0, 400};
        // What the bracketed amounts don't cover goes to the last figure, so the parts still add
        // up to the total: 300 - 100 of cash leaves 200.
        QTest::newRow("a part without amount")
            << QStringList{"300|Cash (₹100.0), Cheque"} << QList<double>{300, 100, 0, 0, 200};
        // An unreadable amount is treated like a missing one. Nothing is credited to UPI, and the
        // 200 left after the cash part falls to the last figure.
        QTest::newRow("an amount that is no number")
            << QStringList{"300|UPI (₹abc), Cash (₹100.0)"} << QList<double>{300, 100, 0, 0, 200};
    }

    void paymentModeTotals()
    {
        QFETCH(QStringList, payments);
        QFETCH(QList<double>, figures);
        QList<data::PaymentWithClient> list;
        for (const QString& p : payments)
            list << payment(p.section('|', 0, 0).toDouble(), p.section('|', 1));
        // The namespace is required here, since inside the class the bare name finds this slot and
        // hides the free function.
        const PaymentModeTotals totals = reports::paymentModeTotals(list);
        // The extra parentheses keep the commas inside the braces from being read as further macro
        // arguments.
        QCOMPARE((QList<double>{totals.total, totals.cash, totals.upiOrWallet, totals.bankOrCard, totals.other}),
                 figures);
    }

    void paymentModeExport()
    {
        // The three payments cover a plain date, a date with a time, whose time is dropped, and a
        // text that is no date, which is passed through unchanged. The second has the name Ravi
        // but is not live, so it must read "Unknown" just like the third, which has no name.
        const QList<QStringList> rows =
            paymentModeExportRows({payment(250.75, "UPI", "2026-12-14"),
                                   payment(100.0, "Cash", "2026-12-01T18:30:00.000", QStringLiteral("Ravi"), false),
                                   payment(5.0, "Cash", "someday", std::nullopt, false)});
        QCOMPARE(paymentModeExportHeaders(),
                 (QStringList{"Date", "Client", "Payment Mode", "Type", "Remarks", "Amount"}));
        QCOMPARE(rows, (QList<QStringList>{{"14 Dec 2026", "Asha", "UPI", "Advance", "Counter", "250.75"},
                                           {"01 Dec 2026", "Unknown", "Cash", "Advance", "Counter", "100.00"},
                                           {"someday", "Unknown", "Cash", "Advance", "Counter", "5.00"}}));
    }

    void partsCost_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<double>("cost");
        // Wraps the given members into a list with a single part, so that a row spells out just
        // the members it is about.
        const auto part = [](const QString& members) {
            return QStringLiteral("[{\"part\":\"Screen\",%1}]").arg(members);
        };
        // A part that is not billable is a cost to the business: 2 x 150.5 = 301.
        QTest::newRow("not billable") << QStringList{part(R"("qty":2,"price":150.5,"isBillable":false)")} << 301.0;
        QTest::newRow("billable") << QStringList{part(R"("qty":2,"price":150.5,"isBillable":true)")} << 0.0;
        // A missing flag means billable, so the part adds nothing to the cost.
        QTest::newRow("billable when not said") << QStringList{part(R"("qty":2,"price":150.5)")} << 0.0;
        // The fraction is dropped before multiplying: 2.7 becomes 2 and the cost is 200, not 270.
        QTest::newRow("qty cut to whole") << QStringList{part(R"("qty":2.7,"price":100,"isBillable":false)")} << 200.0;
        // A missing quantity counts as 0 rather than 1, and in the next row a missing price is 0
        // as well.
        QTest::newRow("no qty") << QStringList{part(R"("price":100,"isBillable":false)")} << 0.0;
        QTest::newRow("no price") << QStringList{part(R"("qty":3,"isBillable":false)")} << 0.0;
        // A text that can't be parsed adds nothing, yet it must not stop the loop over the
        // remaining texts.
        QTest::newRow("not JSON, the next text still counts")
            << QStringList{"{not json", part(R"("qty":1,"price":70,"isBillable":false)")} << 70.0;
        QTest::newRow("not a list") << QStringList{R"({"qty":1,"price":70,"isBillable":false})"} << 0.0;
        // The bare string ends the reading of this text. The 50 before it stays in the sum, while
        // the valid 70 after it is never reached.
        QTest::newRow("an error keeps what came before")
            << QStringList{R"([{"qty":1,"price":50,"isBillable":false},"x",{"qty":1,"price":70,"isBillable":false}])"}
            << 50.0;
        // A flag of the wrong type is an error, unlike a missing one. It sits in the first part,
        // so the 70 behind it is lost too and the sum stays 0.
        QTest::newRow("isBillable neither true nor false")
            << QStringList{R"([{"qty":1,"price":50,"isBillable":"no"},{"qty":1,"price":70,"isBillable":false}])"}
            << 0.0;
        // The quoted "2" is not converted to a number. Reading stops there with the 50 already
        // summed, instead of adding 2 x 70.
        QTest::newRow("qty no number")
            << QStringList{R"([{"qty":1,"price":50,"isBillable":false},{"qty":"2","price":70,"isBillable":false}])"}
            << 50.0;
        // The sum runs across all texts: 10 + 2 x 20 = 50.
        QTest::newRow("several jobs") << QStringList{part(R"("qty":1,"price":10,"isBillable":false)"),
                                                     part(R"("qty":2,"price":20,"isBillable":false)")}
                                      << 50.0;
    }

    void partsCost()
    {
        QFETCH(QStringList, texts);
        QFETCH(double, cost);
        QCOMPARE(nonBillablePartsCost(texts), cost);
    }

    void profitLossExport_data()
    {
        QTest::addColumn<double>("income");
        QTest::addColumn<double>("expenses");
        QTest::addColumn<double>("partsCost");
        QTest::addColumn<QList<QStringList>>("rows");
        // A result of exactly zero is labelled a profit.
        QTest::newRow("nothing") << 0.0 << 0.0 << 0.0 << QList<QStringList>{{"Net Profit", "", "0.00"}};
        // 1000 - 1500 is -500, but the row shows the amount without its sign, as the label already
        // says it is a loss.
        QTest::newRow("a loss") << 1000.0 << 1500.0 << 0.0
                                << QList<QStringList>{{"Cash", "Income", "1000.00"},
                                                      {"Rent", "Expense", "1500.00"},
                                                      {"Net Loss", "", "500.00"}};
        // The parts line is produced from `partsCost` alone, with no entry in the expense list.
        // The two rows above, where that cost is 0, expect no such line.
        QTest::newRow("parts consumed") << 1000.0 << 0.0 << 301.0
                                        << QList<QStringList>{{"Cash", "Income", "1000.00"},
                                                              {"Parts Consumed (Non-Billable)", "Expense", "301.00"},
                                                              {"Net Profit", "", "699.00"}};
    }

    void profitLossExport()
    {
        QFETCH(double, income);
        QFETCH(double, expenses);
        QFETCH(double, partsCost);
        QFETCH(QList<QStringList>, rows);
        ProfitLoss figures;
        // A zero in the table stands for an empty list, not for a line showing 0.00.
        if (income > 0)
            figures.income << data::ModeTotal{.paymentMode = QStringLiteral("Cash"), .total = income};
        if (expenses > 0)
            figures.expenses << data::CategoryTotal{.categoryName = QStringLiteral("Rent"), .total = expenses};
        figures.totalIncome = income;
        figures.partsCost = partsCost;
        // The total already contains the parts cost, so the net is income minus this total: 1000 -
        // 301 = 699. Subtracting the parts again would count them twice.
        figures.totalExpenses = expenses + partsCost;
        QCOMPARE(profitLossExportHeaders(), (QStringList{"Category", "Type", "Amount"}));
        QCOMPARE(profitLossExportRows(figures), rows);
    }

    // Lines whose mode or category is absent are kept under a substitute name, because dropping
    // them would leave rows that don't add up to the net of 10 - 4.5 = 5.5.
    void linesWithoutANameKeepTheirPlace()
    {
        ProfitLoss figures;
        figures.income << data::ModeTotal{.paymentMode = std::nullopt, .total = 10.0};
        figures.expenses << data::CategoryTotal{.categoryName = std::nullopt, .total = 4.5};
        figures.totalIncome = 10.0;
        figures.totalExpenses = 4.5;
        QCOMPARE(profitLossExportRows(figures),
                 (QList<QStringList>{
                     {"Other", "Income", "10.00"}, {"Uncategorized", "Expense", "4.50"}, {"Net Profit", "", "5.50"}}));
    }

    void daybookExport()
    {
        Daybook daybook;
        // The second receipt has no client, and its mode text is expected in the details column as
        // stored, without being split by amount.
        daybook.receipts << payment(500.0, "Cash") << payment(20.0, "UPI (₹20.0)", "2026-12-14", std::nullopt);
        data::ExpenseWithCategory rent{.id = 1,
                                       .amount = 120.5,
                                       .date = "2026-12-14",
                                       .remarks = "December",
                                       .categoryName = QStringLiteral("Rent")};
        // Without a category the daybook says "Unknown", whereas the profit and loss export says
        // "Uncategorized". Empty remarks give an empty cell.
        data::ExpenseWithCategory loose{
            .id = 2, .amount = 79.5, .date = "2026-12-14", .remarks = {}, .categoryName = std::nullopt};
        daybook.expenses << rent << loose;
        // The title uses the ISO form of the date, unlike the "14 Dec 2026" form in the payment
        // export.
        QCOMPARE(daybookTitle(QDate(2026, 12, 14)), QStringLiteral("Daybook - 2026-12-14"));
        QCOMPARE(daybookExportHeaders(), (QStringList{"Type", "Description", "Details", "Amount"}));
        // Receipts come before expenses, and each group keeps the order in which it was filled.
        QCOMPARE(daybookExportRows(daybook), (QList<QStringList>{{"Receipt", "Asha", "Cash", "500.00"},
                                                                 {"Receipt", "Unknown", "UPI (₹20.0)", "20.00"},
                                                                 {"Expense", "Rent", "December", "120.50"},
                                                                 {"Expense", "Unknown", "", "79.50"}}));
    }
};

LARKMEND_TEST_GUILESS_MAIN(ReportFiguresTest)
#include "tst_report_figures.moc"
