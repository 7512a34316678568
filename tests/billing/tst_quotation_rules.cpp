/*
 * Checks the calculation and editing rules of a quotation without any window: totals, merging and
 * stepping of lines, numbering, the checks before saving, the tax rate choices and the product
 * lookup by code. Each rule is a table of rows in a _data function and a short test of the same
 * name that runs once per row. Line lists are turned into compact strings by describe, so one
 * comparison covers content and order. Rates and amounts go in as text, the way a user would type
 * them, and unreadable text must count as 0.
 */
#include "test_registry.h"

#include "billing/quotation_rules.h"

#include "billing/bill_choices.h"
#include "data/money.h"

#include <QtTest>

using namespace larkmend;
using billing::QuotationEditorLine;

namespace {

// An empty id stands for a product that no longer exists, which the merge and save rules treat
// differently from a stored one.
data::Product quotedProduct(std::optional<qint64> id, const QString& name, double price = 0)
{
    data::Product result;
    result.id = id;
    result.name = name;
    result.price = price;
    return result;
}

// The price goes to the line's unitPrice while the product's own price stays 0, so a rule that
// used the product's price by mistake would give other figures.
QuotationEditorLine line(std::optional<qint64> id, const QString& name, qint64 quantity, double price,
                         const QString& serial = {})
{
    return {.product = quotedProduct(id, name), .quantity = quantity, .unitPrice = price, .serial = serial};
}

QString describe(const QList<QuotationEditorLine>& lines)
{
    QStringList parts;
    // Two of serial SN1 at 100 read "A/SN1x2@100", and without a serial "A/x2@100". Name and
    // serial are filled in by one arg call, so a percent sign in the name cannot be taken for the
    // place of the serial.
    for (const QuotationEditorLine& each : lines)
        parts
            << QStringLiteral("%1/%2x%3@%4").arg(each.product.name, each.serial).arg(each.quantity).arg(each.unitPrice);
    return parts.join(QLatin1Char(' '));
}

} // namespace

// QTest stores column values by their metatype, so this type must be declared before addColumn and
// QFETCH use it.
Q_DECLARE_METATYPE(QList<QuotationEditorLine>)

class QuotationRulesTest : public QObject {
    Q_OBJECT

private slots:
    void totals_data()
    {
        QTest::addColumn<double>("subtotal");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QString>("delivery");
        QTest::addColumn<double>("discountAmount");
        QTest::addColumn<double>("taxAmount");
        QTest::addColumn<double>("total");
        // 10 % of 1000 is 100, 18 % of the remaining 900 is 162, and 900 + 162 + 50 gives 1112.
        // The tax is thus taken after the discount, and delivery is not taxed.
        QTest::newRow("the worked example") << 1000.0 << "10"
                                            << "18"
                                            << "50" << 100.0 << 162.0 << 1112.0;
        QTest::newRow("rates written with a point") << 1000.0 << "10.0"
                                                    << "18.0"
                                                    << "50.0" << 100.0 << 162.0 << 1112.0;
        // Delivery is charged even without lines, while both percentages of 0 stay 0.
        QTest::newRow("no lines: only delivery") << 0.0 << "10"
                                                 << "18"
                                                 << "75" << 0.0 << 0.0 << 75.0;
        QTest::newRow("texts that are not numbers count 0") << 500.0 << "ten"
                                                            << ""
                                                            << "x" << 0.0 << 0.0 << 500.0;
        // The totals do not limit the discount: 150 % of 1000 is 1500, which leaves -500. Refusing
        // such a rate is left to quotationSaveProblem.
        QTest::newRow("discount over 100 % goes negative") << 1000.0 << "150"
                                                           << "0"
                                                           << "0" << 1500.0 << 0.0 << -500.0;
    }

    void totals()
    {
        QFETCH(double, subtotal);
        QFETCH(QString, discount);
        QFETCH(QString, tax);
        QFETCH(QString, delivery);
        QFETCH(double, discountAmount);
        QFETCH(double, taxAmount);
        QFETCH(double, total);
        QList<QuotationEditorLine> lines;
        // Splits the subtotal over two lines so that quantities and summing count: 1000 becomes 2
        // x 250 + 1 x 500. A subtotal of 0 means an empty list.
        if (subtotal > 0)
            lines = {line(1, "Router", 2, subtotal / 4), line(2, "Cable", 1, subtotal / 2)};
        const billing::QuotationTotals figures = billing::quotationTotals(lines, discount, tax, delivery);
        QCOMPARE(figures.subtotal, subtotal);
        QCOMPARE(figures.discount, discountAmount);
        QCOMPARE(figures.tax, taxAmount);
        QCOMPARE(figures.total, total);
    }

    // A new item grows the first equal line (same product, serial trimmed and ignoring case, exact price) and is
    // appended otherwise.
    void merge_data()
    {
        QTest::addColumn<QList<QuotationEditorLine>>("added");
        QTest::addColumn<QString>("lines");
        // The grown line keeps the serial as first written, "SN1", and adds up the quantities, 1 +
        // 2 = 3.
        QTest::newRow("serials equal trimmed, any case")
            << QList<QuotationEditorLine>{line(1, "A", 1, 100, "SN1"), line(1, "A", 2, 100, " sn1 ")} << "A/SN1x3@100";
        QTest::newRow("two empty serials")
            << QList<QuotationEditorLine>{line(1, "A", 1, 100), line(1, "A", 1, 100)} << "A/x2@100";
        QTest::newRow("another price") << QList<QuotationEditorLine>{line(1, "A", 1, 100), line(1, "A", 1, 90)}
                                       << "A/x1@100 A/x1@90";
        QTest::newRow("another serial") << QList<QuotationEditorLine>{line(1, "A", 1, 100, "SN1"),
                                                                      line(1, "A", 1, 100, "SN2")}
                                        << "A/SN1x1@100 A/SN2x1@100";
        // Both products are called "A", so this row shows that the ids decide and not the names.
        QTest::newRow("another product") << QList<QuotationEditorLine>{line(1, "A", 1, 100), line(2, "A", 1, 100)}
                                         << "A/x1@100 A/x1@100";
        // Without ids the names are all there is to compare. The first spelling stays, and 1 + 4
        // gives 5.
        QTest::newRow("no ids: names trimmed, any case")
            << QList<QuotationEditorLine>{line(std::nullopt, "Unknown Product", 1, 0),
                                          line(std::nullopt, " unknown product", 4, 0)}
            << "Unknown Product/x5@0";
        // One side has an id and the other has none, so the equal names must not be used as a
        // fallback.
        QTest::newRow("an id never equals no id")
            << QList<QuotationEditorLine>{line(1, "A", 1, 100), line(std::nullopt, "A", 1, 100)} << "A/x1@100 A/x1@100";
    }

    void merge()
    {
        QFETCH(QList<QuotationEditorLine>, added);
        QFETCH(QString, lines);
        QList<QuotationEditorLine> result;
        // The list starts empty, so the first line is appended and the second one meets it and
        // either merges or is appended too.
        for (const QuotationEditorLine& each : added)
            billing::addLine(result, each);
        QCOMPARE(describe(result), lines);
    }

    void quantitySteps_data()
    {
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<int>("delta");
        QTest::addColumn<QString>("lines");
        // No line is left with quantity 0: it is taken out, and B moves up to its place.
        QTest::newRow("1 minus 1 removes the line") << qint64(1) << -1 << "B/x1@5";
        QTest::newRow("3 minus 1") << qint64(3) << -1 << "A/x2@10 B/x1@5";
        QTest::newRow("plus 1") << qint64(3) << 1 << "A/x4@10 B/x1@5";
    }

    void quantitySteps()
    {
        QFETCH(qint64, quantity);
        QFETCH(int, delta);
        QFETCH(QString, lines);
        // B has to come through unchanged in every row, which shows that only the line at index 0
        // is touched.
        QList<QuotationEditorLine> result{line(1, "A", quantity, 10), line(2, "B", 1, 5)};
        billing::changeLineQuantity(result, 0, delta);
        QCOMPARE(describe(result), lines);
    }

    // The next default number never repeats one the company gave in the year, deleted quotations included.
    void numbering_data()
    {
        QTest::addColumn<QStringList>("used");
        QTest::addColumn<QString>("next");
        QTest::newRow("the first of the year") << QStringList{} << "QTN-2025-1";
        // The highest number in use is 7, so the next is 8, although 2, 4, 5 and 6 are free.
        QTest::newRow("above the highest, gaps kept")
            << QStringList{"QTN-2025-1", "QTN-2025-7", "QTN-2025-3"} << "QTN-2025-8";
        // Only "QTN-2025-2" counts here. The suffix must be a whole number, so "2a" and an empty
        // suffix are passed over, as are another year and another prefix.
        QTest::newRow("other years and odd suffixes ignored")
            << QStringList{"QTN-2024-40", "QTN-2025-2", "QTN-2025-2a", "QTN-2025-", "EST-9"} << "QTN-2025-3";
        // "009" counts as 9, which makes 10 the highest, and the new number is written without
        // leading zeros.
        QTest::newRow("not padded, read as numbers") << QStringList{"QTN-2025-009", "QTN-2025-10"} << "QTN-2025-11";
    }

    void numbering()
    {
        QFETCH(QStringList, used);
        QFETCH(QString, next);
        // The year is passed in and not taken from the clock, so the expected numbers stay valid.
        QCOMPARE(billing::nextQuotationNumber(2025, used), next);
    }

    // The save refuses what cannot be stored, naming the line.
    void saveProblems_data()
    {
        QTest::addColumn<QList<QuotationEditorLine>>("lines");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("problem");
        // Sits on the limits that are still allowed: quantity 1, price 0 and a discount of exactly
        // 100 %.
        QTest::newRow("fine") << QList<QuotationEditorLine>{line(1, "A", 1, 0)} << "100"
                              << "";
        // The first line is fine, so the message has to name the second one, counted from 1. It is
        // the missing id that is refused, not the name "Unknown Product".
        QTest::newRow("a product that is gone")
            << QList<QuotationEditorLine>{line(1, "A", 1, 10), line(std::nullopt, "Unknown Product", 1, 0)} << "0"
            << "Line 2 (Unknown Product): its product no longer exists; replace it with a product from the list";
        QTest::newRow("quantity 0") << QList<QuotationEditorLine>{line(1, "Router", 0, 10)} << "0"
                                    << "Line 1 (Router): the quantity must be at least 1";
        QTest::newRow("negative price") << QList<QuotationEditorLine>{line(1, "Router", 1, -1)} << "0"
                                        << "Line 1 (Router): the price cannot be negative";
        QTest::newRow("discount over 100") << QList<QuotationEditorLine>{line(1, "A", 1, 10)} << "101"
                                           << "Discount must be between 0 and 100 %";
        QTest::newRow("negative discount") << QList<QuotationEditorLine>{line(1, "A", 1, 10)} << "-5"
                                           << "Discount must be between 0 and 100 %";
    }

    void saveProblems()
    {
        QFETCH(QList<QuotationEditorLine>, lines);
        QFETCH(QString, discount);
        QFETCH(QString, problem);
        // No problem is reported as an empty optional, which value_or turns into the empty text of
        // the "fine" row.
        QCOMPARE(billing::quotationSaveProblem(lines, discount).value_or(QString()), problem);
    }

    // The drop-down always shows the rate the totals use: the bill's rate list, over the rate read from the text.
    void taxChoices_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("choices");
        // The rates are texts with one decimal, so a shown rate can only be found in the list if
        // it is written the same way.
        const QStringList five{"0.0", "5.0", "12.0", "18.0", "28.0"};
        QTest::newRow("one of the five") << "18.0"
                                         << "18.0" << five;
        QTest::newRow("whole number gets .0") << "12"
                                              << "12.0" << five;
        // 2.5 is not one of the five, so it is inserted between 0.0 and 5.0; without it the
        // drop-down could not show the rate in use.
        QTest::newRow("another rate is added in order")
            << "2.5"
            << "2.5" << QStringList{"0.0", "2.5", "5.0", "12.0", "18.0", "28.0"};
        QTest::newRow("not a number taxes at 0") << "abc"
                                                 << "0.0" << five;
    }

    void taxChoices()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(QStringList, choices);
        const double rate = data::readAmount(text);
        QCOMPARE(billing::taxRateChoice(rate), shown);
        QCOMPARE(billing::taxRateChoices(rate), choices);
        // On a subtotal of 100 without discount the tax amount equals the rate, 18 for "18.0".
        // This ties the shown rate to the one the totals calculate with.
        QCOMPARE(billing::quotationTotals({line(1, "A", 1, 100)}, {}, text, {}).tax, rate);
    }

    // A code finds products by name or description, then by the serials of purchases, each product once.
    void scanMatches_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("by name, any case") << "ROUTER" << QStringList{"Router"};
        QTest::newRow("by description") << "wifi" << QStringList{"Router"};
        QTest::newRow("by a purchase's serial in another case") << "imei-55" << QStringList{"Phone"};
        // The code is trimmed to "r", which is found in the names Router and Charger. Router also
        // has a purchase with the serial "R" and must still appear only once.
        QTest::newRow("name and serial: listed once") << " r " << QStringList{"Router", "Charger"};
        QTest::newRow("nothing") << "tablet" << QStringList{};
        // After trimming nothing is left, and an empty code must find nothing, although an empty
        // text is contained in every name.
        QTest::newRow("blank") << "  " << QStringList{};
    }

    void scanMatches()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, found);
        data::Product router = quotedProduct(1, "Router", 1500);
        router.description = "WiFi 6";
        const QList<data::Product> products{router, quotedProduct(2, "Phone", 9000), quotedProduct(3, "Charger", 400)};
        // A purchase leads to its product through productId: this serial belongs to the Phone,
        // whose name and description do not contain the code.
        data::Purchase imei;
        imei.productId = 2;
        imei.serialNo = "IMEI-55";
        data::Purchase r;
        r.productId = 1;
        r.serialNo = "R";
        QStringList names;
        // The names are collected in the order returned, so the comparison also fixes the order of
        // the matches.
        for (const data::Product& match : billing::scanMatches(products, {imei, r}, code))
            names << match.name;
        QCOMPARE(names, found);
    }
};

LARKMEND_TEST_GUILESS_MAIN(QuotationRulesTest)
#include "tst_quotation_rules.moc"
