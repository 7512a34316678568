#include "test_registry.h"

#include "ui/summary_cards.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace larkmend;

class SummaryCardsTest : public QObject {
    Q_OBJECT

private slots:
    // A year of a busy shop's amounts in five cards side by side: each figure shows whole, in smaller type where its
    // card is narrow, and where even the smallest type would not fit, the row scrolls sideways instead of cutting it.
    void aBigFigureIsNeverCut_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("room for the large type") << 1600 << false;
        QTest::newRow("the register at the opening size") << 890 << false;
        QTest::newRow("too narrow even for the smallest type") << 520 << true;
    }

    void aBigFigureIsNeverCut()
    {
        QFETCH(int, width);
        QFETCH(bool, scrolls);
        ui::SummaryCards cards;
        for (const char* title : {"Total Taxable", "Total CGST", "Total SGST", "Total IGST", "Grand Total"})
            cards.setValue(cards.addCard(QString::fromUtf8(title), ui::Glyph::AccountBalance, Qt::blue),
                           QStringLiteral("₹318521210.15"));
        cards.setSideBySideFrom(1);
        cards.resize(width, 100);
        cards.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cards));

        for (const QLabel* value : cards.findChildren<QLabel*>(QStringLiteral("summaryValue")))
            QTRY_VERIFY2(value->contentsRect().width() >= value->fontMetrics().horizontalAdvance(value->text()),
                         qPrintable(QStringLiteral("%1 px for %2 px")
                                        .arg(value->contentsRect().width())
                                        .arg(value->fontMetrics().horizontalAdvance(value->text()))));
        QCOMPARE(cards.findChild<QScrollArea*>()->horizontalScrollBar()->maximum() > 0, scrolls);
    }
};

LARKMEND_TEST_MAIN(SummaryCardsTest)
#include "tst_summary_cards.moc"
