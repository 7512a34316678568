#include "test_registry.h"

#include "inventory/return_rules.h"

#include <QtTest>

using namespace larkmend;
using inventory::BillLine;

namespace {

using Returned = QHash<qint64, qint64>;

constexpr qint64 kScreen = 1;
constexpr qint64 kBattery = 2;

data::Purchase purchase(qint64 id, const QString& seller, const QString& invoiceNo, qint64 quantity, double price,
                        const QString& date)
{
    data::Purchase row;
    row.id = id;
    row.productId = kScreen;
    row.quantity = quantity;
    row.unitPrice = price;
    row.sellerName = seller;
    row.invoiceNo = invoiceNo;
    row.date = data::DateTime{QDateTime::fromString(date, Qt::ISODate)};
    return row;
}

} // namespace

class ReturnRulesTest : public QObject {
    Q_OBJECT

private slots:
    // What may still go back of each line of one bill (5 screens and 3 batteries), as the returns against it come
    // and go: a return takes from the limit of the next, an edited return counts its own lines back in (they are
    // left out of what was returned elsewhere), a deleted return gives back what it took.
    void limitsFollowTheOtherReturnsOfTheBill_data()
    {
        QTest::addColumn<QList<qint64>>("billQuantities");
        QTest::addColumn<Returned>("returnedElsewhere");
        QTest::addColumn<QList<qint64>>("limits");
        const QList<qint64> bill{5, 3};
        QTest::newRow("nothing returned yet") << bill << Returned{} << QList<qint64>{5, 3};
        QTest::newRow("a second return after a first of 2 screens")
            << bill << Returned{{kScreen, 2}} << QList<qint64>{3, 3};
        QTest::newRow("a third after two returns against the bill")
            << bill << Returned{{kScreen, 3}, {kBattery, 3}} << QList<qint64>{2, 0};
        QTest::newRow("an edit of the first: only the second counts")
            << bill << Returned{{kScreen, 1}, {kBattery, 3}} << QList<qint64>{4, 0};
        QTest::newRow("after the second was deleted") << bill << Returned{{kScreen, 2}} << QList<qint64>{3, 3};
        QTest::newRow("more returned than bought stops at 0")
            << bill << Returned{{kScreen, 9}, {kBattery, 4}} << QList<qint64>{0, 0};
        QTest::newRow("another product's returns do not count") << bill << Returned{{7, 4}} << QList<qint64>{5, 3};
    }

    void limitsFollowTheOtherReturnsOfTheBill()
    {
        QFETCH(QList<qint64>, billQuantities);
        QFETCH(Returned, returnedElsewhere);
        QFETCH(QList<qint64>, limits);
        const QList<BillLine> lines{{.productId = kScreen, .quantity = billQuantities.at(0)},
                                    {.productId = kBattery, .quantity = billQuantities.at(1)}};
        QCOMPARE(inventory::returnLimits(lines, returnedElsewhere), limits);
    }

    // A product on two lines of a bill is taken back from its lines in bill order, so the two limits add up to
    // what is left of it.
    void aProductOnTwoLinesIsTakenInBillOrder()
    {
        const QList<BillLine> lines{{.productId = kScreen, .quantity = 2},
                                    {.productId = kBattery, .quantity = 1},
                                    {.productId = kScreen, .quantity = 3}};
        QCOMPARE(inventory::returnLimits(lines, {{kScreen, 3}}), (QList<qint64>{0, 1, 2}));
        QCOMPARE(inventory::returnLimits(lines, {{kScreen, 1}}), (QList<qint64>{1, 1, 3}));
    }

    // The quantity field keeps to 0..limit; a text that is not a number stays and counts as 0.
    void quantityTextStaysWithinItsLimit_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<qint64>("counted");
        QTest::newRow("within") << "3" << qint64(5) << "3" << qint64(3);
        QTest::newRow("above the limit") << "7" << qint64(5) << "5" << qint64(5);
        QTest::newRow("below 0") << "-3" << qint64(5) << "0" << qint64(0);
        QTest::newRow("not a number") << "abc" << qint64(5) << "abc" << qint64(0);
        QTest::newRow("a fraction is not a whole number") << "2.5" << qint64(5) << "2.5" << qint64(0);
        QTest::newRow("nothing left to return") << "1" << qint64(0) << "0" << qint64(0);
    }

    void quantityTextStaysWithinItsLimit()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, limit);
        QFETCH(QString, shown);
        QFETCH(qint64, counted);
        const QString kept = inventory::boundedQuantityText(typed, limit).value_or(typed);
        QCOMPARE(kept, shown);
        QCOMPARE(inventory::returnLineQuantity(kept), counted);
    }

    void amountsAreWholePaise()
    {
        QCOMPARE(inventory::returnLineAmount(3, 33.335), 100.01);
        QCOMPARE(inventory::returnLineGst(3, 100.0, 18.0), 54.0);
        QCOMPARE(inventory::returnLineGst(1, 0.05, 18.0), 0.01);
        QCOMPARE(inventory::returnLineGst(2, 150.0, 0.0), 0.0);
        // The rate a saved line implies is the one it was saved at, also after rounding to paise.
        QCOMPARE(inventory::impliedGstRate(3, 100.0, 54.0), 18.0);
        QCOMPARE(inventory::impliedGstRate(7, 33.33, inventory::returnLineGst(7, 33.33, 12.0)), 12.0);
        QCOMPARE(inventory::impliedGstRate(0, 100.0, 54.0), 0.0);
    }

    // A vendor's bills: its rows in any letter case of its name (not with extra spaces), one bill per invoice
    // number in the order the numbers first occur, deleted rows left out.
    void vendorBillsGroupByInvoiceNumber()
    {
        data::Purchase deleted = purchase(5, "Asha Traders", "A-3", 1, 10.0, "2026-03-09T10:00:00");
        deleted.isDeleted = true;
        const QList<data::Purchase> purchases{
            purchase(1, "asha traders", "A-2", 2, 100.0, "2026-03-08T10:00:00"),
            purchase(2, "Asha Traders", "A-1", 1, 50.0, "2026-03-07T10:00:00"),
            purchase(3, "Asha Traders ", "A-9", 1, 50.0, "2026-03-06T10:00:00"),
            purchase(4, "ASHA TRADERS", "A-2", 3, 10.0, "2026-03-01T10:00:00"),
            deleted,
            purchase(6, "Verma Mobiles", "A-1", 1, 50.0, "2026-03-01T10:00:00"),
        };
        const QList<inventory::PurchaseBill> bills = inventory::vendorPurchaseBills(purchases, "Asha Traders");
        QCOMPARE(bills.size(), 2);
        QCOMPARE(bills.at(0).invoiceNo, "A-2");
        QCOMPARE(bills.at(0).rows.size(), 2);
        QCOMPARE(bills.at(1).invoiceNo, "A-1");
        QCOMPARE(inventory::purchaseBillLabel(bills.at(0)), "A-2 (08 Mar 2026) - ₹230.00");
    }

    void noteNumbersAndFileNames()
    {
        QCOMPARE(inventory::debitNoteNumber(7), "DN-0007");
        QCOMPARE(inventory::debitNoteNumber(12345), "DN-12345");
        QCOMPARE(inventory::debitNoteFileName(7), "DebitNote_DN-7.pdf");
        QCOMPARE(inventory::creditNoteNumber(7), "CN-0007");
        QCOMPARE(inventory::creditNoteFileName(7), "CreditNote_CN-0007.pdf");
        QCOMPARE(inventory::creditNoteFileName(12345), "CreditNote_CN-12345.pdf");
    }

    void sameStateIgnoresCaseAndOuterSpaces_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("party");
        QTest::addColumn<bool>("same");
        QTest::newRow("trailing space, other case") << "Kerala "
                                                    << "kerala" << true;
        QTest::newRow("party's state empty") << "Kerala"
                                             << "" << false;
        QTest::newRow("both empty") << ""
                                    << "" << true;
        QTest::newRow("two states") << "Kerala"
                                    << "Karnataka" << false;
    }

    void sameStateIgnoresCaseAndOuterSpaces()
    {
        QFETCH(QString, company);
        QFETCH(QString, party);
        QFETCH(bool, same);
        QCOMPARE(inventory::sameState(company, party), same);
    }
};

LARKMEND_TEST_GUILESS_MAIN(ReturnRulesTest)
#include "tst_return_rules.moc"
