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
};

QTEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
