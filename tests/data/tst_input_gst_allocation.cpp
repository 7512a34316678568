/*
 * Checks how a sold quantity is matched against purchases to find the input GST it uses up, and
 * which invoice lines take part in that matching. The first table passes a quantity and a purchase
 * list to allocateInputGst and compares the draws per purchase as well as the summed tax. The
 * second table builds an invoice with one line and checks the effective rate together with the
 * decision to draw. Neither half touches a database.
 */
#include "test_registry.h"

#include "data/input_gst_allocation.h"

#include <QtTest>

using namespace larkmend;
using data::PurchaseDraw;
using data::TaxedPurchase;

Q_DECLARE_METATYPE(QList<data::TaxedPurchase>)
Q_DECLARE_METATYPE(QList<data::PurchaseDraw>)

class InputGstAllocationTest : public QObject {
    Q_OBJECT

private slots:
    void drawsOldestFirst_data()
    {
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<QList<TaxedPurchase>>("purchases");
        QTest::addColumn<QList<PurchaseDraw>>("draws");
        QTest::addColumn<double>("consumed");

        // One unit of the first purchase carries 100 * 18% = 18 of tax and one of the second 200 *
        // 12% = 24; the expected sums below are built from these two figures.
        const TaxedPurchase first{.purchaseId = 1, .quantity = 5, .unitPrice = 100.0, .gstPercentage = 18.0};
        const TaxedPurchase second{.purchaseId = 2, .quantity = 10, .unitPrice = 200.0, .gstPercentage = 12.0};
        QTest::newRow("within the oldest") << qint64(3) << QList{first, second} << QList<PurchaseDraw>{{1, 3}} << 54.0;
        QTest::newRow("across two") << qint64(7) << QList{first, second} << QList<PurchaseDraw>{{1, 5}, {2, 2}}
                                    << 90.0 + 48.0;
        // Of the 20 units asked for, 15 were bought. The other 5 appear in no draw and add no tax,
        // so the draws may sum to less than the quantity.
        QTest::newRow("more than bought: the rest stays uncovered")
            << qint64(20) << QList{first, second} << QList<PurchaseDraw>{{1, 5}, {2, 10}} << 90.0 + 240.0;
        TaxedPurchase drawn = first;
        // With 4 of 5 already allocated, one unit is left: 3 units take 1 from the first purchase
        // (18) and 2 from the second (48).
        drawn.allocated = 4;
        QTest::newRow("what bills drew is gone")
            << qint64(3) << QList{drawn, second} << QList<PurchaseDraw>{{1, 1}, {2, 2}} << 18.0 + 48.0;
        drawn.allocated = 5;
        // A purchase with nothing left yields no draw at all, rather than a draw of quantity 0.
        QTest::newRow("a used-up purchase is passed")
            << qint64(1) << QList{drawn, second} << QList<PurchaseDraw>{{2, 1}} << 24.0;
        QTest::newRow("no purchases") << qint64(4) << QList<TaxedPurchase>{} << QList<PurchaseDraw>{} << 0.0;
        QTest::newRow("nothing sold") << qint64(0) << QList{first} << QList<PurchaseDraw>{} << 0.0;
    }

    void drawsOldestFirst()
    {
        QFETCH(qint64, quantity);
        QFETCH(QList<TaxedPurchase>, purchases);
        QFETCH(QList<PurchaseDraw>, draws);
        QFETCH(double, consumed);

        const data::InputGstAllocation allocation = data::allocateInputGst(quantity, purchases);
        QCOMPARE(allocation.draws, draws);
        QCOMPARE(allocation.consumedInputGst, consumed);
    }

    void onlyLinesSoldWithoutGstDraw_data()
    {
        QTest::addColumn<double>("lineRate");
        QTest::addColumn<double>("billRate");
        QTest::addColumn<bool>("draft");
        QTest::addColumn<double>("effectiveRate");
        QTest::addColumn<bool>("draws");
        QTest::newRow("no GST anywhere") << 0.0 << 0.0 << false << 0.0 << true;
        QTest::newRow("a rate on the line") << 18.0 << 0.0 << false << 18.0 << false;
        // The line's own 0 is no rate: the bill's applies, and its sale is taxed.
        QTest::newRow("a rate on the bill") << 0.0 << 18.0 << false << 18.0 << false;
        QTest::newRow("the line's rate first") << 12.0 << 18.0 << false << 12.0 << false;
        // A draft has the same zero rate as the first row, yet draws nothing: the rate alone does
        // not decide.
        QTest::newRow("a draft") << 0.0 << 0.0 << true << 0.0 << false;
    }

    void onlyLinesSoldWithoutGstDraw()
    {
        QFETCH(double, lineRate);
        QFETCH(double, billRate);
        QFETCH(bool, draft);
        data::Invoice invoice;
        invoice.taxPercentage = billRate;
        invoice.isDraft = draft;
        data::InvoiceItem item;
        item.gstPercentage = lineRate;
        // QTEST compares with the named column of the current row, which is why these two columns
        // are not fetched above.
        QTEST(data::effectiveGstRate(invoice, item), "effectiveRate");
        QTEST(data::drawsInputGst(invoice, item), "draws");
    }
};

LARKMEND_TEST_GUILESS_MAIN(InputGstAllocationTest)
#include "tst_input_gst_allocation.moc"
