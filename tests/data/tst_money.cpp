/*
 * Pins down how rupee amounts held as doubles become whole paise and text, and how typed text
 * becomes numbers. Tables of edge cases feed the conversion functions, and each row is checked
 * through several of them at once, so that rounding, printing and reading cannot drift apart. The
 * cases lean on ties, floating-point noise, NaN, infinity and values beyond 64-bit range.
 */
#include "test_registry.h"

#include "data/money.h"

#include <QTest>

using namespace larkmend::data;

class TestMoney : public QObject {
    Q_OBJECT
private slots:
    void rounding_data()
    {
        QTest::addColumn<double>("rupees");
        QTest::addColumn<qint64>("paise");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 1180.0 << qint64(118000) << QStringLiteral("1180.00");
        // As a double, 1.005 lies slightly below the tie, so multiplying by 100 and rounding
        // naively could give 100. The expected 101 follows the decimal as a person wrote it.
        QTest::newRow("tie up as written") << 1.005 << qint64(101) << QStringLiteral("1.01");
        QTest::newRow("tie away from zero") << -1.005 << qint64(-101) << QStringLiteral("-1.01");
        QTest::newRow("below a tie") << 2.674999 << qint64(267) << QStringLiteral("2.67");
        QTest::newRow("sum noise") << 0.1 + 0.2 << qint64(30) << QStringLiteral("0.30");
        // An amount that rounds to zero must lose its sign too: the text is 0.00, not -0.00.
        QTest::newRow("small negative") << -0.004 << qint64(0) << QStringLiteral("0.00");
        QTest::newRow("negative fraction") << -250.5 << qint64(-25050) << QStringLiteral("-250.50");
        QTest::newRow("crores") << 123456789.125 << qint64(12345678913) << QStringLiteral("123456789.13");
        QTest::newRow("not a number") << std::nan("") << qint64(0) << QStringLiteral("0.00");
        // A bar code scanned into a rate field, and worse: the paise stay exact or bounded, never overflow.
        QTest::newRow("largest amount") << 9999999999999.99 << qint64(999999999999999)
                                        << QStringLiteral("9999999999999.99");
        // One paisa past the largest allowed amount still converts exactly; the limit is checked
        // separately by isAmountWithinLimit.
        QTest::newRow("ten lakh crore") << 1e13 << qint64(1000000000000000) << QStringLiteral("10000000000000.00");
        // 1e20 rupees would be 1e22 paise, while a qint64 ends near 9.2e18. The result is held at
        // 4e18 paise, which prints as 4e16 rupees.
        QTest::newRow("far too large") << 1e20 << qint64(4000000000000000000) << QStringLiteral("40000000000000000.00");
        QTest::newRow("far too small") << -1e20 << qint64(-4000000000000000000)
                                       << QStringLiteral("-40000000000000000.00");
    }
    void rounding()
    {
        QFETCH(double, rupees);
        QFETCH(qint64, paise);
        QFETCH(QString, text);
        QCOMPARE(toPaise(rupees), paise);
        // The rounded amount has to be the very paise count divided by 100, so printing and
        // calculating agree.
        QCOMPARE(roundMoney(rupees), static_cast<double>(paise) / 100.0);
        QCOMPARE(amountText(rupees), text);
        QCOMPARE(rupeeText(rupees), QStringLiteral("₹ ") + text);
        // On screen the sign stands before the rupee sign: "-₹250.50", never "₹-250.50".
        QCOMPARE(shownRupeeText(rupees),
                 text.startsWith(QLatin1Char('-')) ? QStringLiteral("-₹") + text.mid(1) : QStringLiteral("₹") + text);
    }

    // Amounts compare in whole paise, as they print: what prints as nothing due is nothing due.
    void comparisonsInPaise()
    {
        // The difference is about 0.0004 rupees, which rounds to 0 paise and so is not positive,
        // although the double itself is above zero.
        QVERIFY(!isPositiveAmount(141.3404 - 141.34));
        QVERIFY(!isPositiveAmount(0.004));
        // Half a paisa rounds up to one paisa, so this is the smallest of the tried amounts that
        // counts as due.
        QVERIFY(isPositiveAmount(0.005));
        QVERIFY(!isPositiveAmount(-0.01));
        QCOMPARE(paiseDifference(141.3404, 141.34), qint64(0));
        // 141.345 is a tie and becomes 14135 paise; 10000 - 14135 = -4135.
        QCOMPARE(paiseDifference(100.0, 141.345), qint64(-4135));
    }

    void theAmountLimit_data()
    {
        QTest::addColumn<double>("rupees");
        QTest::addColumn<bool>("within");
        QTest::newRow("zero") << 0.0 << true;
        QTest::newRow("largest") << 9999999999999.99 << true;
        QTest::newRow("largest refund") << -9999999999999.99 << true;
        QTest::newRow("a paisa more") << 10000000000000.00 << false;
        // The bar code alone, about 8.9e12, is below the limit; with 18% tax it reaches about
        // 1.05e13 and is refused.
        QTest::newRow("bar code with tax") << 8901030865278.0 * 1.18 << false;
        QTest::newRow("not a number") << std::nan("") << false;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << false;
    }
    void theAmountLimit()
    {
        QFETCH(double, rupees);
        QFETCH(bool, within);
        QCOMPARE(isAmountWithinLimit(rupees), within);
    }
    // The one reader of typed numbers: what an amount field and a quantity field make of each text.
    void typedNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("decimal");
        QTest::addColumn<std::optional<qint64>>("whole");
        const std::optional<double> noDecimal;
        const std::optional<qint64> noWhole;
        QTest::newRow("blank") << QString() << noDecimal << noWhole;
        QTest::newRow("spaces only") << QStringLiteral("   ") << noDecimal << noWhole;
        QTest::newRow("plain") << QStringLiteral("250") << std::optional(250.0) << std::optional<qint64>(250);
        QTest::newRow("spaces around") << QStringLiteral(" 12 ") << std::optional(12.0) << std::optional<qint64>(12);
        QTest::newRow("zero") << QStringLiteral("0") << std::optional(0.0) << std::optional<qint64>(0);
        QTest::newRow("letters") << QStringLiteral("abc") << noDecimal << noWhole;
        QTest::newRow("letters after") << QStringLiteral("12kg") << noDecimal << noWhole;
        QTest::newRow("grouping commas") << QStringLiteral("1,000") << noDecimal << noWhole;
        QTest::newRow("negative") << QStringLiteral("-250.5") << std::optional(-250.5) << noWhole;
        QTest::newRow("negative whole") << QStringLiteral("-3") << std::optional(-3.0) << std::optional<qint64>(-3);
        QTest::newRow("many decimals") << QStringLiteral("1.23456789") << std::optional(1.23456789) << noWhole;
        QTest::newRow("leading point") << QStringLiteral(".5") << std::optional(0.5) << noWhole;
        // Exponent notation is accepted as a decimal but not as a whole number, even where its
        // value is whole.
        QTest::newRow("exponent") << QStringLiteral("1e3") << std::optional(1000.0) << noWhole;
        // Twenty digits do not fit a qint64, so there is no whole number, while the decimal
        // reading settles for the nearest double.
        QTest::newRow("huge") << QStringLiteral("99999999999999999999") << std::optional(1e20) << noWhole;
        QTest::newRow("past a double") << QStringLiteral("1e400") << noDecimal << noWhole;
        QTest::newRow("infinity") << QStringLiteral("inf") << noDecimal << noWhole;
        QTest::newRow("not a number") << QStringLiteral("nan") << noDecimal << noWhole;
    }
    void typedNumbers()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<double>, decimal);
        QFETCH(std::optional<qint64>, whole);
        QCOMPARE(readDecimal(text), decimal);
        QCOMPARE(readWholeNumber(text), whole);
        // Unreadable text falls back differently: "12kg" is an amount of 0 but a quantity of 1.
        // Text that does read is kept as it is, so "-3" stays a quantity of -3.
        QCOMPARE(readAmount(text), decimal.value_or(0.0));
        QCOMPARE(readQuantity(text), whole.value_or(1));
    }

    void decimalTexts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // A whole value keeps one decimal place, so 250 prints as 250.0; at 1e20 the exponent form
        // appears without it.
        QTest::newRow("whole") << 250.0 << QStringLiteral("250.0");
        QTest::newRow("fraction") << 99.5 << QStringLiteral("99.5");
        QTest::newRow("negative") << -12.25 << QStringLiteral("-12.25");
        // 0.1 + 0.2 is stored as 0.30000000000000004; the text must not show that tail.
        QTest::newRow("sum noise") << 0.1 + 0.2 << QStringLiteral("0.3");
        QTest::newRow("largest amount") << kLargestAmount << QStringLiteral("9999999999999.99");
        QTest::newRow("huge") << 1e20 << QStringLiteral("1e+20");
    }
    void decimalTexts()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(decimalText(value), text);
    }
};

LARKMEND_TEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
