/*
 * Checks saving, replacing and deleting purchase bills, both through the repository and through
 * the state object that keeps the loaded purchases and products. Every test starts from one
 * product, Battery, with three purchase rows under the number B1: 2 and 3 from Ravi and 4 from
 * Mohan, a stock of 9. The tests then compare the lists held by the state with the expected rows
 * and stock, or the table contents before and after a refused call. The state is read straight
 * after a save or delete with no fetch between, so it has to bring itself up to date.
 */
#include "await.h"
#include "stored_rows.h"
#include "test_registry.h"
#include "two_company_fixture.h"

#include "data/business_data_state.h"
#include "data/business_repository.h"
#include "platform/app_error.h"

#include <QtTest>

using namespace larkmend;
using larkmend::test::await;

namespace {

// A product id of 0 is for a line whose product is yet to be made by the save. The serial number
// matters only where a trigger looks for it.
data::Purchase storedPurchase(qint64 companyId, qint64 productId, const QString& invoice, const QString& seller,
                              qint64 quantity, const QString& serial = {})
{
    data::Purchase purchase;
    purchase.companyId = companyId;
    purchase.productId = productId;
    purchase.quantity = quantity;
    purchase.unitPrice = 10.0;
    purchase.date = data::DateTime{QDateTime(QDate(2026, 3, 1), QTime(10, 0))};
    purchase.invoiceNo = invoice;
    purchase.sellerName = seller;
    purchase.serialNo = serial;
    return purchase;
}

// Leaves the company unset. A caller that inserts the product directly has to fill it in, as init
// does, while a bill save takes it from the bill, which the stock check of the edit test confirms.
data::Product newProduct(const QString& name)
{
    data::Product product;
    product.name = name;
    product.price = 75.0;
    return product;
}

} // namespace

// A purchase bill is written whole or not at all, and the holders show what it moved.
class PurchaseBillsTest : public test::TwoCompanyTest {
    Q_OBJECT

private slots:
    // The order matters: the load begun by choosing the company must end before rows are added,
    // and these rows go in through a separate repository, so only the closing fetchAll makes the
    // state list them.
    void init()
    {
        TwoCompanyTest::init();
        m_state = std::make_unique<data::BusinessDataState>();
        m_state->setCurrentCompany(m_company);
        QVERIFY(QTest::qWaitFor([this] { return !m_state->isLoading(); }));
        const data::BusinessRepository repository;
        data::Product battery = newProduct("Battery");
        battery.companyId = m_company;
        m_battery = await(repository.insertProduct(battery));
        await(repository.insertPurchase(storedPurchase(m_company, m_battery, "B1", "Ravi", 2)));
        await(repository.insertPurchase(storedPurchase(m_company, m_battery, "B1", "Ravi", 3)));
        await(repository.insertPurchase(storedPurchase(m_company, m_battery, "B1", "Mohan", 4)));
        await(m_state->fetchAll());
    }

    // The state is destroyed before the base class cleans up, so it does not outlive the database
    // it reads from.
    void cleanup()
    {
        m_state.reset();
        TwoCompanyTest::cleanup();
    }

    // An edit retires every live row of the old number and seller, makes the new product and writes the lines;
    // the holder lists the new product and the stock of every product the save moved.
    void editReplacesTheBill()
    {
        // The old bill is named by number and seller together. Mohan's row shares the number B1
        // and must survive.
        data::PurchaseBill bill{.companyId = data::CompanyId(m_company),
                                .lines = {},
                                .replaces = data::ReplacedPurchaseBill{"B1", "Ravi", std::nullopt}};
        bill.lines << data::PurchaseBillLine{storedPurchase(m_company, m_battery, "B2", "Ravi", 1), std::nullopt};
        bill.lines << data::PurchaseBillLine{storedPurchase(m_company, 0, "B2", "Ravi", 6, "SN"), newProduct("Cable")};
        // The returned ids follow the order of the lines, so Battery comes first and the new
        // product second.
        const data::SavedPurchaseBill saved = await(m_state->savePurchaseBill(bill));
        QCOMPARE(saved.productIds.size(), 2);
        QCOMPARE(saved.productIds.at(0), m_battery);

        QStringList listed;
        for (const data::Purchase& purchase : m_state->allPurchases())
            listed << QStringLiteral("%1/%2 x%3").arg(purchase.invoiceNo, purchase.sellerName).arg(purchase.quantity);
        // Sorted because the order of purchases is not what is tested here. The stock list below
        // is left unsorted, so Battery has to come before Cable.
        listed.sort();
        QCOMPARE(listed, (QStringList{"B1/Mohan x4", "B2/Ravi x1", "B2/Ravi x6"}));
        QStringList stock;
        for (const data::Product& product : m_state->allProducts())
            stock << QStringLiteral("%1=%2 (%3)").arg(product.name).arg(product.stock).arg(product.companyId);
        // Battery had 9, loses Ravi's 2 + 3 and gains 1, which gives 5. Cable starts from nothing
        // and gets the 6 of its own line.
        QCOMPARE(stock, (QStringList{QStringLiteral("Battery=5 (%1)").arg(m_company),
                                     QStringLiteral("Cable=6 (%1)").arg(m_company)}));
    }

    // A failure part-way (here the last row is refused by the database) leaves the old bill and makes no
    // product; the failure reaches the caller.
    void failedSaveChangesNothing()
    {
        // ABORT undoes only the refused statement and leaves an open transaction as it was, so the
        // new product, the first line and the retired rows go away only if the save itself rolls
        // back.
        await(m_db.rawQuery("CREATE TRIGGER refuse_boom BEFORE INSERT ON purchases WHEN NEW.serial_no = 'BOOM' "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        const QStringList before = test::tableContents(m_db, {"products", "purchases"});
        data::PurchaseBill bill{.companyId = data::CompanyId(m_company),
                                .lines = {},
                                .replaces = data::ReplacedPurchaseBill{"B1", "Ravi", std::nullopt}};
        bill.lines << data::PurchaseBillLine{storedPurchase(m_company, 0, "B2", "Ravi", 1), newProduct("Cable")};
        // The refused line has to be the last one, so that the product and a good line are written
        // before the failure.
        bill.lines << data::PurchaseBillLine{storedPurchase(m_company, m_battery, "B2", "Ravi", 1, "BOOM"),
                                             std::nullopt};
        bool failed = false;
        try {
            await(m_state->savePurchaseBill(bill));
        } catch (const std::exception&) {
            failed = true;
        }
        QVERIFY(failed);
        QCOMPARE(test::tableContents(m_db, {"products", "purchases"}), before);
        // The list in memory must match the unchanged tables too, still with the three rows from
        // init.
        QCOMPARE(m_state->allPurchases().size(), 3);
    }

    // An old bill without a number is replaced by its one row.
    void editOfABillWithoutNumber()
    {
        const data::BusinessRepository repository;
        // Both rows have the same number and seller, so those two cannot tell them apart. The row
        // id in the replaced bill picks the first, and the other must stay live.
        const qint64 loose = await(repository.insertPurchase(storedPurchase(m_company, m_battery, "", "Ravi", 7)));
        const qint64 twin = await(repository.insertPurchase(storedPurchase(m_company, m_battery, "", "Ravi", 8)));
        data::PurchaseBill bill{.companyId = data::CompanyId(m_company),
                                .lines = {},
                                .replaces = data::ReplacedPurchaseBill{"", "Ravi", loose}};
        bill.lines << data::PurchaseBillLine{storedPurchase(m_company, m_battery, "B9", "Ravi", 1), std::nullopt};
        await(repository.savePurchaseBill(bill));
        const sqlite::Rows rows = await(m_db.rawQuery("SELECT id FROM purchases WHERE is_deleted = 1 ORDER BY id"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0).value("id").toLongLong(), loose);
        QVERIFY(twin > loose);
    }

    // The rows of a listed entry go together: all of them, or none when one is not a live row of the company.
    void groupDelete()
    {
        const data::BusinessRepository repository;
        // Matches Ravi's rows in product, number and seller and differs in company, so ownership
        // alone can be the reason for the refusal.
        const qint64 foreign = await(repository.insertPurchase(storedPurchase(m_other, m_battery, "B1", "Ravi", 1)));
        QList<data::Id<data::Purchase>> ids;
        for (const data::Purchase& purchase : m_state->allPurchases()) {
            if (purchase.sellerName == "Ravi")
                ids << data::Id<data::Purchase>(*purchase.id);
        }
        QCOMPARE(ids.size(), 2);
        const QStringList before = test::tableContents(m_db, {"purchases"});
        bool refused = false;
        try {
            // The foreign id joins a temporary list, which leaves the two good ids untouched for
            // the second call. It comes last, after rows that could have been deleted.
            await(m_state->deletePurchaseRows(ids + QList{data::Id<data::Purchase>(foreign)}));
        } catch (const platform::AppError&) {
            refused = true;
        }
        QVERIFY(refused);
        QCOMPARE(test::tableContents(m_db, {"purchases"}), before);

        // The same two ids now succeed, so the refusal came from the foreign row. Mohan's row is
        // left, and the stock falls from 9 to 4.
        await(m_state->deletePurchaseRows(ids));
        QCOMPARE(m_state->allPurchases().size(), 1);
        QCOMPARE(m_state->allProducts().at(0).stock, 4);
    }

private:
    // Built anew in init for each test, so no list carries over from the test before.
    std::unique_ptr<data::BusinessDataState> m_state;
    qint64 m_battery = 0;
};

LARKMEND_TEST_GUILESS_MAIN(PurchaseBillsTest)
#include "tst_purchase_bills.moc"
