/*
 * Runs one set of store, edit, remove, search, rollback and ownership checks against sales returns
 * and again against purchase returns. A data row sets the `sales` flag, and the private wrappers
 * turn it and a ReturnValues into the matching record, item list and repository call, so the test
 * bodies stay free of the two record types. Results are read back through the repository, or
 * straight from the tables where a stray or leftover row has to show. One further test ties
 * purchase returns to purchase bills and has no sales counterpart. The products are added before
 * each test, because each item built here needs a product of its own company.
 */
#include "await.h"
#include "stored_rows.h"
#include "test_registry.h"
#include "two_company_fixture.h"

#include "data/business_repository.h"
#include "data/returns_repository.h"
#include "platform/app_error.h"
#include "platform/sqlite/database_error.h"

#include <QtTest>

using namespace larkmend;
using larkmend::test::at;
using larkmend::test::await;

namespace {

// Snapshots take the tables of both kinds, so a sales write that strayed into the purchase tables,
// or the reverse, would show as well.
const QStringList kReturnTables{"sales_returns", "sales_return_items", "purchase_returns", "purchase_return_items"};

// One return as the tests write and read it, whichever its kind: a party, a date, remarks, a refund and the
// quantities of its items.
struct ReturnValues {
    qint64 partyId = 0;
    QString date;
    QString remarks;
    double totalRefund = 0.0;
    // One entry stands for one item. The product follows from the company and the refund of an
    // item is fixed, so quantities are what tells items apart in the checks.
    QList<qint64> quantities;
};

} // namespace

// The two kinds of return are written by the same rules; each test runs for both.
class ReturnsRepositoryTest : public test::TwoCompanyTest {
    Q_OBJECT

private slots:
    // Qt Test calls this before each data row, so no row sees the products of the one before. It
    // hides the base fixture's init, which therefore has to be called by hand, and first, since
    // the products are stored under the fixture's companies.
    void init()
    {
        TwoCompanyTest::init();
        m_product = addProduct(m_company, "Screen");
        m_otherProduct = addProduct(m_other, "Battery");
    }

    void returnAndItemsAreStoredTogether_data() { kinds(); }

    void returnAndItemsAreStoredTogether()
    {
        QFETCH(bool, sales);
        const qint64 party = addParty(sales, m_company, "Asha Traders");
        // The quantities 2, 1, 5 are in no sorted order, so reading them back unchanged shows that
        // items keep the order they were given in.
        const qint64 older = insert(sales, m_company, {party, "2026-01-05T10:00:00.000", "", 100.0, {2, 1, 5}});
        // A return without items is valid: it is stored and listed like the other, and its item
        // list reads as empty.
        const qint64 newer = insert(sales, m_company, {party, "2026-02-05T10:00:00.000", "empty", 0.0, {}});

        // Returns are listed with the latest date first, the reverse of the order in which these
        // two were inserted.
        QCOMPARE(returnIds(sales, m_company), (QList<qint64>{newer, older}));
        QCOMPARE(items(sales, m_company, older), (QList<qint64>{2, 1, 5}));
        QVERIFY(items(sales, m_company, newer).isEmpty());
    }

    // An edit rewrites the return under its own id, whatever id the edited record carries, so its credit or debit
    // note keeps its number.
    void editKeepsTheReturnsId_data() { kinds(); }

    void editKeepsTheReturnsId()
    {
        QFETCH(bool, sales);
        const qint64 party = addParty(sales, m_company, "Asha Traders");
        const qint64 edited = insert(sales, m_company, {party, "2026-01-05T10:00:00.000", "first", 100.0, {2, 1}});
        const qint64 kept = insert(sales, m_company, {party, "2026-01-06T10:00:00.000", "second", 50.0, {4}});

        // The first pass edits with a record that has no id, the second with one that carries the
        // id of the other stored return. If the record's id counted, the second pass would
        // overwrite `kept`.
        for (const std::optional<qint64>& recordId : {std::optional<qint64>(), std::optional<qint64>(kept)}) {
            const ReturnValues values{party, "2026-01-07T10:00:00.000", "changed", 75.0, {3}};
            QCOMPARE(update(sales, edited, m_company, values, recordId), edited);
            // The edit moves the date from 5 to 7 January, past the 6 January of `kept`, so the
            // edited return now leads the list although it was stored first.
            QCOMPARE(returnIds(sales, m_company), (QList<qint64>{edited, kept}));
            // An edit replaces the items instead of adding to them: {2, 1} becomes {3}, and the
            // second pass leaves {3} again, not {3, 3}.
            QCOMPARE(items(sales, m_company, edited), QList<qint64>{3});
            QCOMPARE(remarks(sales, edited), "changed");
        }
        QCOMPARE(items(sales, m_company, kept), QList<qint64>{4});
    }

    void removeTakesTheItemsAlong_data() { kinds(); }

    void removeTakesTheItemsAlong()
    {
        QFETCH(bool, sales);
        const qint64 party = addParty(sales, m_company, "Asha Traders");
        const qint64 removed = insert(sales, m_company, {party, "2026-01-05T10:00:00.000", "", 100.0, {2, 1}});
        const qint64 kept = insert(sales, m_company, {party, "2026-01-06T10:00:00.000", "", 50.0, {4}});

        remove(sales, m_company, removed);
        QCOMPARE(returnIds(sales, m_company), QList<qint64>{kept});
        // The table itself is counted, so items left behind without their return would show too.
        // Three rows were stored, two go with the removed return and one stays.
        QCOMPARE(test::tableContents(m_db, {sales ? "sales_return_items" : "purchase_return_items"}).size(), 1);

        const QStringList before = test::tableContents(m_db, kReturnTables);
        // Two returns were stored, so this id belongs to none. Removing it has to pass without an
        // exception and change no table.
        remove(sales, m_company, removed + 100);
        QCOMPARE(test::tableContents(m_db, kReturnTables), before);
    }

    void searchMatchesNameAndRemarks_data()
    {
        QTest::addColumn<bool>("sales");
        QTest::addColumn<QString>("search");
        // The offset counts rows, not pages: with pages of ten, offset 10 starts at the eleventh
        // newest return.
        QTest::addColumn<int>("offset");
        QTest::addColumn<QStringList>("page");
        // The count covers each match, whatever the offset, so the second page still expects 12
        // although it lists two returns.
        QTest::addColumn<qint64>("count");
        for (bool sales : {true, false}) {
            const QByteArray kind = sales ? "sales: " : "purchase: ";
            QTest::newRow(kind + "no search")
                << sales << "" << 0 << QStringList{"R12", "R11", "R10", "R09", "R08", "R07", "R06", "R05", "R04", "R03"}
                << qint64(12);
            QTest::newRow(kind + "second page") << sales << "" << 10 << QStringList{"R02", "R01"} << qint64(12);
            // Odd numbers belong to Asha Traders, which gives six matches. The search is in lower
            // case while the stored name has a capital.
            QTest::newRow(kind + "party name, any case")
                << sales << "asha" << 0 << QStringList{"R11", "R09", "R07", "R05", "R03", "R01"} << qint64(6);
            // This word stands in remarks alone, so it finds returns by their remarks and not by
            // the party: numbers 4 and 12, newest first.
            QTest::newRow(kind + "remarks") << sales << "cracked" << 0 << QStringList{"R12", "R04"} << qint64(2);
            // The letter occurs in the remarks of all twelve returns, so a search that narrows
            // nothing has to page exactly as no search does.
            QTest::newRow(kind + "searched page") << sales << "R" << 10 << QStringList{"R02", "R01"} << qint64(12);
        }
    }

    void searchMatchesNameAndRemarks()
    {
        QFETCH(bool, sales);
        QFETCH(QString, search);
        QFETCH(int, offset);
        QFETCH(QStringList, page);
        QFETCH(qint64, count);

        // Each return's number stands in its remarks ("R01" ...), two of them mention a cracked screen.
        const qint64 asha = addParty(sales, m_company, "Asha Traders");
        const qint64 ravi = addParty(sales, m_company, "Ravi Kumar");
        // Date and number rise together, so newest first means highest number first, and the
        // expected pages can be written as falling numbers.
        for (int n = 1; n <= 12; ++n) {
            // Two digits keep the number at three characters with its letter, which the cut
            // further down relies on, and the day padded the same way makes a valid date.
            const QString number = QStringLiteral("R%1").arg(n, 2, 10, QLatin1Char('0'));
            const QString date = QStringLiteral("2026-01-%1T10:00:00.000").arg(n, 2, 10, QLatin1Char('0'));
            // The remainder picks 4 and 12 out of 1 to 12: 4 % 8 and 12 % 8 are both 4.
            insert(sales, m_company,
                   {n % 2 == 1 ? asha : ravi, date, n % 8 == 4 ? number + " cracked screen" : number, 10.0, {1}});
        }
        // The other company's return shares the party name and the letter R and has the latest
        // date. If the company were not part of the search, R13 would head the first page and
        // raise the counts.
        insert(sales, m_other, {addParty(sales, m_other, "Asha Traders"), "2026-01-20T10:00:00.000", "R13", 1.0, {}});

        // The first three characters are enough to name a return: "R04 cracked screen" becomes
        // "R04".
        QStringList numbers;
        const QList<ReturnValues> listed = pageOf(sales, offset, search);
        for (const ReturnValues& values : listed)
            numbers << values.remarks.left(3);
        QCOMPARE(numbers, page);
        QCOMPARE(countOf(sales, search), count);
    }

    // Each write fails at its last statement; nothing it did before stays.
    void writesRollBackWhole_data()
    {
        QTest::addColumn<bool>("sales");
        QTest::addColumn<QString>("operation");
        for (bool sales : {true, false}) {
            const QByteArray kind = sales ? "sales: " : "purchase: ";
            QTest::newRow(kind + "insert") << sales << "insert";
            QTest::newRow(kind + "update") << sales << "update";
            QTest::newRow(kind + "remove") << sales << "remove";
        }
    }

    void writesRollBackWhole()
    {
        QFETCH(bool, sales);
        QFETCH(QString, operation);

        const QString items = sales ? "sales_return_items" : "purchase_return_items";
        const QString returns = sales ? "sales_returns" : "purchase_returns";
        const qint64 party = addParty(sales, m_company, "Asha Traders");
        // Stored before the trigger exists, since the trigger of the insert and update rows would
        // refuse these items as well.
        const qint64 stored = insert(sales, m_company, {party, "2026-01-05T10:00:00.000", "first", 100.0, {2, 1}});
        const ReturnValues values{party, "2026-01-07T10:00:00.000", "changed", 75.0, {3, 4}};

        // An insert or update is stopped when it adds its first item, a removal when it deletes
        // the return itself. What each wrote before that point is what the rollback has to undo.
        const QString refused = operation == "remove" ? "DELETE ON " + returns : "INSERT ON " + items;
        // ABORT takes back the failing statement alone and leaves an open transaction open.
        // Earlier statements of the same write therefore vanish only if the repository rolls the
        // transaction back.
        await(m_db.execute(
            QStringLiteral("CREATE TRIGGER refuse BEFORE %1 BEGIN SELECT RAISE(ABORT, 'refused'); END").arg(refused)));
        const QStringList before = test::tableContents(m_db, kReturnTables);
        if (operation == "insert")
            QVERIFY_THROWS_EXCEPTION(sqlite::DatabaseError, insert(sales, m_company, values));
        else if (operation == "update")
            QVERIFY_THROWS_EXCEPTION(sqlite::DatabaseError, update(sales, stored, m_company, values, {}));
        else
            QVERIFY_THROWS_EXCEPTION(sqlite::DatabaseError, remove(sales, m_company, stored));
        // Comparing whole tables catches a half-done write of either sort, such as a changed
        // return with its old items gone.
        QCOMPARE(test::tableContents(m_db, kReturnTables), before);
    }

    // Given the id of another company's return, an edit is refused and a removal or a read of its items finds
    // nothing; for its own company each works.
    void idsOfAnotherCompanyAreNotTouched_data() { kinds(); }

    void idsOfAnotherCompanyAreNotTouched()
    {
        QFETCH(bool, sales);
        const qint64 party = addParty(sales, m_other, "Ravi Kumar");
        const qint64 theirs = insert(sales, m_other, {party, "2026-01-05T10:00:00.000", "theirs", 100.0, {2}});
        const ReturnValues values{party, "2026-01-07T10:00:00.000", "changed", 75.0, {3}};
        const QStringList before = test::tableContents(m_db, kReturnTables);

        // The exception is caught by hand because its message matters: it has to name the company
        // as the reason, so that a refusal for some other cause does not pass.
        try {
            update(sales, theirs, m_company, values, {});
            QFAIL("an edit of another company's return was not refused");
        } catch (const platform::AppError& error) {
            QVERIFY2(error.message().contains("does not exist in this company"), qPrintable(error.message()));
        }
        // Unlike the edit, a removal with a foreign id raises nothing. The table comparison below
        // shows that it did nothing either.
        remove(sales, m_company, theirs);
        QVERIFY(items(sales, m_company, theirs).isEmpty());
        QCOMPARE(test::tableContents(m_db, kReturnTables), before);

        // The same id and values now go through under the owning company, which shows that the
        // company caused the refusals above and not a bad id or record.
        QCOMPARE(items(sales, m_other, theirs), QList<qint64>{2});
        QCOMPARE(update(sales, theirs, m_other, values, {}), theirs);
        QCOMPARE(remarks(sales, theirs), "changed");
        remove(sales, m_other, theirs);
        QVERIFY(returnIds(sales, m_other).isEmpty());
    }

    // What earlier returns took back counts against the purchase bill, not against the rows an edit of the bill
    // retires: 5 bought, 5 returned, the bill saved again unchanged still leaves nothing to return.
    void purchaseReturnsCountByTheBill()
    {
        const qint64 vendor = test::addVendor(m_db, m_company, "Ace Traders");
        const data::BusinessRepository purchases;
        data::Purchase bought{.companyId = m_company,
                              .productId = m_product,
                              .quantity = 5,
                              .unitPrice = 100.0,
                              .date = at("2026-01-10T10:00:00.000"),
                              .sellerName = "Ace Traders",
                              .invoiceNo = "P-1"};
        await(purchases.savePurchaseBill({.companyId = m_company, .lines = {{.purchase = bought}}}));
        // The row is looked up by invoice number alone, so this is called only while a single live
        // row bears P-1. The other seller's bill, which reuses the number, is found by seller
        // further down.
        const auto liveRow = [this] {
            return await(m_db.rawQuery("SELECT id FROM purchases WHERE is_deleted = 0 AND invoice_no = 'P-1'"))
                .first()
                .value("id")
                .toLongLong();
        };
        const qint64 first = liveRow();
        data::PurchaseReturn returned =
            purchaseReturn(m_company, {.partyId = vendor, .date = "2026-01-12T10:00:00.000"});
        // The return points at the row that is live now. This link is not touched again, so after
        // the bill is saved anew it names a retired row.
        returned.purchaseId = first;
        await(m_returns.insertPurchaseReturn(returned, {{.productId = m_product, .quantity = 5, .refundAmount = 500}}));
        // The answer maps product ids to returned quantities, and a product without returns reads
        // as 0.
        QCOMPARE(await(m_returns.purchaseReturnedOfBill(m_company, {first}, std::nullopt)).value(m_product), 5);

        // The bill to replace is named by its number and seller, and the new lines equal the old
        // ones, so the row's id is what changes.
        await(purchases.savePurchaseBill({.companyId = m_company,
                                          .lines = {{.purchase = bought}},
                                          .replaces = data::ReplacedPurchaseBill{"P-1", "Ace Traders", {}}}));
        const qint64 second = liveRow();
        // Without a new row id the next check would repeat the earlier one and prove nothing about
        // an edited bill.
        QVERIFY(second != first);
        QCOMPARE(await(m_returns.purchaseReturnedOfBill(m_company, {second}, std::nullopt)).value(m_product), 5);
        // Another seller's bill of the same number is another bill.
        bought.sellerName = "Other Traders";
        await(purchases.savePurchaseBill({.companyId = m_company, .lines = {{.purchase = bought}}}));
        // This bill differs from the first in its seller only, product and number being the same,
        // so 0 here shows that the seller is part of what identifies a bill.
        const qint64 others = await(m_db.rawQuery("SELECT id FROM purchases WHERE seller_name = 'Other Traders'"))
                                  .first()
                                  .value("id")
                                  .toLongLong();
        QCOMPARE(await(m_returns.purchaseReturnedOfBill(m_company, {others}, std::nullopt)).value(m_product), 0);
    }

private:
    // Fills the table of the tests that need nothing but the kind. The column name has to match
    // the QFETCH in each of them. As a plain private method and not a slot, it is not run as a
    // test itself.
    static void kinds()
    {
        QTest::addColumn<bool>("sales");
        QTest::newRow("sales return") << true;
        QTest::newRow("purchase return") << false;
    }

    // Returns the id of a client for sales and of a vendor for purchases. The record builders
    // below put it into the field of the same kind.
    qint64 addParty(bool sales, qint64 companyId, const QString& name)
    {
        return sales ? test::addClient(m_db, companyId, name) : test::addVendor(m_db, companyId, name);
    }

    qint64 addProduct(qint64 companyId, const QString& name)
    {
        const sqlite::Row product{{"company_id", companyId}, {"name", name}};
        return await(m_db.insert("products", product));
    }

    // Any id other than the first company's gets the second product, which is enough as the
    // fixture has two companies.
    qint64 productOf(qint64 companyId) const { return companyId == m_company ? m_product : m_otherProduct; }

    // The id stays empty for an insert. An edit may pass one to check that it is ignored.
    data::SalesReturn salesReturn(qint64 companyId, const ReturnValues& values, std::optional<qint64> id = {})
    {
        return {.id = id,
                .companyId = companyId,
                .clientId = values.partyId,
                .returnDate = at(values.date),
                .totalRefund = values.totalRefund,
                .remarks = values.remarks};
    }

    data::PurchaseReturn purchaseReturn(qint64 companyId, const ReturnValues& values, std::optional<qint64> id = {})
    {
        return {.id = id,
                .companyId = companyId,
                .vendorId = values.partyId,
                .returnDate = at(values.date),
                .totalRefund = values.totalRefund,
                .remarks = values.remarks};
    }

    // Serves both item types, since they share the three field names used here. Each item gets a
    // refund of 10, independent of the total in ReturnValues.
    template<typename Item>
    QList<Item> itemsOf(qint64 companyId, const ReturnValues& values)
    {
        QList<Item> items;
        for (qint64 quantity : values.quantities)
            items.append({.productId = productOf(companyId), .quantity = quantity, .refundAmount = 10.0});
        return items;
    }

    // Waits for the write to finish and gives the id of the new return. A failed write surfaces as
    // an exception out of this call, which the rollback test relies on.
    qint64 insert(bool sales, qint64 companyId, const ReturnValues& values)
    {
        if (sales)
            return await(m_returns.insertSalesReturn(salesReturn(companyId, values),
                                                     itemsOf<data::SalesReturnItem>(companyId, values)));
        return await(m_returns.insertPurchaseReturn(purchaseReturn(companyId, values),
                                                    itemsOf<data::PurchaseReturnItem>(companyId, values)));
    }

    // `returnId` says which return to rewrite, while `recordId` is merely the id carried inside
    // the record. The two are kept apart so that a test can make them disagree.
    qint64 update(bool sales, qint64 returnId, qint64 companyId, const ReturnValues& values,
                  std::optional<qint64> recordId)
    {
        if (sales)
            return await(m_returns.updateSalesReturn(data::Id<data::SalesReturn>(returnId),
                                                     salesReturn(companyId, values, recordId),
                                                     itemsOf<data::SalesReturnItem>(companyId, values)));
        return await(m_returns.updatePurchaseReturn(data::Id<data::PurchaseReturn>(returnId),
                                                    purchaseReturn(companyId, values, recordId),
                                                    itemsOf<data::PurchaseReturnItem>(companyId, values)));
    }

    void remove(bool sales, qint64 companyId, qint64 returnId)
    {
        if (sales)
            await(m_returns.removeSalesReturn(companyId, data::Id<data::SalesReturn>(returnId)));
        else
            await(m_returns.removePurchaseReturn(companyId, data::Id<data::PurchaseReturn>(returnId)));
    }

    // Keeps the order of the repository's list, which the tests compare. Each listed return must
    // carry an id, since it is dereferenced unchecked.
    QList<qint64> returnIds(bool sales, qint64 companyId)
    {
        QList<qint64> ids;
        if (sales) {
            for (const data::SalesReturn& stored : await(m_returns.listSalesReturns(companyId)))
                ids << *stored.id;
        } else {
            for (const data::PurchaseReturn& stored : await(m_returns.listPurchaseReturns(companyId)))
                ids << *stored.id;
        }
        return ids;
    }

    // Goes through the repository with a company id, so a return of another company yields an
    // empty list here.
    QList<qint64> items(bool sales, qint64 companyId, qint64 returnId)
    {
        QList<qint64> quantities;
        if (sales) {
            for (const data::SalesReturnItem& item :
                 await(m_returns.listSalesReturnItems(companyId, data::Id<data::SalesReturn>(returnId))))
                quantities << item.quantity;
        } else {
            for (const data::PurchaseReturnItem& item :
                 await(m_returns.listPurchaseReturnItems(companyId, data::Id<data::PurchaseReturn>(returnId))))
                quantities << item.quantity;
        }
        return quantities;
    }

    // Reads the table directly and regardless of company. The return must exist, because the first
    // row is taken unchecked.
    QString remarks(bool sales, qint64 returnId)
    {
        const QString table = sales ? "sales_returns" : "purchase_returns";
        // SQL cannot bind a table name, so it is put into the text from one of two fixed names,
        // while the id is bound as a value.
        return await(m_db.rawQuery(QStringLiteral("SELECT remarks FROM %1 WHERE id = ?").arg(table), {returnId}))
            .first()
            .value("remarks")
            .toString();
    }

    // Fills in the party and remarks alone; the other fields keep their defaults and must not be
    // compared. The company is the first one throughout.
    QList<ReturnValues> pageOf(bool sales, int offset, const QString& search)
    {
        QList<ReturnValues> page;
        if (sales) {
            for (const data::SalesReturn& stored : await(m_returns.listSalesReturnsPage(m_company, offset, search)))
                page.append({.partyId = stored.clientId, .remarks = stored.remarks});
        } else {
            for (const data::PurchaseReturn& stored :
                 await(m_returns.listPurchaseReturnsPage(m_company, offset, search)))
                page.append({.partyId = stored.vendorId, .remarks = stored.remarks});
        }
        return page;
    }

    qint64 countOf(bool sales, const QString& search)
    {
        return await(sales ? m_returns.countSalesReturns(m_company, search)
                           : m_returns.countPurchaseReturns(m_company, search));
    }

    // The test object lives for the whole run, so this repository serves all tests, while the two
    // product ids below are set anew by init.
    data::ReturnsRepository m_returns;
    qint64 m_product = 0;
    qint64 m_otherProduct = 0;
};

// Q_OBJECT is used in a source file here, so the generated moc code has to be included after the
// class.
LARKMEND_TEST_GUILESS_MAIN(ReturnsRepositoryTest)
#include "tst_returns_repository.moc"
