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
        QTest::newRow("tie up as written") << 1.005 << qint64(101) << QStringLiteral("1.01");
        QTest::newRow("tie away from zero") << -1.005 << qint64(-101) << QStringLiteral("-1.01");
        QTest::newRow("below a tie") << 2.674999 << qint64(267) << QStringLiteral("2.67");
        QTest::newRow("sum noise") << 0.1 + 0.2 << qint64(30) << QStringLiteral("0.30");
        QTest::newRow("small negative") << -0.004 << qint64(0) << QStringLiteral("0.00");
        QTest::newRow("negative fraction") << -250.5 << qint64(-25050) << QStringLiteral("-250.50");
        QTest::newRow("crores") << 123456789.125 << qint64(12345678913) << QStringLiteral("123456789.13");
        QTest::newRow("not a number") << std::nan("") << qint64(0) << QStringLiteral("0.00");
        // A bar code scanned into a rate field, and worse: the paise stay exact or bounded, never overflow.
        QTest::newRow("largest amount") << 9999999999999.99 << qint64(999999999999999)
                                        << QStringLiteral("9999999999999.99");
        QTest::newRow("ten lakh crore") << 1e13 << qint64(1000000000000000) << QStringLiteral("10000000000000.00");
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
        QVERIFY(!isPositiveAmount(141.3404 - 141.34));
        QVERIFY(!isPositiveAmount(0.004));
        QVERIFY(isPositiveAmount(0.005));
        QVERIFY(!isPositiveAmount(-0.01));
        QCOMPARE(paiseDifference(141.3404, 141.34), qint64(0));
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
};

QTEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
