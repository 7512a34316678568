/*
 * Fills a small shop with products, bills, purchases, returns and one repair job, then compares
 * the stock summary and the serial search with exact export rows. The base fixture supplies the
 * database and two companies, and init adds the client and vendor whose ids the tests and helpers
 * share. The add helpers write through the repositories, and tests mark rows deleted with raw
 * updates where they need it. Each test stores its rows before loading the report, since the
 * loaded lists are compared as they stand.
 */
#include "test_registry.h"

#include "await.h"
#include "report_rows.h"
#include "stored_rows.h"
#include "two_company_fixture.h"

#include "data/business_repository.h"
#include "data/returns_repository.h"
#include "reports/serial_timeline.h"
#include "reports/stock_summary.h"

#include <QtTest>

using namespace larkmend;
using larkmend::test::await;

namespace {

// The parse result is dereferenced unchecked, so the text must be a valid moment. Both a bare date
// such as "2026-12-01" and a full form with milliseconds are used here.
data::DateTime at(const QString& text)
{
    return *data::parseDateTimeText(text);
}

} // namespace

// The stock summary and the serial search over a small shop written through the repositories.
class StockSerialReportsTest : public test::TwoCompanyTest {
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and every data row, so no test sees another's
    // client or vendor.
    void init()
    {
        // The base init has to come first: the two calls below use the m_db and m_company it
        // prepares.
        TwoCompanyTest::init();
        m_client = test::addClient(m_db, m_company, "Asha");
        m_vendor = test::addVendor(m_db, m_company, "Kumar Traders");
    }

    // Opening stock 5, a bill line of 2, a client's return of 1 and a return to the vendor of 1 leave 3; drafts,
    // deleted bills and deleted purchases move nothing, and every closing stock is the products page's stock.
    void theStockSummaryAddsUpEveryMovement()
    {
        const data::BusinessRepository business;
        const qint64 phones = await(business.insertCategory({.companyId = m_company, .name = "Phones"}));
        const qint64 cables = await(business.insertCategory({.companyId = m_company, .name = "Cables"}));
        // The category is deleted before the cable is filed under it. The cable must still be
        // listed, as "Uncategorized", rather than vanish with its category.
        await(m_db.update("categories", {{"is_deleted", 1}}, "id = ?", {cables}));
        const qint64 moto = addProduct("Moto G5", phones, 5, 1000.0, 3, "8517");
        const qint64 cable = addProduct("Cable", cables, 0, 50.0, 0, "");
        const qint64 case_ = addProduct("Case", std::nullopt, 0, 10.0, 0, "");
        // Stock of the other company; if it leaked in, there would be a fourth row and four
        // products in the totals.
        addProduct("Other shop's", std::nullopt, 9, 1.0, 0, "", m_other);

        // Only this bill of 2 counts for the phone. The draft of 7 and the deleted bill of 9 use
        // different quantities, so a wrong total shows which one slipped in.
        addBill(moto, 2, false, false);
        addBill(moto, 7, true, false);
        addBill(moto, 9, false, true);
        // Nothing was ever stocked of the case, so selling 4 takes it to -4. The summary keeps the
        // negative figure and values it at -4 x 10.00 = -40.00 instead of stopping at zero.
        addBill(case_, 4, false, false);
        // Were this purchase counted, the phone would close at 14 instead of 3.
        const qint64 dropped = await(business.insertPurchase({.companyId = m_company,
                                                              .productId = moto,
                                                              .quantity = 11,
                                                              .date = at("2026-12-01"),
                                                              .sellerName = "Kumar Traders",
                                                              .invoiceNo = "P-1"}));
        await(m_db.update("purchases", {{"is_deleted", 1}}, "id = ?", {dropped}));
        const data::ReturnsRepository returns;
        await(returns.insertSalesReturn({.companyId = m_company, .clientId = m_client, .returnDate = at("2026-12-02")},
                                        {{.productId = moto, .quantity = 1}}));
        await(
            returns.insertPurchaseReturn({.companyId = m_company, .vendorId = m_vendor, .returnDate = at("2026-12-03")},
                                         {{.productId = moto, .quantity = 1}}));

        const QList<reports::StockSummaryRow> rows =
            await(reports::loadStockSummary(business, data::CompanyId(m_company)));
        // The phone closes at 5 - 2 + 1 - 1 = 3, worth 3 x 1000.00. Uncategorized products come
        // first here, and an empty HSN code reads "N/A". The row positions used below rely on this
        // order.
        QCOMPARE(reports::stockSummaryExportRows(rows),
                 (QList<QStringList>{{"Uncategorized", "Cable", "N/A", "0", "0", "0", "0", "0", "0.00"},
                                     {"Uncategorized", "Case", "N/A", "0", "4", "0", "0", "-4", "-40.00"},
                                     {"Phones", "Moto G5", "8517", "5", "2", "1", "1", "3", "3000.00"}}));
        QCOMPARE(reports::inwardText(rows.at(2)), QStringLiteral("5 (+ 1 Ret)"));
        QCOMPARE(reports::outwardText(rows.at(2)), QStringLiteral("2 (+ 1 Ret)"));
        const reports::StockTotals totals = reports::stockTotals(rows);
        QCOMPARE(totals.products, 3);
        // 0 for the cable, -40 for the case and 3000 for the phone: negative stock lowers the
        // total value.
        QCOMPARE(totals.value, 2960.0);
        // The cable (0 at alert 0), the case (negative) and the phone (3 at alert 3).
        QCOMPARE(totals.lowStock, 3);
        // Pairs each product id with its row in the list above, then asks the repository for the
        // stock separately, so the two calculations cannot drift apart.
        for (const auto& [product, row] : {std::pair{cable, 0}, std::pair{case_, 1}, std::pair{moto, 2}})
            QCOMPARE(rows.at(row).closingStock,
                     await(business.getProductStock(m_company, data::Id<data::Product>(product))));
    }

    // The query is trimmed and lower-cased and matched as a plain substring of each serial.
    void serialsMatchAsSubstrings_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("lower case") << "abc" << QStringList{"ABC123", "xabcx"};
        QTest::newRow("upper case and spaces") << "  ABC " << QStringList{"ABC123", "xabcx"};
        // As an SQL wildcard this would also match "ABC123", "xabcx" and "a-b-c"; only the serial
        // holding a real percent sign may be found.
        QTest::newRow("a wildcard is a letter") << "a%c" << QStringList{"a%c"};
        QTest::newRow("no match") << "zzz" << QStringList{};
    }

    void serialsMatchAsSubstrings()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        const qint64 product = addProduct("Phone", std::nullopt, 0, 0.0, 0, "");
        // The serial doubles as the invoice number, so the invoice shown in an event tells which
        // serial was matched.
        for (const QString serial : {"ABC123", "xabcx", "a-b-c", "a%c"})
            addPurchase(product, serial, "2026-12-01", serial);
        const QList<reports::SerialEvent> events =
            await(reports::loadSerialTimeline(m_company, reports::serialNeedle(query)));
        QStringList invoices;
        // Takes everything after "Invoice: " in the subtitle, so "Vendor: Kumar Traders | Invoice:
        // ABC123" gives "ABC123".
        for (const reports::SerialEvent& event : events)
            invoices << event.subtitle.section(QStringLiteral("Invoice: "), 1);
        // All four purchases have the same date, so both lists are sorted and only the set of
        // matches is compared.
        invoices.sort();
        found.sort();
        QCOMPARE(invoices, found);
        // A query of spaces alone trims down to an empty needle.
        QVERIFY(reports::serialNeedle(QStringLiteral("   ")).isEmpty());
    }

    // A unit bought, sold and booked in for repair, oldest first; what was deleted or drafted is not found, and a
    // deleted client is "Unknown".
    void aUnitsLifecycleInDateOrder()
    {
        const qint64 product = addProduct("Moto G5", std::nullopt, 0, 0.0, 0, "");
        const qint64 gone = test::addClient(m_db, m_company, "Gone");
        await(m_db.update("clients", {{"is_deleted", 1}}, "id = ?", {gone}));
        // The job is stored first and the purchase that counts comes after it, the reverse of
        // their dates, so the expected order cannot come from the order of insertion.
        const qint64 job = test::ReportRows{m_db}.addJob(m_company, gone, "2026-12-20T11:30:00.000", "[]");
        // The model name contains the same bar that separates parts of a subtitle; it must come
        // through unchanged in the event's title.
        await(m_db.update("inward_entries",
                          {{"job_id", "JOB-7"},
                           {"equipment", "Phone"},
                           {"product_name_model", "Moto | G5"},
                           {"serial_no_imei", "IMEI-555"}},
                          "id = ?", {job}));
        // This serial is stored in lower case and the others in upper case, yet one search must
        // find them all.
        addBill(product, 1, false, false, "imei-555", "2026-12-10T09:00:00.000");
        addBill(product, 1, true, false, "IMEI-555", "2026-12-11T09:00:00.000");
        addBill(product, 1, false, true, "IMEI-555", "2026-12-12T09:00:00.000");
        const qint64 dropped = addPurchase(product, "IMEI-555", "2026-12-02T10:00:00.000", "P-OLD");
        await(m_db.update("purchases", {{"is_deleted", 1}}, "id = ?", {dropped}));
        addPurchase(product, "IMEI-555", "2026-12-01T10:00:00.000", "P-9");
        // The same serial bought by the other company must stay out of this company's timeline.
        await(data::BusinessRepository().insertPurchase({.companyId = m_other,
                                                         .productId = product,
                                                         .quantity = 1,
                                                         .date = at("2026-12-01"),
                                                         .serialNo = "IMEI-555"}));

        const QList<reports::SerialEvent> events = await(reports::loadSerialTimeline(m_company, "imei-555"));
        // The export shows the day only, without the time. Of the three bills and three purchases
        // stored, one of each remains beside the job.
        QCOMPARE(reports::serialExportRows(events),
                 (QList<QStringList>{
                     {"01 Dec 2026", "Purchase", "Purchased Product: Moto G5", "Vendor: Kumar Traders | Invoice: P-9"},
                     {"10 Dec 2026", "Sale", "Sold Product: Moto G5", "Client: Asha | Invoice: INV-1"},
                     {"20 Dec 2026", "Repair Job", "Repair Job Received: Phone Moto | G5",
                      "Client: Unknown | Job ID: JOB-7 | Status: Received"}}));
        QCOMPARE(reports::serialExportTitle(QStringLiteral("IMEI 5")), QStringLiteral("Serial IMEI Tracking - IMEI 5"));
    }

private:
    // Without a company the product goes to m_company, and without a category it is left unfiled.
    // Answers the new product's id.
    qint64 addProduct(const QString& name, std::optional<qint64> category, qint64 opening, double price, qint64 alert,
                      const QString& hsn, std::optional<qint64> company = std::nullopt)
    {
        data::Product product;
        product.companyId = company.value_or(m_company);
        product.categoryId = category;
        product.name = name;
        product.price = price;
        product.minQtyAlert = alert;
        product.hsnCode = hsn;
        return await(data::BusinessRepository().insertProductWithOpeningStock(product, opening));
    }

    // Always buys a single unit, so a serial stands for one item. The seller is given as text, not
    // through m_vendor.
    qint64 addPurchase(qint64 product, const QString& serial, const QString& date, const QString& invoiceNo)
    {
        return await(data::BusinessRepository().insertPurchase({.companyId = m_company,
                                                                .productId = product,
                                                                .quantity = 1,
                                                                .date = at(date),
                                                                .sellerName = "Kumar Traders",
                                                                .invoiceNo = invoiceNo,
                                                                .serialNo = serial}));
    }

    // Every bill has one line and the number INV-1, so tests tell bills apart by quantity, serial
    // or date.
    void addBill(qint64 product, qint64 quantity, bool draft, bool deleted, const QString& serial = {},
                 const QString& date = QStringLiteral("2026-12-05T10:00:00.000"))
    {
        data::Invoice bill;
        bill.companyId = m_company;
        bill.clientId = m_client;
        bill.invoiceNumber = "INV-1";
        bill.date = at(date);
        bill.isDraft = draft;
        data::InvoiceItem item;
        item.productId = product;
        item.quantity = quantity;
        item.serialNo = serial;
        const data::BusinessRepository business;
        const qint64 id = await(business.insertInvoice(bill, {item}));
        // Deletion needs the stored id, so the bill is inserted as a normal one first and then
        // soft-deleted through the repository.
        if (deleted)
            await(business.softDeleteInvoice(m_company, data::Id<data::Invoice>(id)));
    }

    // Both ids are set anew by init; the zeros only stand until then.
    qint64 m_client = 0;
    qint64 m_vendor = 0;
};

LARKMEND_TEST_GUILESS_MAIN(StockSerialReportsTest)
#include "tst_stock_serial_reports.moc"
