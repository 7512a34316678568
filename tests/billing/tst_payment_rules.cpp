/*
 * Checks the rules behind recording a payment and printing its receipt as plain functions on
 * values, without widgets or a database. Small helpers turn lists of numbers into the paid and due
 * rows of an entry. The tests then follow an entry through its totals, type, mode text and
 * problems to the rows a save would store, and go on to the mode and payable lines of the receipt.
 * Many cases use sums such as 0.1 + 0.2, which differ from 0.3 as doubles, to hold the functions
 * to comparing in paise.
 */
#include "test_registry.h"

#include "billing/payment_rules.h"

#include "data/money.h"

#include <QtTest>

using namespace larkmend;
using namespace larkmend::billing;

namespace {

// Amounts without a matching mode fall back to UPI, so tests that care only about sums can leave
// the modes out.
QList<BreakdownRow> paid(const QList<double>& amounts, const QStringList& modes = {})
{
    QList<BreakdownRow> rows;
    for (int i = 0; i < amounts.size(); ++i)
        rows.append({.id = i, .mode = modes.value(i, QStringLiteral("UPI")), .amount = amounts.at(i)});
    return rows;
}

// Bill ids start at 10, which savedRows() relies on to find its way back from an id to the list
// position. Each bill has 5000 pending, more than any adjustment the tests set against it.
QList<DueRow> adjusted(const QList<double>& adjustments)
{
    QList<DueRow> rows;
    for (int i = 0; i < adjustments.size(); ++i)
        rows.append({.invoiceId = 10 + i,
                     .refNo = QStringLiteral("INV-%1").arg(i + 1),
                     .dueDate = {},
                     .pending = 5000.0,
                     .adjust = adjustments.at(i)});
    return rows;
}

} // namespace

class PaymentRulesTest : public QObject {
    Q_OBJECT

private slots:
    // The type follows the totals in whole paise: float noise never makes a full settlement partial.
    void typeFollowsTheTotalsInPaise_data()
    {
        QTest::addColumn<QList<double>>("amounts");
        QTest::addColumn<QList<double>>("adjustments");
        QTest::addColumn<QString>("type");
        QTest::newRow("nothing adjusted") << QList<double>{500} << QList<double>{0, 0} << "Advance";
        QTest::newRow("no bills") << QList<double>{500} << QList<double>{} << "Advance";
        // 300 + 200 paid and 350 + 150 adjusted are both 500, so nothing is left over. The next
        // row adjusts only 350 and leaves 150, which makes it partial.
        QTest::newRow("all adjusted") << QList<double>{300, 200} << QList<double>{350, 150} << "Bill Adjustment";
        QTest::newRow("some left over") << QList<double>{300, 200} << QList<double>{350} << "Partial Adjustment";
        // As doubles, 0.1 + 0.2 comes out slightly above 0.3, so an exact comparison would see a
        // tiny advance left and call this partial.
        QTest::newRow("0.1 + 0.2 paid against 0.3")
            << QList<double>{0.1, 0.2} << QList<double>{0.3} << "Bill Adjustment";
        // The same noise the other way round: the adjusted sum is now slightly above what was
        // paid, and must not count as more adjusted than paid.
        QTest::newRow("0.3 paid against 0.1 + 0.2")
            << QList<double>{0.3} << QList<double>{0.1, 0.2} << "Bill Adjustment";
        // The smallest difference that does count: one paisa is left over.
        QTest::newRow("a paisa left over") << QList<double>{100.01} << QList<double>{100} << "Partial Adjustment";
        // The type falls back to Advance here, while paymentEntryProblem() reports such an entry
        // as a problem.
        QTest::newRow("more adjusted than paid") << QList<double>{100} << QList<double>{150} << "Advance";
    }

    void typeFollowsTheTotalsInPaise()
    {
        QFETCH(QList<double>, amounts);
        QFETCH(QList<double>, adjustments);
        QFETCH(QString, type);
        const AdjustmentTotals totals = adjustmentTotals(paid(amounts), adjusted(adjustments));
        QCOMPARE(paymentType(totals.adjusted, totals.advance), type);
    }

    void modeSummaryListsThePaidModes_data()
    {
        QTest::addColumn<QList<double>>("amounts");
        QTest::addColumn<QStringList>("modes");
        QTest::addColumn<QString>("summary");
        // Amounts are written with at least one decimal, so 500 becomes 500.0, and paise are kept,
        // as in 1250.75 below.
        QTest::newRow("one mode") << QList<double>{500} << QStringList{"UPI"} << "UPI (₹500.0)";
        QTest::newRow("a zero mode is left out")
            << QList<double>{500, 0} << QStringList{"UPI", "Cash"} << "UPI (₹500.0)";
        QTest::newRow("two modes") << QList<double>{500, 250} << QStringList{"UPI", "Cash"}
                                   << "UPI (₹500.0), Cash (₹250.0)";
        QTest::newRow("paise") << QList<double>{1250.75} << QStringList{"Cash"} << "Cash (₹1250.75)";
        // Rows are listed as entered; two rows of the same mode are not added up.
        QTest::newRow("the same mode twice")
            << QList<double>{100, 50} << QStringList{"Cash", "Cash"} << "Cash (₹100.0), Cash (₹50.0)";
        // Zero rows are left out, and when none remain the summary is a word rather than an empty
        // text.
        QTest::newRow("nothing paid") << QList<double>{0, 0} << QStringList{"UPI", "Card"} << "Unknown";
    }

    void modeSummaryListsThePaidModes()
    {
        QFETCH(QList<double>, amounts);
        QFETCH(QStringList, modes);
        QFETCH(QString, summary);
        QCOMPARE(modeSummary(paid(amounts, modes)), summary);
    }

    // Bills become due rows in the order read, their date cut at "T"; a bill settled to the paisa is not due.
    void duesOfTheOpenBills()
    {
        // The second bill has no date and is still due, with an empty due date. The third was paid
        // 0.1 + 0.2 against 0.3, which is the same in whole paise, so two of the three bills
        // remain.
        const QList<data::OpenBill> bills{
            {.invoiceId = 1,
             .invoiceNumber = "INV-1",
             .date = "2024-03-05T10:15:00.000",
             .totalAmount = 100,
             .paidAmount = 0},
            {.invoiceId = 2, .invoiceNumber = "INV-2", .date = "", .totalAmount = 50.5, .paidAmount = 10},
            {.invoiceId = 3,
             .invoiceNumber = "INV-3",
             .date = "2024-04-01",
             .totalAmount = 0.3,
             .paidAmount = 0.1 + 0.2},
        };
        const QList<DueRow> rows = dueRows(bills);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].refNo, QStringLiteral("INV-1"));
        QCOMPARE(rows[0].dueDate, QStringLiteral("2024-03-05"));
        QCOMPARE(rows[0].pending, 100.0);
        QCOMPARE(rows[1].dueDate, QString());
        QCOMPARE(rows[1].pending, 40.5);
        QCOMPARE(rows[1].adjust, 0.0);
        // The first argument is an amount owed apart from the bills: 0 + 100 + 40.5 here, and 250
        // alone with no bills below.
        QCOMPARE(totalPending(0, rows), 140.5);
        QCOMPARE(totalPending(250, {}), 250.0);
    }

    // What is set against a bill stays within 0 and the bill's pending amount, in whole paise.
    void adjustmentsAreClamped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("pending");
        QTest::addColumn<double>("adjust");
        QTest::newRow("within") << "1200" << 3000.0 << 1200.0;
        QTest::newRow("above pending") << "5000" << 3000.0 << 3000.0;
        QTest::newRow("negative") << "-50" << 3000.0 << 0.0;
        // Text that is only partly a number counts as nothing, not as the 12 it begins with.
        QTest::newRow("not a number") << "12abc" << 3000.0 << 0.0;
        QTest::newRow("empty") << "" << 3000.0 << 0.0;
        // Infinity must give 0; clamping it like a large number would settle the whole bill.
        QTest::newRow("infinite") << "inf" << 3000.0 << 0.0;
        QTest::newRow("blanks around") << " 99.5 " << 3000.0 << 99.5;
        // 0.004 is less than half a paisa and rounds to nothing, while 10.456 in the next row
        // rounds up to 10.46.
        QTest::newRow("below a paisa") << "0.004" << 3000.0 << 0.0;
        QTest::newRow("rounded to paise") << "10.456" << 3000.0 << 10.46;
    }

    void adjustmentsAreClamped()
    {
        QFETCH(QString, typed);
        QFETCH(double, pending);
        QFETCH(double, adjust);
        // The typed text is read and clamped in one go, so these rows fix the joint result and not
        // which of the two functions turns bad input into 0.
        QCOMPARE(clampAdjustment(data::readAmount(typed), pending), adjust);
    }

    void entryProblemsInTheSaveOrder_data()
    {
        QTest::addColumn<bool>("withClient");
        QTest::addColumn<QList<double>>("amounts");
        QTest::addColumn<QList<double>>("adjustments");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("problem");
        QTest::newRow("fine") << true << QList<double>{500} << QList<double>{500} << "2025-03-04"
                              << "";
        // This entry has no client, no amount and no valid date. The client must be reported,
        // which fixes it as the first check.
        QTest::newRow("no client") << false << QList<double>{0} << QList<double>{} << "nonsense"
                                   << "Select a client";
        QTest::newRow("nothing paid") << true << QList<double>{0, 0} << QList<double>{} << "2025-03-04"
                                      << "Enter a valid amount > 0";
        QTest::newRow("not a date") << true << QList<double>{500} << QList<double>{} << "4 March"
                                    << "Enter a valid date (yyyy-MM-dd)";
        // The text has the right form, but February 2025 has no 30th, so the form alone is not
        // enough.
        QTest::newRow("no such day") << true << QList<double>{500} << QList<double>{} << "2025-02-30"
                                     << "Enter a valid date (yyyy-MM-dd)";
        // 350 + 100 = 450 is set against 400 received.
        QTest::newRow("more adjusted than paid")
            << true << QList<double>{300, 100} << QList<double>{350, 100} << "2025-03-04"
            << "Adjusted amount exceeds amount received";
        // The adjusted sum is a hair above 0.3 as a double and must not be taken for an excess.
        QTest::newRow("float sums that match") << true << QList<double>{0.3} << QList<double>{0.1, 0.2} << "2025-03-04"
                                               << "";
    }

    void entryProblemsInTheSaveOrder()
    {
        QFETCH(bool, withClient);
        QFETCH(QList<double>, amounts);
        QFETCH(QList<double>, adjustments);
        QFETCH(QString, date);
        QFETCH(QString, problem);
        const PaymentEntry entry{.clientId = withClient ? std::optional<qint64>(7) : std::nullopt,
                                 .breakdown = paid(amounts),
                                 .dues = adjusted(adjustments),
                                 .date = date,
                                 .remarks = {}};
        // No problem is an empty optional, turned into an empty text so that it compares with the
        // empty column of the good rows.
        QCOMPARE(paymentEntryProblem(entry).value_or(QString()), problem);
    }

    // The rows a save stores: one adjustment per bill with something set against it, in order.
    void savedRows_data()
    {
        QTest::addColumn<QList<double>>("adjustments");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QList<qint64>>("bills");
        // The breakdown in the test is fixed at 300 + 200 = 500. Adjusting 350 + 150 uses all of
        // it, 350 leaves 150, and 0 leaves everything. A bill with 0 set against it must not
        // appear among the ids.
        QTest::newRow("both bills") << QList<double>{350, 150} << "Bill Adjustment" << QList<qint64>{10, 11};
        QTest::newRow("first bill only") << QList<double>{350, 0} << "Partial Adjustment" << QList<qint64>{10};
        QTest::newRow("no bill") << QList<double>{0, 0} << "Advance" << QList<qint64>{};
    }

    void savedRows()
    {
        QFETCH(QList<double>, adjustments);
        QFETCH(QString, type);
        QFETCH(QList<qint64>, bills);
        // The blanks around the date are there to be trimmed, as the saved date is compared
        // without them.
        const PaymentEntry entry{.clientId = 7,
                                 .breakdown = paid({300, 200}, {"UPI", "Cash"}),
                                 .dues = adjusted(adjustments),
                                 .date = " 2025-03-04 ",
                                 .remarks = "Counter"};
        const PaymentToSave saved = paymentToSave(entry, 3, "2025-03-04T10:00:00.000");
        QCOMPARE(saved.payment.companyId, 3);
        QCOMPARE(saved.payment.clientId, 7);
        QCOMPARE(saved.payment.amount, 500.0);
        QCOMPARE(saved.payment.paymentMode, QStringLiteral("UPI (₹300.0), Cash (₹200.0)"));
        QCOMPARE(saved.payment.date, QStringLiteral("2025-03-04"));
        QCOMPARE(saved.payment.remarks, QStringLiteral("Counter"));
        QCOMPARE(saved.payment.type, type);
        // The payment has no id before it is inserted.
        QVERIFY(!saved.payment.id);
        QList<qint64> settled;
        for (const data::PaymentAdjustment& adjustment : saved.adjustments) {
            settled << adjustment.invoiceId;
            // Taking 10 off the id undoes the numbering in adjusted() and gives the position of
            // the amount that belongs to this bill.
            QCOMPARE(adjustment.amountAdjusted, adjustments.at(adjustment.invoiceId - 10));
        }
        QCOMPARE(settled, bills);
    }

    void receiptModeLines_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("single");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("one mode") << "UPI (₹500.0)"
                                  << "Mode: UPI ₹500.0" << QStringList{"UPI|₹500.0"};
        // A mode without brackets has no amount, so its part ends right after the bar and the line
        // shows the mode alone.
        QTest::newRow("a bill's mode word") << "Cash"
                                            << "Mode: Cash" << QStringList{"Cash|"};
        // For several modes the single line takes only the first part; the full list has to come
        // from modeParts().
        QTest::newRow("several") << "UPI (₹500.0), Cash (₹250.0)"
                                 << "Mode: UPI ₹500.0" << QStringList{"UPI|₹500.0", "Cash|₹250.0"};
        QTest::newRow("a part without brackets") << "Cash (₹100.0), Cheque"
                                                 << "Mode: Cash ₹100.0" << QStringList{"Cash|₹100.0", "Cheque|"};
    }

    void receiptModeLines()
    {
        QFETCH(QString, stored);
        QFETCH(QString, single);
        QFETCH(QStringList, parts);
        QStringList read;
        // Mode and amount are joined with a bar, so one list comparison checks both and the order
        // of the parts.
        for (const data::ModePart& part : data::modeParts(stored))
            read << part.mode + "|" + part.amount;
        QCOMPARE(read, parts);
        QCOMPARE(singleModeLine(stored), single);
    }

    void totalPayableRoundsToWholeRupees_data()
    {
        QTest::addColumn<double>("opening");
        QTest::addColumn<double>("billed");
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("refunded");
        QTest::addColumn<QString>("line");
        // 1000 + 5000 - 3000 - 500 = 2500: the opening balance and the bills add to what is owed,
        // payments and refunds take from it.
        QTest::newRow("owes") << 1000.0 << 5000.0 << 3000.0 << 500.0 << "Total Payable: ₹2500.00";
        QTest::newRow("a half rupee") << 0.0 << 1234.5 << 0.0 << 0.0 << "Total Payable: ₹1235.00";
        // 100 - 300.5 = -200.5 becomes -201, so halves round away from zero on both sides, as
        // 1234.5 becomes 1235 above.
        QTest::newRow("paid more than owed") << 0.0 << 100.0 << 300.5 << 0.0 << "Total Payable: ₹-201.00";
        QTest::newRow("settled") << 0.0 << 0.0 << 0.0 << 0.0 << "Total Payable: ₹0.00";
    }

    void totalPayableRoundsToWholeRupees()
    {
        QFETCH(double, opening);
        QFETCH(double, billed);
        // This local value hides the helper paid() for the rest of the function.
        QFETCH(double, paid);
        QFETCH(double, refunded);
        QFETCH(QString, line);
        const double balance = outstandingBalance(opening, {.billed = billed, .paid = paid, .refunded = refunded});
        QCOMPARE(totalPayableText(balance), line);
    }
};

LARKMEND_TEST_GUILESS_MAIN(PaymentRulesTest)
#include "tst_payment_rules.moc"
