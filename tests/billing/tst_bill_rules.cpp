/*
 * Checks the rules behind a bill: which lines merge, how stock limits them, how the parts of a job
 * turn into lines, and how totals, tax rows, numbers, job choices and tax rates come out. The
 * helpers build products, editor lines and jobs with fixed defaults, and describeLines turns a
 * list into one string so that order, quantity, price, serial and job are compared together. The
 * calls that add, step or replace a line change the list passed in and give back a refusal that is
 * empty on success, so !call reads as accepted. The shared kHeld is constant, so the slots do not
 * depend on each other's order.
 */
#include "console_capture.h"
#include "test_registry.h"

#include "billing/bill_arithmetic.h"
#include "billing/bill_choices.h"
#include "billing/bill_lines.h"
#include "billing/bill_numbering.h"
#include "data/money.h"

#include <QtTest>

using namespace larkmend;
using billing::InvoiceEditorLine;

namespace {

// Stock defaults to 0, so a product that has a positive id and is missing from the held list can
// be sold only if the caller gives it stock here.
data::Product product(std::optional<qint64> id, const QString& name, qint64 stock = 0, double price = 0)
{
    data::Product product;
    product.id = id;
    product.companyId = 1;
    product.name = name;
    product.stock = stock;
    product.price = price;
    return product;
}

// A job left out gives a line with no job at all, while an empty QString gives a job id that is
// present but empty. The stock rule has a row for that second case.
InvoiceEditorLine line(const data::Product& product, qint64 quantity, double price, const QString& serial = {},
                       std::optional<QString> job = std::nullopt)
{
    return {.product = product, .quantity = quantity, .unitPrice = price, .serial = serial, .sourceJobId = job};
}

// The held products with their stock: what the editor checks against.
const QList<data::Product> kHeld{product(1, "Mouse", 2, 250), product(2, "Keyboard", 10, 450),
                                 product(3, "LCD Screen", 5, 1500)};

// The defaults make a job that is offered for billing: client 7 and a nonzero isOutwarded. The
// equipment and the 500 amount come back in the job choice text further down.
data::InwardEntry job(const QString& jobId, const QString& parts, qint64 clientId = 7, qint64 outwarded = 1)
{
    data::InwardEntry job;
    job.companyId = 1;
    job.clientId = clientId;
    job.jobId = jobId;
    job.equipment = QStringLiteral("Laptop");
    job.isOutwarded = outwarded;
    job.status = QStringLiteral("Received");
    job.finalBillAmount = 500;
    job.partsConsumed = parts;
    return job;
}

// Gives for example "Hingex3@300 #H-9 [J1]". The serial and job parts vanish when absent, so a
// line that loses its job or serial shows up as a different string.
QString describeLines(const QList<InvoiceEditorLine>& lines)
{
    QStringList out;
    for (const InvoiceEditorLine& each : lines)
        out << QStringLiteral("%1x%2@%3%4%5")
                   .arg(each.product.name)
                   .arg(each.quantity)
                   .arg(each.unitPrice)
                   .arg(each.serial.isEmpty() ? QString() : QStringLiteral(" #") + each.serial)
                   .arg(each.sourceJobId ? QStringLiteral(" [") + *each.sourceJobId + QLatin1Char(']') : QString());
    return out.join(QStringLiteral(", "));
}

} // namespace

class BillRulesTest : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a line already on the bill, a line being added, and whether the two count as
    // one.
    void sameBillLineDecidesMerging_data()
    {
        QTest::addColumn<InvoiceEditorLine>("existing");
        QTest::addColumn<InvoiceEditorLine>("added");
        QTest::addColumn<bool>("same");
        // Stock enough for the merges: not held, a product is limited by the stock it carries.
        const data::Product mouse = product(1, "Mouse", 100);
        QTest::newRow("same id, serial, price") << line(mouse, 1, 250, "SN1") << line(mouse, 2, 250, "SN1") << true;
        // Serials are compared without case or outer spaces, so "ab-1" and " AB-1 " are one item.
        QTest::newRow("serial case and spaces") << line(mouse, 1, 250, "ab-1") << line(mouse, 1, 250, " AB-1 ") << true;
        QTest::newRow("other serial") << line(mouse, 1, 250, "SN1") << line(mouse, 1, 250, "SN2") << false;
        // A price difference of 0.01 is enough to keep two lines apart; merging them would lose
        // one of the prices.
        QTest::newRow("other price") << line(mouse, 1, 250) << line(mouse, 1, 250.01) << false;
        QTest::newRow("other id, same name") << line(mouse, 1, 250) << line(product(9, "Mouse", 100), 1, 250) << false;
        // Both ids are present and equal, so the differing names A and B are not looked at. These
        // products carry no stock, yet the add is accepted, because id -1 is outside the stock
        // limit.
        QTest::newRow("-1 counts as an id") << line(product(-1, "A"), 1, 5) << line(product(-1, "B"), 1, 5) << true;
        // With no id on either side the name decides, again without case or outer spaces.
        QTest::newRow("without ids by name")
            << line(product(std::nullopt, " Fan "), 1, 90) << line(product(std::nullopt, "fan"), 1, 90) << true;
        // One side has an id and the other has none, so the equal names do not help.
        QTest::newRow("id never matches no id")
            << line(mouse, 1, 250) << line(product(std::nullopt, "Mouse"), 1, 250) << false;
        QTest::newRow("job line apart from stock line")
            << line(mouse, 1, 250) << line(mouse, 1, 250, {}, QStringLiteral("JOB-1")) << false;
        QTest::newRow("same job") << line(mouse, 1, 250, {}, QStringLiteral("JOB-1"))
                                  << line(mouse, 1, 250, {}, QStringLiteral("JOB-1")) << true;
    }

    // Checks the comparison by itself and then through addBillLine, so that the two cannot drift
    // apart.
    void sameBillLineDecidesMerging()
    {
        QFETCH(InvoiceEditorLine, existing);
        QFETCH(InvoiceEditorLine, added);
        QFETCH(bool, same);
        QCOMPARE(billing::sameBillLine(existing, added.product, added.serial, added.unitPrice, added.sourceJobId),
                 same);
        QList<InvoiceEditorLine> lines{existing};
        // The held list is empty here, so the stock carried by the added product is the limit; a
        // refusal would leave the merge untested.
        QVERIFY(!billing::addBillLine(lines, added, {}));
        // A line that matches nothing is appended: two lines instead of one.
        QCOMPARE(lines.size(), same ? 1 : 2);
        if (same) {
            // The merged line keeps its own serial text and adds the quantities.
            QCOMPARE(lines.first().serial, existing.serial);
            QCOMPARE(lines.first().quantity, existing.quantity + added.quantity);
        }
    }

    // Only a product with an id sold from stock is limited; job lines and products without id never are, and
    // the serial plays no part.
    void stockRuleLimitsOnlyStockLinesOfStoredProducts_data()
    {
        // In refusedAt, -1 stands for no refusal and another value is the stock that the refusal
        // reports. An empty "after" means that the list must be unchanged.
        QTest::addColumn<QList<InvoiceEditorLine>>("before");
        QTest::addColumn<InvoiceEditorLine>("added");
        QTest::addColumn<qint64>("refusedAt");
        QTest::addColumn<QString>("after");
        const data::Product mouse = kHeld.first(); // stock 2
        // The limit is inclusive: 2 of a stock of 2 is accepted.
        QTest::newRow("up to the stock") << QList<InvoiceEditorLine>{} << line(mouse, 2, 250) << qint64(-1)
                                         << "Mousex2@250";
        // The quantity after merging is what counts: 2 + 1 is 3, above the stock of 2, so the line
        // stays at 2.
        QTest::newRow("one more than the stock")
            << QList<InvoiceEditorLine>{line(mouse, 2, 250)} << line(mouse, 1, 250) << qint64(2) << "Mousex2@250";
        // Serial B does not match serial A, so it opens a line of its own, and that line's
        // quantity of 1 is within the stock of 2. The limit applies to one line at a time: three
        // mice on two lines are accepted here.
        QTest::newRow("a second serial counts too")
            << QList<InvoiceEditorLine>{line(mouse, 2, 250, "A")} << line(mouse, 1, 250, "B") << qint64(-1)
            << "Mousex2@250 #A, Mousex1@250 #B";
        // Nine from a stock of 2 pass because the line belongs to a job.
        QTest::newRow("job line") << QList<InvoiceEditorLine>{} << line(mouse, 9, 250, {}, QStringLiteral("J1"))
                                  << qint64(-1) << "Mousex9@250 [J1]";
        // An id that is present but empty does not make a job line, so 3 is checked against the
        // stock of 2 and refused.
        QTest::newRow("empty job id is a stock line")
            << QList<InvoiceEditorLine>{} << line(mouse, 3, 250, {}, QString()) << qint64(2) << "";
        QTest::newRow("no id") << QList<InvoiceEditorLine>{} << line(product(std::nullopt, "Fan"), 50, 90) << qint64(-1)
                               << "Fanx50@90";
        // For matching lines -1 is an id like another, but for stock it counts as no stored
        // product: 50 pass with a stock of 0.
        QTest::newRow("id -1") << QList<InvoiceEditorLine>{} << line(product(-1, "Fan"), 50, 90) << qint64(-1)
                               << "Fanx50@90";
        // Id 40 is not among the held products, so the stock of 1 that the product itself carries
        // is used, and 2 is refused.
        QTest::newRow("not held: its own stock")
            << QList<InvoiceEditorLine>{} << line(product(40, "Old", 1), 2, 9) << qint64(1) << "";
    }

    void stockRuleLimitsOnlyStockLinesOfStoredProducts()
    {
        QFETCH(QList<InvoiceEditorLine>, before);
        QFETCH(InvoiceEditorLine, added);
        QFETCH(qint64, refusedAt);
        QFETCH(QString, after);
        // Works on a copy, because "before" is still needed to show that a refusal left the list
        // as it was.
        QList<InvoiceEditorLine> lines = before;
        const billing::StockRefusal refusal = billing::addBillLine(lines, added, kHeld);
        // Turns an empty refusal into the -1 used by the table, so one comparison covers both
        // outcomes.
        QCOMPARE(refusal.value_or(-1), refusedAt);
        QCOMPARE(describeLines(lines), after.isEmpty() ? describeLines(before) : after);
        if (refusal)
            QCOMPARE(billing::stockRefusalMessage(*refusal),
                     QStringLiteral("Cannot exceed available stock (%1)").arg(refusedAt));
    }

    // Three lines of the same mouse with different roles: a stock line, a job line, and a line
    // already above the stock of 2.
    void stepperKeepsAFloorOfOneAndTheStockRule()
    {
        const data::Product mouse = kHeld.first(); // stock 2
        QList<InvoiceEditorLine> lines{line(mouse, 1, 250), line(mouse, 3, 250, {}, QStringLiteral("J1")),
                                       line(mouse, 4, 250, QStringLiteral("old"))};
        // A step below 1 is not a refusal: the call reports success and the quantity stays at 1.
        // Removing a line is not something the stepper does.
        QVERIFY(!billing::stepLineQuantity(lines, 0, -1, kHeld));
        QCOMPARE(lines.at(0).quantity, 1);
        QVERIFY(!billing::stepLineQuantity(lines, 0, +1, kHeld));
        // The step to 2 was accepted; a step to 3 is refused with the stock of 2, and the quantity
        // keeps its last accepted value. The line with serial "old" is not added to the count.
        QCOMPARE(billing::stepLineQuantity(lines, 0, +1, kHeld), billing::StockRefusal(2));
        QCOMPARE(lines.at(0).quantity, 2);
        // Goes from 3 to 4 although the stock is 2.
        QVERIFY(!billing::stepLineQuantity(lines, 1, +1, kHeld)); // a job line
        QCOMPARE(lines.at(1).quantity, 4);
        // Above the stock already: a minus step that still exceeds it is refused too.
        QCOMPARE(billing::stepLineQuantity(lines, 2, -1, kHeld), billing::StockRefusal(2));
        QCOMPARE(lines.at(2).quantity, 4);
    }

    // The wide layout's edit puts the edited values in place of the line only once they are confirmed.
    void replacingALineKeepsItsPlaceAndItsJob()
    {
        const data::Product keyboard = kHeld.at(1);
        const data::Product part = product(std::nullopt, "Hinge");
        // The two keyboard lines differ only in price and quantity, so changing one price is
        // enough to make them equal later on.
        QList<InvoiceEditorLine> lines{line(part, 1, 300, {}, QStringLiteral("J1")), line(keyboard, 1, 450),
                                       line(keyboard, 2, 400)};
        // The edit starts from a copy of the line, which carries the job id along; the [J1] in the
        // expected text depends on that.
        InvoiceEditorLine edited = lines.at(0);
        edited.quantity = 3;
        edited.serial = QStringLiteral("H-9");
        QVERIFY(!billing::replaceBillLine(lines, 0, edited, kHeld));
        QCOMPARE(describeLines(lines), QStringLiteral("Hingex3@300 #H-9 [J1], Keyboardx1@450, Keyboardx2@400"));
        // Edited into an equal line, it merges with it.
        edited = lines.at(2);
        edited.unitPrice = 450;
        // At 450 the third line equals the second, so 1 + 2 gives one line of 3, within the stock
        // of 10, and the edited line disappears from its old place.
        QVERIFY(!billing::replaceBillLine(lines, 2, edited, kHeld));
        QCOMPARE(describeLines(lines), QStringLiteral("Hingex3@300 #H-9 [J1], Keyboardx3@450"));
        // Refused by the stock: nothing changes.
        edited = lines.at(1);
        edited.quantity = 11;
        // 11 is above the stock of 10. The text compared afterwards must still show 3, so the
        // check has to come before the list is touched.
        QCOMPARE(billing::replaceBillLine(lines, 1, edited, kHeld), billing::StockRefusal(10));
        QCOMPARE(describeLines(lines), QStringLiteral("Hingex3@300 #H-9 [J1], Keyboardx3@450"));
    }

    void jobPartsBecomeLines()
    {
        // The first Hinge gives neither quantity, price nor isBillable and still becomes a line:
        // it counts as billable, one piece, at price 0. That makes it equal to the second Hinge,
        // and the two merge into a quantity of 2.
        const data::InwardEntry repair =
            job(QStringLiteral("J1"), QStringLiteral(R"([{"part":"lcd screen","qty":2,"price":1500,"isBillable":true},)"
                                                     R"({"part":"Labour","qty":1,"price":300,"isBillable":false},)"
                                                     R"({"part":"Hinge"},{"part":"Hinge","qty":1,"price":0}])"));
        // A stock line for the same screen at the same price is there first, to show that the
        // job's screens do not merge into it.
        QList<InvoiceEditorLine> lines{line(kHeld.at(2), 1, 1500)};
        billing::addJobPartLines(lines, repair, kHeld);
        // A part named as a held product (case ignored) sells that product beyond its stock; a part of no product
        // gets one without id at its price; equal parts merge; the labour charge is not billable.
        QCOMPARE(describeLines(lines), QStringLiteral("LCD Screenx1@1500, LCD Screenx2@1500 [J1], Hingex2@0 [J1]"));
        QVERIFY(lines.at(1).product.id == 3);
        QVERIFY(!lines.at(2).product.id);
        QCOMPARE(lines.at(2).product.companyId, 1);

        // Taking up the job again adds only what is missing, without merging.
        lines.removeAt(1);
        billing::addBillablePartsFromJob(lines, repair, kHeld);
        QCOMPARE(describeLines(lines), QStringLiteral("LCD Screenx1@1500, Hingex2@0 [J1], LCD Screenx2@1500 [J1]"));
        // Both lines of J1 go; the stock line for the same product has no job and stays.
        billing::removeJobLines(lines, QStringLiteral("J1"));
        QCOMPARE(describeLines(lines), QStringLiteral("LCD Screenx1@1500"));
    }

    // Two kinds of bad input: text that is not JSON, and valid JSON that is a single object
    // instead of a list of parts. Each call must leave the lines alone and write one console line,
    // with a beginning that tells the two calls apart.
    void unreadablePartsAreReported()
    {
        // Has to exist before the calls, or their messages would not be caught.
        test::ConsoleCapture console;
        QList<InvoiceEditorLine> lines;
        billing::addJobPartLines(lines, job(QStringLiteral("J1"), QStringLiteral("{not json")), kHeld);
        billing::addBillablePartsFromJob(lines, job(QStringLiteral("J1"), QStringLiteral(R"({"part":"x"})")), kHeld);
        QVERIFY(lines.isEmpty());
        QCOMPARE(console.lines().size(), 2);
        QVERIFY(console.lines().at(0).startsWith(QStringLiteral("Error parsing parts consumed: ")));
        QVERIFY(console.lines().at(1).startsWith(QStringLiteral("Error syncing billable parts: ")));
    }

    void placeholdersForProductsNoLongerHeld()
    {
        // 99 is not held, so a placeholder comes back. Its company is the 4 passed in, which
        // differs from the company 1 of the held products. It has no id, so a line with it is not
        // limited by stock.
        const data::Product unknown = billing::heldProductOrUnknown(99, 4, kHeld);
        QCOMPARE(unknown.name, QStringLiteral("Unknown Product"));
        QVERIFY(!unknown.id);
        QCOMPARE(unknown.companyId, 4);
        QCOMPARE(unknown.price, 0.0);
        QCOMPARE(billing::heldProductOrUnknown(2, 4, kHeld).name, QStringLiteral("Keyboard"));
    }

    // Amounts are given as the text a user types, because reading that text is part of what is
    // tested.
    void arithmetic_data()
    {
        QTest::addColumn<QList<InvoiceEditorLine>>("lines");
        QTest::addColumn<double>("jobAmount");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<bool>("percent");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QString>("delivery");
        QTest::addColumn<QString>("paid");
        // subtotal, discount, tax, total, balance as shown; the stored discount percentage
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<double>("storedPercent");
        const data::Product a = product(1, "A");
        const QList<InvoiceEditorLine> example{line(a, 2, 50), line(a, 1, 0)};
        // 2 x 50 + 1 x 0 is 100; less 10 % is 90; 18 % of 90 is 16.20; with 20 for delivery that
        // is 126.20, and 26.20 remains after paying 100. Tax is taken after the discount, and
        // delivery is not taxed.
        QTest::newRow("worked example") << example << 0.0 << "10" << true << "18"
                                        << "20"
                                        << "100" << QStringList{"100.00", "10.00", "16.20", "126.20", "26.20"} << 10.0;
        QTest::newRow("the same in rupees")
            << example << 0.0 << "10" << false << "18"
            << "20"
            << "100" << QStringList{"100.00", "10.00", "16.20", "126.20", "26.20"} << 10.0;
        // A discount in rupees is also given as a percentage of the subtotal: 15 of 60 is 25 %.
        QTest::newRow("rupees as a share") << QList<InvoiceEditorLine>{line(a, 1, 60)} << 0.0 << "15" << false << "0"
                                           << "0"
                                           << "0" << QStringList{"60.00", "15.00", "0.00", "45.00", "45.00"} << 25.0;
        // With a subtotal of 0 there is nothing to take a share of, so the percentage is 0 instead
        // of a division by zero, while the 15 still lowers the total to -15.
        QTest::newRow("rupees on nothing") << QList<InvoiceEditorLine>{} << 0.0 << "15" << false << "0"
                                           << "0"
                                           << "0" << QStringList{"0.00", "15.00", "0.00", "-15.00", "-15.00"} << 0.0;
        QTest::newRow("job alone") << QList<InvoiceEditorLine>{} << 500.0 << "0" << true << "0"
                                   << "0"
                                   << "0" << QStringList{"500.00", "0.00", "0.00", "500.00", "500.00"} << 0.0;
        QTest::newRow("blank and letters count as 0")
            << QList<InvoiceEditorLine>{line(a, 1, 80)} << 0.0 << "" << true << " 5 "
            << ""
            << "abc" << QStringList{"80.00", "0.00", "4.00", "84.00", "84.00"} << 0.0;
        // Nothing is clamped: 100 - 150 leaves -50, 18 % of that is -9, and the total is -59.
        QTest::newRow("a discount above the subtotal")
            << QList<InvoiceEditorLine>{line(a, 1, 100)} << 0.0 << "150" << true << "18"
            << "0"
            << "0" << QStringList{"100.00", "150.00", "-9.00", "-59.00", "-59.00"} << 150.0;
        // 3 x 0.335 is 1.005, which must be shown as 1.01.
        QTest::newRow("shown rounded half away from zero")
            << QList<InvoiceEditorLine>{line(a, 3, 0.335)} << 0.0 << "0" << true << "0"
            << "0"
            << "0" << QStringList{"1.01", "0.00", "0.00", "1.01", "1.01"} << 0.0;
    }

    void arithmetic()
    {
        QFETCH(QList<InvoiceEditorLine>, lines);
        QFETCH(double, jobAmount);
        QFETCH(QString, discount);
        QFETCH(bool, percent);
        QFETCH(QString, tax);
        QFETCH(QString, delivery);
        QFETCH(QString, paid);
        QFETCH(QStringList, shown);
        QFETCH(double, storedPercent);
        // An amount of 0 in the table means a bill without a job, so it is passed as no value.
        const double subtotal = billing::billSubtotal(lines, jobAmount ? std::optional(jobAmount) : std::nullopt);
        const billing::BillTotals totals =
            billing::computeBillTotals(subtotal, {.discountValue = data::readAmount(discount),
                                                  .discountIsPercent = percent,
                                                  .taxPercent = data::readAmount(tax),
                                                  .deliveryCharge = data::readAmount(delivery),
                                                  .paidAmount = data::readAmount(paid)});
        // The order has to match the "shown" column: subtotal, discount, tax, total, balance.
        const QStringList amounts{data::amountText(totals.subtotal), data::amountText(totals.discount),
                                  data::amountText(totals.tax), data::amountText(totals.total),
                                  data::amountText(totals.balanceDue)};
        QCOMPARE(amounts, shown);
        QCOMPARE(totals.effectiveDiscountPercent, storedPercent);
    }

    // The bill is the same in all rows: 100 less 10 leaves 90 to be taxed. At 18 % that is 16.20,
    // or 8.10 for each half within the state.
    void summarySplitsTheTax_data()
    {
        QTest::addColumn<double>("taxPercent");
        QTest::addColumn<bool>("intraState");
        QTest::addColumn<QStringList>("taxRows");
        QTest::newRow("within the state") << 18.0 << true << QStringList{"CGST (9.0%)=+₹8.10", "SGST (9.0%)=+₹8.10"};
        // Half of 5 % is 2.5 %, so the label needs its decimal; half of the 4.50 tax is 2.25.
        QTest::newRow("odd half rate") << 5.0 << true << QStringList{"CGST (2.5%)=+₹2.25", "SGST (2.5%)=+₹2.25"};
        QTest::newRow("across states") << 18.0 << false << QStringList{"IGST (18.0%)=+₹16.20"};
        // A zero rate gives one plain row without a plus sign, not two halves of nothing.
        QTest::newRow("no tax") << 0.0 << true << QStringList{"Tax=₹0.00"};
    }

    void summarySplitsTheTax()
    {
        QFETCH(double, taxPercent);
        QFETCH(bool, intraState);
        QFETCH(QStringList, taxRows);
        // discountIsPercent is left at its default, which makes no difference here: 10 % of 100
        // and 10 rupees are the same amount.
        const billing::BillTotals totals = billing::computeBillTotals(
            100, {.discountValue = 10, .taxPercent = taxPercent, .deliveryCharge = 20, .paidAmount = 100});
        QStringList rows;
        for (const billing::SummaryRow& row : billing::billSummaryRows(totals, taxPercent, intraState, "UPI"))
            rows << row.label + QLatin1Char('=') + row.value;
        // Row order and signs are what is tested: minus for the discount, plus for tax and
        // delivery, none for the totals and the payment. The total and the balance are taken from
        // the computed result.
        const QStringList expected =
            QStringList{"Sub Total=₹100.00", "Discount=-₹10.00"} + taxRows +
            QStringList{"Delivery=+₹20.00", QStringLiteral("Total Amount=₹%1").arg(data::amountText(totals.total)),
                        "Paid (UPI)=₹100.00",
                        QStringLiteral("Balance Due=₹%1").arg(data::amountText(totals.balanceDue))};
        QCOMPARE(rows, expected);
    }

    // The start value is the number before the next one: 1 gives 2, and 41 gives 42. A blank style
    // falls back to INV, the year and the number.
    void numbering_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<bool>("hasCompany");
        QTest::addColumn<QString>("number");
        QTest::newRow("no style") << "" << qint64(1) << true << "INV-2025-2";
        QTest::newRow("style") << "SHOP/24-25/" << qint64(41) << true << "SHOP/24-25/42";
        QTest::newRow("no company: bills held + 1") << "" << qint64(0) << false << "INV-2025-8";
    }

    void numbering()
    {
        QFETCH(QString, style);
        QFETCH(qint64, start);
        QFETCH(bool, hasCompany);
        QFETCH(QString, number);
        data::Company company;
        company.billingIdStyle = style;
        company.billingIdStart = start;
        // A fixed date keeps the year in the expected numbers at 2025.
        const QDate today(2025, 3, 14);
        // The 7 bills held matter only when there is no company: then the number is 8. With a
        // company, the same 7 is passed and the start value decides.
        QCOMPARE(billing::defaultInvoiceNumber(hasCompany ? std::optional(company) : std::nullopt, 7, today), number);
        QCOMPARE(billing::defaultQuotationNumber(4, today), QStringLiteral("QTN-2025-5"));
        const QString draft = billing::draftBillNumber(1741939200123);
        QCOMPARE(draft, QStringLiteral("DRAFT-1741939200123"));
        QVERIFY(billing::isDraftBillNumber(draft));
        // Neither the default form nor a shop's own style may be taken for a draft.
        QVERIFY(!billing::isDraftBillNumber(number));
    }

    void jobsOfferedForTheBill()
    {
        // J1 and J2 have gone back to clients 7 and 8; J3 belongs to client 7 and has not gone
        // back yet.
        const QList<data::InwardEntry> unbilled{job("J1", {}, 7), job("J2", {}, 8), job("J3", {}, 7, 0)};
        const auto ids = [](const QList<data::InwardEntry>& jobs) {
            QStringList out;
            for (const data::InwardEntry& each : jobs)
                out << each.jobId;
            return out.join(QLatin1Char(','));
        };
        // Without a client the jobs of both clients are offered, and J3 is held back.
        QCOMPARE(ids(billing::offeredJobs(unbilled, std::nullopt, std::nullopt, std::nullopt)), "J1,J2");
        QCOMPARE(ids(billing::offeredJobs(unbilled, 7, std::nullopt, std::nullopt)), "J1");
        // The job of the bill being edited is offered before its device went back.
        QCOMPARE(ids(billing::offeredJobs(unbilled, 7, QStringLiteral("J3"), std::nullopt)), "J1,J3");
        // The linked job is always offered.
        QCOMPARE(ids(billing::offeredJobs(unbilled, 8, std::nullopt, job("J9", {}, 8))), "J2,J9");
        QCOMPARE(billing::jobChoiceText(job("J1", {})), QStringLiteral("J1 - Laptop [₹500.00]"));
    }

    // The tax list never shows one rate while another is applied.
    void taxListShowsTheRateInUse()
    {
        const QStringList five{"0.0", "5.0", "12.0", "18.0", "28.0"};
        QCOMPARE(billing::taxRateChoices(18), five);
        // A rate outside the list is put in by value, between 5.0 and 12.0; 40 in the next check
        // therefore lands at the end. A rate already present, such as 18, is not added twice.
        QCOMPARE(billing::taxRateChoices(7.5), (QStringList{"0.0", "5.0", "7.5", "12.0", "18.0", "28.0"}));
        QCOMPARE(billing::taxRateChoices(40), five + QStringList{"40.0"});
        QCOMPARE(billing::taxRateChoice(data::readAmount("7.5")), QStringLiteral("7.5"));
        // The text is read as a number and written with one decimal, so "12" becomes "12.0", the
        // same spelling as in the list.
        QCOMPARE(billing::taxRateChoice(data::readAmount("12")), QStringLiteral("12.0"));
    }
};

LARKMEND_TEST_MAIN(BillRulesTest)
#include "tst_bill_rules.moc"
