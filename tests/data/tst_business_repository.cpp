/*
 * Runs a data repository for bills, quotations, purchases, products and stock against a database
 * with two companies in it, and checks what each write leaves behind. Tests build their rows with
 * the private helpers at the end of the class, call the repository through await(), then read the
 * result back through repository queries or plain SQL on m_db. Refused or failed writes are
 * checked by comparing snapshots of whole tables taken before and after. Purchase names recorded
 * by addAllocationPurchases() let allocations() print draws as readable text, so a test that
 * expects named draws has to call the first before the second.
 */
#include "await.h"
#include "console_capture.h"
#include "stored_rows.h"
#include "test_registry.h"
#include "two_company_fixture.h"

#include "data/business_repository.h"
#include "data/payment_repository.h"
#include "data/report_repository.h"
#include "data/returns_repository.h"
#include "platform/app_error.h"
#include "platform/console.h"
#include "platform/sqlite/database_error.h"

#include <QtTest>

#include <functional>

using namespace larkmend;
using larkmend::test::at;
using larkmend::test::await;

namespace {

// These are the tables contents() takes its snapshots of. The companies, payments and
// payment_adjustments tables are not among them, so a test that must see changes there adds them
// itself, as billSaveIsWholeOrNothing() does.
const QStringList kBusinessTables{
    "equipments",        "problems",           "categories",       "locations",
    "products",          "purchases",          "invoices",         "invoice_items",
    "sales_allocations", "quotations",         "quotation_items",  "inward_entries",
    "sales_returns",     "sales_return_items", "purchase_returns", "purchase_return_items"};

// Builds a bill line at a fixed 500.0 per unit. The default rate of 0 matters: only a line without
// its own rate, on a bill without one, draws on the taxed purchases, so tests that expect draws
// leave the last argument out.
data::InvoiceItem line(qint64 productId, qint64 quantity, double gstPercentage = 0.0)
{
    data::InvoiceItem item;
    item.productId = productId;
    item.quantity = quantity;
    item.unitPrice = 500.0;
    item.gstPercentage = gstPercentage;
    return item;
}

// Builds a quotation line at a fixed 250.0 per unit. The serial number stays empty unless a test
// wants to see it stored and read back.
data::QuotationItem quotationLine(qint64 productId, qint64 quantity, const QString& serialNo = {})
{
    data::QuotationItem item;
    item.productId = productId;
    item.quantity = quantity;
    item.unitPrice = 250.0;
    item.serialNo = serialNo;
    return item;
}

// Fails the test unless `run` throws an AppError whose message holds `part`.
void expectRefusal(const std::function<void()>& run, const QString& part)
{
    // Only AppError counts as a refusal; an exception outside that type passes through to the
    // calling test. The message is matched by a part of it, so callers name just the telling
    // words, such as "Job not found".
    try {
        run();
    } catch (const platform::AppError& error) {
        QVERIFY2(error.message().contains(part), qPrintable(error.message()));
        return;
    }
    QFAIL("the write was not refused");
}

} // namespace

// QtTest runs the private slots as tests and calls init() before each of them, once per data row
// where a matching "_data" slot supplies rows. A test may therefore rely on the clients made in
// init(), but not on rows of another test.
class BusinessRepositoryTest : public test::TwoCompanyTest {
    Q_OBJECT

private slots:
    void init()
    {
        // The base class has to go first: the lines below use m_db, m_company and m_other, which
        // come from it.
        TwoCompanyTest::init();
        m_client = test::addClient(m_db, m_company, "Asha Traders");
        m_otherClient = test::addClient(m_db, m_other, "Ravi Kumar");
        // Names are keyed by purchase id, so entries left from an earlier run could label the
        // wrong purchase in this one.
        m_purchaseNames.clear();
    }

    // The lines of a bill draw on the purchases below: "older" and "newer" are taxed; the untaxed, the deleted
    // and the other company's purchases are never drawn on, though older.
    void allocation_data()
    {
        // One bill is saved per row, with one line for each entry of "quantities".
        // "expectedConsumed" holds one figure per line in the same order, and
        // "expectedAllocations" uses the text form that allocations() builds.
        QTest::addColumn<QList<int>>("quantities");
        QTest::addColumn<double>("lineGst");
        QTest::addColumn<double>("billTax");
        QTest::addColumn<bool>("draft");
        QTest::addColumn<QString>("expectedAllocations");
        QTest::addColumn<QList<double>>("expectedConsumed");

        // Five units take the 3 units of "older" at 18% of 100.0 = 18.0 each, then 2 of "newer" at
        // 12% of 120.0 = 14.4 each. The line consumes 54.0 + 28.8 = 82.8.
        QTest::newRow("oldest purchase first")
            << QList<int>{5} << 0.0 << 0.0 << false << "older 3, newer 2" << QList<double>{3 * 18.0 + 2 * 14.4};
        // Nine units meet only 3 + 4 = 7 taxed ones. The bill is stored all the same, the line
        // consumes 54.0 + 57.6 = 111.6, and the 2 units without cover leave no allocation row.
        QTest::newRow("a shortfall is not recorded")
            << QList<int>{9} << 0.0 << 0.0 << false << "older 3, newer 4" << QList<double>{3 * 18.0 + 4 * 14.4};
        // The first line takes 2 of "older" for 36.0. The second wants 3 and gets the last 1 of
        // "older" and 2 of "newer", which is 18.0 + 28.8 = 46.8. "older" shows up twice because
        // the lines record their draws separately.
        QTest::newRow("later lines count earlier draws")
            << QList<int>{2, 3} << 0.0 << 0.0 << false << "older 2, older 1, newer 2"
            << QList<double>{2 * 18.0, 18.0 + 2 * 14.4};
        // In this row and the next two nothing is drawn and the line consumes 0.0. Each row sets
        // just one of the three conditions, a rate on the line, a rate on the bill or the draft
        // flag, so each is shown to be enough by itself.
        QTest::newRow("a line with its own rate") << QList<int>{5} << 18.0 << 0.0 << false << "" << QList<double>{0.0};
        QTest::newRow("a bill with a tax rate") << QList<int>{5} << 0.0 << 18.0 << false << "" << QList<double>{0.0};
        QTest::newRow("a draft") << QList<int>{5} << 0.0 << 0.0 << true << "" << QList<double>{0.0};
    }

    void allocation()
    {
        QFETCH(QList<int>, quantities);
        QFETCH(double, lineGst);
        QFETCH(double, billTax);
        QFETCH(bool, draft);
        QFETCH(QString, expectedAllocations);
        QFETCH(QList<double>, expectedConsumed);

        // The purchases must be stored before the bill, since the draws are made while the bill is
        // being saved.
        const qint64 product = addAllocationPurchases();
        data::Invoice invoice = bill(m_company, "INV-1");
        invoice.taxPercentage = billTax;
        invoice.isDraft = draft;
        QList<data::InvoiceItem> items;
        for (int quantity : quantities)
            items << line(product, quantity, lineGst);

        const qint64 invoiceId = await(m_repository.insertInvoice(invoice, items));
        // The rows written and the amounts kept on the lines are checked apart: the first shows
        // which purchases were used, the second that their tax was added up per line.
        QCOMPARE(allocations(invoiceId), expectedAllocations);
        compareConsumed(invoiceId, expectedConsumed);
    }

    void billsDrawWhatEarlierBillsLeft()
    {
        const qint64 product = addAllocationPurchases();
        // Takes all 3 of "older" and 2 of the 4 in "newer", so 2 taxed units are left for the next
        // bill.
        const qint64 first = await(m_repository.insertInvoice(bill(m_company, "INV-1"), {line(product, 5)}));
        const qint64 second = await(m_repository.insertInvoice(bill(m_company, "INV-2"), {line(product, 4)}));
        // Four units were asked for and only the 2 left in "newer" could be given, so the line
        // consumes 28.8.
        QCOMPARE(allocations(second), "newer 2");
        compareConsumed(second, {2 * 14.4});

        // An update releases the bill's own draws before drawing again.
        data::Invoice edited = bill(m_company, "INV-1");
        // The edited bill is built afresh, so the id is what ties it to the stored row.
        edited.id = first;
        await(m_repository.updateInvoice(edited, {line(product, 1)}));
        // From 5 units down to 1, the bill now holds a single unit of "older". Had its former
        // draws still counted as taken, "older" would have been used up and the draw would have
        // fallen elsewhere.
        QCOMPARE(allocations(first), "older 1");
        compareConsumed(first, {18.0});
        // The first bill now holds 1 of "older" and the second 2 of "newer", so 2 of each are
        // free. Five units are asked for, 4 are covered, and the line consumes 36.0 + 28.8 = 64.8.
        const qint64 third = await(m_repository.insertInvoice(bill(m_company, "INV-3"), {line(product, 5)}));
        QCOMPARE(allocations(third), "older 2, newer 2");
        compareConsumed(third, {2 * 18.0 + 2 * 14.4});
    }

    void finalisingADraftAllocates()
    {
        const qint64 product = addAllocationPurchases();
        data::Invoice draft = bill(m_company, "DRAFT-1");
        draft.isDraft = true;
        // Keeping the new id on the same object makes the later updateInvoice() change this row,
        // so the draft itself becomes the bill.
        draft.id = await(m_repository.insertInvoice(draft, {line(product, 5)}));
        // A draft holds no draws, is listed by loadDraftBills() and is left out of
        // countInvoices(). The second half of the test checks that clearing the flag turns all
        // three around.
        QCOMPARE(allocations(*draft.id), "");
        QCOMPARE(await(m_repository.loadDraftBills(m_company)).size(), 1);
        QCOMPARE(await(m_repository.countInvoices(m_company, {})), 0);

        draft.isDraft = false;
        // The line is the same as in the draft; only the flag differs. The draws below therefore
        // come from finalising the bill and not from a change in quantity.
        await(m_repository.updateInvoice(draft, {line(product, 5)}));
        QCOMPARE(allocations(*draft.id), "older 3, newer 2");
        compareConsumed(*draft.id, {3 * 18.0 + 2 * 14.4});
        QVERIFY(await(m_repository.loadDraftBills(m_company)).isEmpty());
        QCOMPARE(await(m_repository.countInvoices(m_company, {})), 1);
    }

    void deletingABillReopensItsJobAndReleasesItsDraws_data()
    {
        // "link" says how the bill points at its job: by id and number together, by number alone,
        // or by an empty number. The expected statuses follow the order of the jobs list in the
        // test.
        QTest::addColumn<QString>("link");
        QTest::addColumn<QStringList>("expectedStatuses");
        // Jobs: two of this company with the number JOB-7, one of the other company with the same number.
        QTest::newRow("by job id") << "id" << QStringList{"Received", "Billed", "Billed"};
        // A number alone cannot tell the company's two JOB-7 jobs apart, so both are reopened. The
        // other company's JOB-7 stays "Billed".
        QTest::newRow("by job number") << "number" << QStringList{"Received", "Received", "Billed"};
        // An empty number stands for no job, so the delete must leave all three jobs alone.
        QTest::newRow("empty job number") << "empty" << QStringList{"Billed", "Billed", "Billed"};
    }

    void deletingABillReopensItsJobAndReleasesItsDraws()
    {
        QFETCH(QString, link);
        QFETCH(QStringList, expectedStatuses);

        // addJob() stores jobs as "Billed", so a job that reads "Received" later was reopened by
        // the delete.
        const QList<qint64> jobs{addJob(m_company, m_client, "JOB-7"), addJob(m_company, m_client, "JOB-7"),
                                 addJob(m_other, m_otherClient, "JOB-7")};
        const qint64 product = addAllocationPurchases();
        data::Invoice invoice = bill(m_company, "INV-1");
        // The "id" case carries the number as well. Its expected result, with the second JOB-7
        // still "Billed", shows that the id takes precedence over the number.
        invoice.jobId = link == "empty" ? QString() : QStringLiteral("JOB-7");
        if (link == "id")
            invoice.inwardId = jobs[0];
        const qint64 invoiceId = await(m_repository.insertInvoice(invoice, {line(product, 5)}));

        await(m_repository.softDeleteInvoice(m_company, data::Id<data::Invoice>(invoiceId)));
        QStringList statuses;
        for (qint64 job : jobs)
            statuses << value(QStringLiteral("SELECT status FROM inward_entries WHERE id = %1").arg(job)).toString();
        QCOMPARE(statuses, expectedStatuses);
        // The delete is a soft one: the bill's row stays with its flag set and its line can still
        // be listed, while its allocation rows are gone.
        QCOMPARE(value(QStringLiteral("SELECT is_deleted FROM invoices WHERE id = %1").arg(invoiceId)).toInt(), 1);
        QCOMPARE(await(m_repository.listInvoiceItems(m_company, data::Id<data::Invoice>(invoiceId))).size(), 1);
        QCOMPARE(allocations(invoiceId), "");
        // What the bill held is free again.
        const qint64 next = await(m_repository.insertInvoice(bill(m_company, "INV-2"), {line(product, 5)}));
        // The new bill gets exactly what the deleted one had. If the old draws still counted, only
        // the 2 units left in "newer" would be available.
        QCOMPARE(allocations(next), "older 3, newer 2");
    }

    // Each write fails at its last statement; nothing it did before stays.
    void multiTableWritesRollBackWhole_data()
    {
        // "operation" is a key into the table of calls in the test. "refusedStatement" is pasted
        // into a trigger definition, so it has to read as SQLite's "INSERT ON table" form.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("refusedStatement");
        QTest::newRow("insert bill") << "insertInvoice"
                                     << "INSERT ON invoice_items";
        QTest::newRow("update bill") << "updateInvoice"
                                     << "INSERT ON invoice_items";
        QTest::newRow("delete bill") << "softDeleteInvoice"
                                     << "DELETE ON sales_allocations";
        QTest::newRow("insert quotation") << "insertQuotation"
                                          << "INSERT ON quotation_items";
        QTest::newRow("update quotation") << "updateQuotation"
                                          << "INSERT ON quotation_items";
        QTest::newRow("delete product") << "hardDeleteProduct"
                                        << "DELETE ON products";
        QTest::newRow("revive opening stock") << "setOpeningStock"
                                              << "UPDATE ON purchases";
    }

    void multiTableWritesRollBackWhole()
    {
        QFETCH(QString, operation);
        QFETCH(QString, refusedStatement);

        // The starting rows give each operation something to work on. The bill has draws, which
        // softDeleteInvoice needs: an SQLite trigger fires per row, so a delete that met no
        // allocation rows would not be refused.
        const qint64 product = addAllocationPurchases();
        const qint64 job = addJob(m_company, m_client, "JOB-7");
        data::Invoice invoice = bill(m_company, "INV-1");
        invoice.inwardId = job;
        invoice.id = await(m_repository.insertInvoice(invoice, {line(product, 5)}));
        data::Quotation quotation = quote(m_company, "QTN-1");
        quotation.id =
            await(m_repository.insertQuotation(quotation, {quotationLine(product, 1), quotationLine(product, 2)}));
        // Setting the opening stock to 5 and then to 0 leaves a retired row behind. That row makes
        // the later setOpeningStock() an UPDATE of purchases, and it is also what
        // hardDeleteProduct() has to bring back when deleting the product is refused.
        const qint64 spare = addProduct(m_company, "Spare");
        await(m_repository.setOpeningStock(m_company, data::Id<data::Product>(spare), 5));
        await(m_repository.setOpeningStock(m_company, data::Id<data::Product>(spare), 0));

        // The keys must match the "operation" column. QHash::value() returns an empty
        // std::function for an unknown key, and calling that throws std::bad_function_call instead
        // of the expected DatabaseError.
        const QHash<QString, std::function<void()>> operations{
            {"insertInvoice", [&] { await(m_repository.insertInvoice(bill(m_company, "INV-2"), {line(product, 2)})); }},
            {"updateInvoice",
             [&] {
                 // The changed total makes the update of the bill's own row visible. If that
                 // update outlived the refused line insert, the snapshots would differ.
                 invoice.totalAmount = 99.0;
                 await(m_repository.updateInvoice(invoice, {line(product, 1), line(product, 1)}));
             }},
            {"softDeleteInvoice",
             [&] { await(m_repository.softDeleteInvoice(m_company, data::Id<data::Invoice>(*invoice.id))); }},
            {"insertQuotation",
             [&] { await(m_repository.insertQuotation(quote(m_company, "QTN-2"), {quotationLine(product, 1)})); }},
            {"updateQuotation",
             [&] {
                 // As with the bill, the new total would show up in the snapshot if the
                 // quotation's own row were not rolled back with its lines.
                 quotation.totalAmount = 99.0;
                 await(m_repository.updateQuotation(quotation, {quotationLine(product, 4)}));
             }},
            {"hardDeleteProduct",
             [&] { await(m_repository.hardDeleteProduct(m_company, data::Id<data::Product>(spare))); }},
            {"setOpeningStock",
             [&] { await(m_repository.setOpeningStock(m_company, data::Id<data::Product>(spare), 3)); }},
        };

        // The snapshot has to come after the setup and before the trigger, because the trigger
        // would refuse some of the setup's own writes.
        const QStringList before = contents();
        // RAISE(ABORT) undoes only the statement that failed and leaves an open transaction open.
        // The earlier statements disappear only if the repository rolls its whole transaction
        // back, which is what this test is after.
        exec(QStringLiteral("CREATE TRIGGER refuse BEFORE %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                 .arg(refusedStatement));
        QVERIFY_THROWS_EXCEPTION(sqlite::DatabaseError, operations.value(operation)());
        QCOMPARE(contents(), before);
        QCOMPARE(value(QStringLiteral("SELECT status FROM inward_entries WHERE id = %1").arg(job)).toString(),
                 "Billed");
    }

    // A bill save with every part: two lines naming one new part, a line naming a stored product, the counter,
    // the quotation, the payment and the job.
    data::BillSave fullBillSave(qint64 product, qint64 job, qint64 quotation)
    {
        // QtTest runs only slots that take no parameters, so this helper can stand among the tests
        // without being run as one.
        data::BillSave save;
        save.invoice = bill(m_company, "INV-9");
        save.invoice.paidAmount = 500.0;
        save.invoice.inwardId = job;
        // Builds a line for a part that has no product yet: product id 0 for now, and a product
        // record for the save to store or match by name.
        const auto part = [this](const QString& name) {
            data::BillLine partLine{.item = line(0, 1), .newProduct = data::Product{}};
            partLine.newProduct->companyId = m_company;
            partLine.newProduct->name = name;
            partLine.newProduct->description = QStringLiteral("Auto-created from inward job");
            return partLine;
        };
        // The names differ in case and outer spaces on purpose. "Battery" and " battery " have to
        // end up as one product, and "SCREEN " has to find the stored "Screen", so both callers
        // must pass a product called "Screen".
        save.lines = {{.item = line(product, 2)}, part("Battery"), part(" battery "), part("SCREEN ")};
        save.raisesCounter = true;
        save.billedQuotationId = quotation;
        // The payment equals the bill's paid amount of 500.0. billSaveStoresEverythingOnce()
        // depends on that when it deletes the payment and expects exactly 0.0 to remain.
        data::Payment payment;
        payment.companyId = m_company;
        payment.clientId = m_client;
        payment.amount = 500.0;
        payment.paymentMode = "UPI";
        payment.date = "2026-03-01";
        payment.remarks = "Payment for INV-9";
        payment.type = "Bill Adjustment";
        save.payment = payment;
        save.billedJobId = job;
        return save;
    }

    void billSaveStoresEverythingOnce()
    {
        const qint64 screen = addProduct(m_company, "Screen");
        const qint64 job = addJob(m_company, m_client, "JOB-3");
        // addJob() stores the job as "Billed" already. It is set back here so that the "Billed"
        // read later must come from the save.
        exec(QStringLiteral("UPDATE inward_entries SET status = 'Received' WHERE id = %1").arg(job));
        const qint64 quotation = await(m_repository.insertQuotation(quote(m_company, "QTN-1"), {}));
        // Reads the stored counter anew at each call, so the figure returned by saveBill() can be
        // checked against the database as well as against the starting value.
        const auto counter = [this] {
            return value(QStringLiteral("SELECT billing_id_start FROM companies WHERE id = %1").arg(m_company))
                .toLongLong();
        };
        const qint64 before = counter();

        const data::SavedBill saved = await(m_repository.saveBill(fullBillSave(screen, job, quotation)));
        QCOMPARE(saved.billingCounter, std::optional<qint64>(before + 1));
        QCOMPARE(counter(), before + 1);
        // One product per part name; a stored product of that name is reused.
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM products WHERE company_id = %1").arg(m_company)).toInt(),
                 2);
        QCOMPARE(saved.items.size(), 4);
        // The items come back in the order of the lines given: index 0 is the stored product, 1
        // and 2 are the two spellings of the battery, and 3 is the screen found by name.
        QCOMPARE(saved.items[1].productId, saved.items[2].productId);
        QCOMPARE(saved.items[3].productId, screen);
        QCOMPARE(value(QStringLiteral("SELECT description FROM products WHERE id = %1").arg(saved.items[1].productId))
                     .toString(),
                 "Auto-created from inward job");
        QCOMPARE(value(QStringLiteral("SELECT is_billed FROM quotations WHERE id = %1").arg(quotation)).toInt(), 1);
        QCOMPARE(value(QStringLiteral("SELECT status FROM inward_entries WHERE id = %1").arg(job)).toString(),
                 "Billed");
        const QString invoiceId = QString::number(saved.invoiceId);
        QCOMPARE(value("SELECT paid_amount FROM invoices WHERE id = " + invoiceId).toDouble(), 500.0);
        // A single adjustment row ties the payment to the bill. The paid amount is 500.0 and not
        // 1000.0, so the amount on the bill and the payment saved beside it are not counted twice.
        QCOMPARE(value("SELECT COUNT(*) FROM payment_adjustments WHERE invoice_id = " + invoiceId).toInt(), 1);

        // The bill's payment can be undone: the bill is then unpaid, not below.
        const qint64 payment = value("SELECT id FROM payments WHERE remarks = 'Payment for INV-9'").toLongLong();
        const data::PaymentRepository payments;
        // Deleting the payment takes its 500.0 off the bill again: 500.0 - 500.0 = 0.0.
        await(payments.deletePaymentWithReversal(m_company, data::Id<data::Payment>(payment)));
        QCOMPARE(value("SELECT paid_amount FROM invoices WHERE id = " + invoiceId).toDouble(), 0.0);
    }

    // The save fails at one of its steps after the bill's own row; nothing of it stays.
    void billSaveIsWholeOrNothing_data()
    {
        // These are writes that saveBill() makes for the parts fullBillSave() fills in. A new step
        // in the save should get a row here, and its table has to be in the snapshot list of the
        // test.
        QTest::addColumn<QString>("refusedStatement");
        QTest::newRow("bill items") << "INSERT ON invoice_items";
        QTest::newRow("counter") << "UPDATE ON companies";
        QTest::newRow("quotation") << "UPDATE ON quotations";
        QTest::newRow("payment") << "INSERT ON payments";
        QTest::newRow("payment adjustment") << "INSERT ON payment_adjustments";
        QTest::newRow("job") << "UPDATE ON inward_entries";
    }

    void billSaveIsWholeOrNothing()
    {
        QFETCH(QString, refusedStatement);
        const qint64 product = addAllocationPurchases();
        const qint64 job = addJob(m_company, m_client, "JOB-3");
        exec(QStringLiteral("UPDATE inward_entries SET status = 'Received' WHERE id = %1").arg(job));
        const qint64 quotation = await(m_repository.insertQuotation(quote(m_company, "QTN-1"), {}));
        // A full save also writes the counter, the payment and its adjustment, which lie outside
        // kBusinessTables.
        const QStringList tables = kBusinessTables + QStringList{"companies", "payments", "payment_adjustments"};
        const QStringList before = test::tableContents(m_db, tables);
        // The live purchases of this company add up to 4 + 5 + 3 = 12 units. The deleted 2 and the
        // other company's 10 are not part of its stock.
        const qint64 stock =
            await(m_repository.getStockOfProducts(m_company, {data::Id<data::Product>(product)})).value(product);

        // A TEMP trigger lives in the connection's temp schema and not in the database file. That
        // is why it is dropped further down as temp.refuse.
        exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                 .arg(refusedStatement));
        QVERIFY_THROWS_EXCEPTION(sqlite::DatabaseError,
                                 await(m_repository.saveBill(fullBillSave(product, job, quotation))));
        QCOMPARE(test::tableContents(m_db, tables), before);
        // Besides the raw rows, the stock figure the repository reports must be the same as before
        // the refused save.
        QCOMPARE(await(m_repository.getStockOfProducts(m_company, {data::Id<data::Product>(product)})).value(product),
                 stock);

        // Pressing again once the fault is gone stores one bill.
        exec("DROP TRIGGER temp.refuse");
        // The save is built again from the same ids and goes through with no clean-up in between.
        // It would trip over the bill number if the refused attempt had left its bill behind.
        await(m_repository.saveBill(fullBillSave(product, job, quotation)));
        QCOMPARE(value("SELECT COUNT(*) FROM invoices WHERE invoice_number = 'INV-9'").toInt(), 1);
    }

    // UPDATE BILL with the job dropped or replaced puts the former job back to "Received" in the same save; a job
    // of the same number in another company is never touched.
    void anEditThatDropsTheJobReopensIt_data()
    {
        // The bill is saved first with JOB-3 and then saved again after the edit named here.
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QStringList>("statuses"); // former job, other job, other company's JOB-3
        QTest::newRow("job kept") << "kept" << QStringList{"Billed", "Received", "Billed"};
        QTest::newRow("job dropped") << "dropped" << QStringList{"Received", "Received", "Billed"};
        QTest::newRow("job replaced") << "replaced" << QStringList{"Received", "Billed", "Billed"};
    }
    void anEditThatDropsTheJobReopensIt()
    {
        QFETCH(QString, edit);
        QFETCH(QStringList, statuses);
        const qint64 product = addProduct(m_company, "Screen");
        const qint64 former = addJob(m_company, m_client, "JOB-3");
        const qint64 other = addJob(m_company, m_client, "JOB-4");
        const qint64 foreign = addJob(m_other, m_otherClient, "JOB-3");
        // Both jobs of this company start as "Received", so a "Billed" in the result was set by a
        // save. The other company's JOB-3 keeps the "Billed" it was stored with, and a reopening
        // that went by number alone would change it.
        exec(QStringLiteral("UPDATE inward_entries SET status = 'Received' WHERE id IN (%1, %2)")
                 .arg(former)
                 .arg(other));
        // Linked by number only, as bills of older versions are.
        data::BillSave save{.invoice = bill(m_company, "INV-1"), .lines = {{.item = line(product, 1)}}};
        save.invoice.jobId = QStringLiteral("JOB-3");
        save.billedJobId = former;
        // With the id filled in, the next saveBill() updates this bill; without it, a second bill
        // would be attempted.
        save.invoice.id = await(m_repository.saveBill(save)).invoiceId;

        // Both links are cleared first, which is already the "dropped" case. The other two cases
        // then set a job by id, so even "kept" moves from a link by number to a link by id and
        // must not reopen the job.
        save.invoice.jobId.reset();
        save.billedJobId.reset();
        if (edit == "kept") {
            save.invoice.inwardId = former;
            save.billedJobId = former;
        } else if (edit == "replaced") {
            save.invoice.inwardId = other;
            save.billedJobId = other;
        }
        await(m_repository.saveBill(save));
        QStringList stored;
        for (const qint64 job : {former, other, foreign})
            stored << value(QStringLiteral("SELECT status FROM inward_entries WHERE id = %1").arg(job)).toString();
        QCOMPARE(stored, statuses);
    }

    // UPDATE BILL leaves the paid amount to the payments: one adjusted on another PC while the editor was open
    // stays, though the editor still held the old figure.
    void anEditLeavesThePaidAmountToThePayments()
    {
        const qint64 product = addProduct(m_company, "Screen");
        data::BillSave save{.invoice = bill(m_company, "INV-1"), .lines = {{.item = line(product, 1)}}};
        // The first save stores 500.0 as the paid amount. The object keeps that figure while the
        // row changes underneath it.
        save.invoice.paidAmount = 500.0;
        save.invoice.id = await(m_repository.saveBill(save)).invoiceId;
        const QString paid = QStringLiteral("SELECT paid_amount FROM invoices WHERE id = %1").arg(*save.invoice.id);
        // Stands in for a payment made elsewhere by adding 700 straight to the row, which now
        // holds 1200.0.
        exec(QStringLiteral("UPDATE invoices SET paid_amount = paid_amount + 700 WHERE id = %1").arg(*save.invoice.id));

        // A real change to another field shows that the second save was carried out. Writing the
        // stale 500.0 back would lose the 700, so 1200.0 has to remain next to the new delivery
        // charge.
        save.invoice.deliveryCharge = 50.0;
        await(m_repository.saveBill(save));
        QCOMPARE(value(paid).toDouble(), 1200.0);
        QCOMPARE(value(QStringLiteral("SELECT delivery_charge FROM invoices WHERE id = %1").arg(*save.invoice.id))
                     .toDouble(),
                 50.0);

        // A draft has no payments: finalising it stores the amount paid with it.
        data::BillSave draft{.invoice = bill(m_company, "DRAFT-1"), .lines = {{.item = line(product, 1)}}};
        draft.invoice.isDraft = true;
        draft.invoice.id = await(m_repository.saveBill(draft)).invoiceId;
        draft.invoice.isDraft = false;
        draft.invoice.invoiceNumber = QStringLiteral("INV-2");
        // The draft was stored without a paid amount set, so the 300.0 can only come from the save
        // that finalises it. This is the case in which an update does store the figure.
        draft.invoice.paidAmount = 300.0;
        await(m_repository.saveBill(draft));
        QCOMPARE(
            value(QStringLiteral("SELECT paid_amount FROM invoices WHERE id = %1").arg(*draft.invoice.id)).toDouble(),
            300.0);
    }

    // A bill save naming another company's job is refused whole: nothing is stored and that job stays as it was.
    void aBillNamingAnotherCompanysJobIsRefused()
    {
        const qint64 product = addProduct(m_company, "Screen");
        const qint64 foreign = addJob(m_other, m_otherClient, "JOB-5");
        // The job is set to "Received" so that marking it as billed would alter its row and show
        // up in the snapshot.
        exec(QStringLiteral("UPDATE inward_entries SET status = 'Received' WHERE id = %1").arg(foreign));
        const QStringList before = contents();
        data::BillSave save{.invoice = bill(m_company, "INV-1"), .lines = {{.item = line(product, 1)}}};
        // The foreign id is given in both places, as the link on the bill and as the job to mark
        // as billed.
        save.invoice.inwardId = foreign;
        save.billedJobId = foreign;
        expectRefusal([&] { await(m_repository.saveBill(save)); }, "Job not found");
        QCOMPARE(contents(), before);
    }

    // A line of no or negative units is refused by the store too: it would put stock back.
    void aBillLineBelowOneUnitIsRefused()
    {
        const qint64 product = addProduct(m_company, "Screen");
        const QStringList before = contents();
        expectRefusal(
            [&] {
                // A quantity of -3 taken off the stock would raise it by 3. The snapshot below
                // also shows that no bill is left behind without its line.
                await(m_repository.saveBill(
                    {.invoice = bill(m_company, "INV-1"), .lines = {{.item = line(product, -3)}}}));
            },
            "Quantity must be at least 1");
        QCOMPARE(contents(), before);
    }

    // A number is unique among the company's live bills; drafts, deleted bills and other companies do not count.
    void billNumbersAreUnique()
    {
        const qint64 product = addProduct(m_company, "Screen");
        data::BillSave first{.invoice = bill(m_company, "INV-1"), .lines = {{.item = line(product, 1)}}};
        first.invoice.id = await(m_repository.saveBill(first)).invoiceId;

        // The draft and the other company's bill reuse INV-1 while the first bill is still live,
        // and both must be accepted.
        data::BillSave draft{.invoice = bill(m_company, "INV-1")};
        draft.invoice.isDraft = true;
        await(m_repository.saveBill(draft));
        await(m_repository.saveBill({.invoice = bill(m_other, "INV-1")}));
        // The bill itself keeps its number when it is saved again.
        await(m_repository.saveBill(first));

        const QStringList before = contents();
        // This bill carries no id, so it counts as a new one and meets the live INV-1. The save
        // just before had the id of that very bill and was let through.
        expectRefusal(
            [&] { await(m_repository.saveBill({.invoice = bill(m_company, "INV-1"), .raisesCounter = true})); },
            "Invoice number 'INV-1' already exists.");
        QCOMPARE(contents(), before);

        // Once the first bill is deleted its number is free again. The draft that also carries
        // INV-1 does not stand in the way.
        await(m_repository.softDeleteInvoice(m_company, data::Id<data::Invoice>(*first.invoice.id)));
        await(m_repository.saveBill({.invoice = bill(m_company, "INV-1")}));
    }

    // A write given an id of another company leaves every row as it was; the same write for that company is
    // carried out.
    void idsOfAnotherCompanyAreNotTouched_data()
    {
        // "refused" tells the two accepted reactions apart. Most of these writes simply change no
        // row when the company does not match, while updateQuotation and updateInvoice throw.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("refused");
        for (const char* operation :
             {"updateEquipmentRecord", "markEquipmentDeleted", "updateProblemRecord", "markProblemDeleted",
              "updateCategoryRecord", "markCategoryDeleted", "markLocationDeleted", "updateProductRecord",
              "hardDeleteProduct", "setOpeningStock", "markPurchaseDeleted", "markPurchaseBillDeleted",
              "markQuotationBilled", "softDeleteQuotation", "softDeleteInvoice"})
            QTest::newRow(operation) << operation << false;
        QTest::newRow("updateQuotation") << "updateQuotation" << true;
        QTest::newRow("updateInvoice") << "updateInvoice" << true;
    }

    void idsOfAnotherCompanyAreNotTouched()
    {
        QFETCH(QString, operation);
        QFETCH(bool, refused);

        // The other company's rows, and a job of this company under the same number as the other's bill.
        const qint64 equipment = await(m_repository.insertEquipment({.companyId = m_other, .name = "Laptop"}));
        const qint64 problem = await(m_repository.insertProblem({.companyId = m_other, .name = "No power"}));
        const qint64 category = await(m_repository.insertCategory({.companyId = m_other, .name = "Screens"}));
        const qint64 location = await(m_repository.insertLocation({.companyId = m_other, .name = "Rack A"}));
        // "Spare" has nothing but an opening stock, so hardDeleteProduct can succeed for its own
        // company. "Screen" gets a purchase, a quotation line and a bill line, any of which would
        // keep it from being deleted.
        const qint64 spare = addProduct(m_other, "Spare");
        await(m_repository.setOpeningStock(m_other, data::Id<data::Product>(spare), 4));
        const qint64 product = addProduct(m_other, "Screen");
        const qint64 purchase = addPurchase(m_other, product, 5, 100.0, 18.0, "2026-01-10T10:00:00.000");
        data::Quotation quotation = quote(m_other, "QTN-1");
        quotation.id = await(m_repository.insertQuotation(quotation, {quotationLine(product, 1)}));
        addJob(m_company, m_client, "JOB-7");
        addJob(m_other, m_otherClient, "JOB-7");
        data::Invoice invoice = bill(m_other, "INV-1");
        // The bill is linked by number only. Deleting it in the name of the wrong company must not
        // reopen either of the two JOB-7 jobs.
        invoice.jobId = QStringLiteral("JOB-7");
        invoice.id = await(m_repository.insertInvoice(invoice, {line(product, 2)}));

        // Each call takes the company as its argument, so the same write can be tried for the
        // wrong company and then for the right one. The new values differ from the stored ones,
        // for example "Phone" for "Laptop", because the last check needs a visible change.
        const QHash<QString, std::function<void(qint64)>> operations{
            {"updateEquipmentRecord",
             [&](qint64 company) {
                 await(m_repository.updateEquipmentRecord({.id = equipment, .companyId = company, .name = "Phone"}));
             }},
            {"markEquipmentDeleted",
             [&](qint64 company) {
                 await(m_repository.markEquipmentDeleted(company, data::Id<data::Equipment>(equipment)));
             }},
            {"updateProblemRecord",
             [&](qint64 company) {
                 await(m_repository.updateProblemRecord({.id = problem, .companyId = company, .name = "Dead"}));
             }},
            {"markProblemDeleted",
             [&](qint64 company) {
                 await(m_repository.markProblemDeleted(company, data::Id<data::Problem>(problem)));
             }},
            {"updateCategoryRecord",
             [&](qint64 company) {
                 await(m_repository.updateCategoryRecord({.id = category, .companyId = company, .name = "Panels"}));
             }},
            {"markCategoryDeleted",
             [&](qint64 company) {
                 await(m_repository.markCategoryDeleted(company, data::Id<data::Category>(category)));
             }},
            {"markLocationDeleted",
             [&](qint64 company) {
                 await(m_repository.markLocationDeleted(company, data::Id<data::Location>(location)));
             }},
            {"updateProductRecord",
             [&](qint64 company) {
                 await(m_repository.updateProductRecord({.id = product, .companyId = company, .name = "Panel"}));
             }},
            {"hardDeleteProduct",
             [&](qint64 company) { await(m_repository.hardDeleteProduct(company, data::Id<data::Product>(spare))); }},
            {"setOpeningStock",
             [&](qint64 company) { await(m_repository.setOpeningStock(company, data::Id<data::Product>(spare), 9)); }},
            {"markPurchaseDeleted",
             [&](qint64 company) {
                 await(m_repository.markPurchaseDeleted(company, data::Id<data::Purchase>(purchase)));
             }},
            {"markPurchaseBillDeleted",
             [&](qint64 company) { await(m_repository.markPurchaseBillDeleted(company, "PB-1", "Lakshmi Traders")); }},
            {"markQuotationBilled",
             [&](qint64 company) {
                 await(m_repository.markQuotationBilled(company, data::Id<data::Quotation>(*quotation.id)));
             }},
            {"softDeleteQuotation",
             [&](qint64 company) {
                 await(m_repository.softDeleteQuotation(company, data::Id<data::Quotation>(*quotation.id)));
             }},
            {"softDeleteInvoice",
             [&](qint64 company) {
                 await(m_repository.softDeleteInvoice(company, data::Id<data::Invoice>(*invoice.id)));
             }},
            {"updateQuotation",
             [&](qint64 company) {
                 data::Quotation edited = quotation;
                 edited.companyId = company;
                 await(m_repository.updateQuotation(edited, {quotationLine(product, 3)}));
             }},
            {"updateInvoice",
             [&](qint64 company) {
                 data::Invoice edited = invoice;
                 edited.companyId = company;
                 await(m_repository.updateInvoice(edited, {line(product, 3)}));
             }},
        };
        const std::function<void(qint64)> run = operations.value(operation);

        const QStringList before = contents();
        if (refused)
            expectRefusal([&] { run(m_company); }, "does not exist in this company");
        else
            run(m_company);
        QCOMPARE(contents(), before);

        // The same call for the owning company must change something. Without this, a call that
        // never does anything would pass the check above.
        run(m_other);
        QVERIFY(contents() != before);
    }

    void referencedProductIsKept_data()
    {
        // "named" is the part of the refusal message that tells the user what still holds on to
        // the product.
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("named");
        QTest::newRow("purchase") << "purchase"
                                  << "purchases";
        QTest::newRow("deleted purchase") << "deleted purchase"
                                          << "purchases";
        QTest::newRow("bill line") << "bill line"
                                   << "bills";
        QTest::newRow("quotation line") << "quotation line"
                                        << "quotations";
        QTest::newRow("sales return line") << "sales return line"
                                           << "sales returns";
        QTest::newRow("purchase return line") << "purchase return line"
                                              << "purchase returns";
        QTest::newRow("allocation") << "allocation"
                                    << "input-GST allocations";
    }

    void referencedProductIsKept()
    {
        QFETCH(QString, reference);
        QFETCH(QString, named);

        const qint64 product = addProduct(m_company, "Screen");
        // The opening stock is there in every case. It does not block a delete by itself, and
        // after a refusal its row must still be in place.
        await(m_repository.setOpeningStock(m_company, data::Id<data::Product>(product), 3));
        // Matches both "purchase" and "deleted purchase". "purchase return line" ends in "line"
        // and goes on to its own branch.
        if (reference.endsWith("purchase")) {
            addPurchase(m_company, product, 2, 100.0, 18.0, "2026-01-10T10:00:00.000", reference == "deleted purchase");
        } else if (reference == "bill line") {
            // The only purchase here is the opening stock, which has a rate of 0. The bill
            // therefore draws nothing, and its line is the one reference that can cause the
            // refusal.
            await(m_repository.insertInvoice(bill(m_company, "INV-1"), {line(product, 1)}));
        } else if (reference == "quotation line") {
            await(m_repository.insertQuotation(quote(m_company, "QTN-1"), {quotationLine(product, 1)}));
        } else if (reference == "sales return line") {
            addSalesReturn(m_company, product, 1);
        } else if (reference == "purchase return line") {
            addPurchaseReturn(m_company, product, 1);
        } else {
            // The bill has no lines, and the allocation row is written by hand against the opening
            // stock's purchase. That leaves the allocation as the only thing referring to the
            // product.
            const qint64 invoiceId = await(m_repository.insertInvoice(bill(m_company, "INV-1"), {}));
            const sqlite::Row allocation{
                {"invoice_id", invoiceId},
                {"product_id", product},
                {"purchase_id", value(QStringLiteral("SELECT id FROM purchases WHERE product_id = %1").arg(product))},
                {"qty_allocated", 1},
                {"created_at", "2026-01-10T10:00:00.000"}};
            await(m_db.insert("sales_allocations", allocation));
        }

        const QStringList before = contents();
        expectRefusal([&] { await(m_repository.hardDeleteProduct(m_company, data::Id<data::Product>(product))); },
                      named);
        QCOMPARE(contents(), before);
    }

    void unreferencedProductGoesWithItsOpeningStock()
    {
        const qint64 product = addProduct(m_company, "Screen");
        await(m_repository.setOpeningStock(m_company, data::Id<data::Product>(product), 5));
        const qint64 kept = addProduct(m_company, "Battery");
        await(m_repository.setOpeningStock(m_company, data::Id<data::Product>(kept), 2));
        addPurchase(m_company, kept, 4, 100.0, 18.0, "2026-01-10T10:00:00.000");

        await(m_repository.hardDeleteProduct(m_company, data::Id<data::Product>(product)));
        const QList<data::Product> products = await(m_repository.listProducts(m_company));
        QCOMPARE(products.size(), 1);
        QCOMPARE(products.first().name, "Battery");
        // Two rows remain, the opening stock and the purchase of "Battery", so the opening stock
        // of the deleted product went with it. The stock of the kept product is 2 + 4 = 6.
        QCOMPARE(value("SELECT COUNT(*) FROM purchases").toInt(), 2);
        QCOMPARE(await(m_repository.getProductStock(m_company, data::Id<data::Product>(kept))), 6);
    }

    void openingStockRowIsRetiredAndRevived()
    {
        const qint64 product = addProduct(m_company, "Screen");
        await(m_repository.setOpeningStock(m_company, data::Id<data::Product>(product), 5));
        const QList<data::Purchase> rows = await(m_repository.listPurchases(m_company));
        QCOMPARE(rows.size(), 1);
        const data::Purchase opening = rows.first();
        // The opening stock is kept as a purchase row with price and rate 0.0 and fixed texts for
        // the seller and the number. With no tax on it, bills never draw input GST from it.
        QCOMPARE(opening.quantity, 5);
        QCOMPARE(opening.unitPrice, 0.0);
        QCOMPARE(opening.gstPercentage, 0.0);
        QCOMPARE(opening.sellerName, "Opening Stock");
        QCOMPARE(opening.invoiceNo, "OP-STOCK");
        QCOMPARE(await(m_repository.getOpeningStock(m_company, data::Id<data::Product>(product))), 5);
        QCOMPARE(await(m_repository.getProductStock(m_company, data::Id<data::Product>(product))), 5);

        // An opening stock of 0 retires the row: it no longer appears in the list or in the stock,
        // but it is not removed, which the revival below depends on.
        await(m_repository.setOpeningStock(m_company, data::Id<data::Product>(product), 0));
        QCOMPARE(await(m_repository.getOpeningStock(m_company, data::Id<data::Product>(product))), 0);
        QCOMPARE(await(m_repository.getProductStock(m_company, data::Id<data::Product>(product))), 0);
        QVERIFY(await(m_repository.listPurchases(m_company)).isEmpty());

        await(m_repository.setOpeningStock(m_company, data::Id<data::Product>(product), 3));
        const QList<data::Purchase> revived = await(m_repository.listPurchases(m_company));
        QCOMPARE(revived.size(), 1);
        // Same id and same date mean that the retired row came back with a new quantity, and that
        // no second opening row was made.
        QCOMPARE(revived.first().id, opening.id);
        QCOMPARE(revived.first().quantity, 3);
        QCOMPARE(data::dateTimeText(revived.first().date), data::dateTimeText(opening.date));

        // Without a row, an opening stock below 1 writes nothing.
        const qint64 other = addProduct(m_company, "Battery");
        await(m_repository.setOpeningStock(m_company, data::Id<data::Product>(other), -2));
        // The one row counted is the revived opening stock of "Screen"; the -2 for "Battery" added
        // none.
        QCOMPARE(value("SELECT COUNT(*) FROM purchases").toInt(), 1);
    }

    void stock_data()
    {
        // An event reads "[qualifiers] action quantity", and the test plays the events in order. A
        // new action word needs a branch in record().
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("nothing") << QStringList{} << qint64(0);
        QTest::newRow("live purchases and the opening stock")
            << QStringList{"opening 5", "buy 10", "deleted-buy 4"} << qint64(15);
        // Only the live bill counts: 10 - 3 = 7. The draft's 2 and the deleted bill's 4 take
        // nothing off.
        QTest::newRow("bills, not drafts or deleted bills")
            << QStringList{"buy 10", "sell 3", "draft-sell 2", "deleted-sell 4"} << qint64(7);
        // Goods returned by a client come back and goods returned to a vendor leave: 10 - 6 + 2 -
        // 3 = 3.
        QTest::newRow("returns") << QStringList{"buy 10", "sell 6", "client-return 2", "vendor-return 3"} << qint64(3);
        // Selling more than was bought is allowed, and the stock goes below zero instead of
        // stopping there: 2 - 5 = -3.
        QTest::newRow("sold beyond stock") << QStringList{"buy 2", "sell 5"} << qint64(-3);
        QTest::newRow("other companies and products") << QStringList{"buy 4",
                                                                     "other-company buy 9",
                                                                     "other-company sell 1",
                                                                     "other-company client-return 2",
                                                                     "other-company vendor-return 1",
                                                                     "other-product buy 7",
                                                                     "other-product sell 1"}
                                                      << qint64(4);
    }

    void stock()
    {
        QFETCH(QStringList, events);
        QFETCH(qint64, expected);

        const qint64 product = addProduct(m_company, "Screen");
        const qint64 otherProduct = addProduct(m_company, "Battery");
        for (const QString& event : events) {
            // The words are taken from the end. "other-product sell 1" gives the quantity 1, then
            // the action "sell", and leaves "other-product" as a qualifier.
            QStringList words = event.split(' ');
            const qint64 quantity = words.takeLast().toLongLong();
            const QString what = words.takeLast();
            // An "other-company" event still uses this company's product id. The stock therefore
            // has to be filtered by company as well as by product.
            const qint64 company = words.contains("other-company") ? m_other : m_company;
            const qint64 item = words.contains("other-product") ? otherProduct : product;
            record(what, company, item, quantity);
        }
        QCOMPARE(await(m_repository.getProductStock(m_company, data::Id<data::Product>(product))), expected);
    }

    void quotationKeepsItsItems()
    {
        const qint64 screen = addProduct(m_company, "Screen");
        const qint64 battery = addProduct(m_company, "Battery");
        data::Quotation quotation = quote(m_company, "QTN-1");
        quotation.id = await(m_repository.insertQuotation(
            quotation, {quotationLine(battery, 2, "SN-1"), quotationLine(screen, 1), quotationLine(battery, 3)}));

        // Lists the stored lines anew at each call. A line without a serial number ends in a
        // space, which is why the expected texts below read "x1 " and "x4 ".
        const auto lines = [&] {
            QStringList lines;
            for (const data::QuotationItem& item :
                 await(m_repository.listQuotationItems(m_company, data::Id<data::Quotation>(*quotation.id)))) {
                lines << QStringLiteral("%1 x%2 %3").arg(item.productId).arg(item.quantity).arg(item.serialNo);
            }
            return lines;
        };
        // The order must be the one the lines were given in, with the two battery lines kept apart
        // and not merged or sorted by product.
        QCOMPARE(lines(), (QStringList{QStringLiteral("%1 x2 SN-1").arg(battery), QStringLiteral("%1 x1 ").arg(screen),
                                       QStringLiteral("%1 x3 ").arg(battery)}));

        quotation.totalAmount = 750.0;
        // An update replaces the whole set of lines: three become one here, and the empty list
        // further down removes the last one.
        await(m_repository.updateQuotation(quotation, {quotationLine(screen, 4)}));
        QCOMPARE(lines(), QStringList{QStringLiteral("%1 x4 ").arg(screen)});
        QCOMPARE(await(m_repository.listQuotations(m_company)).first().totalAmount, 750.0);

        await(m_repository.updateQuotation(quotation, {}));
        QVERIFY(lines().isEmpty());
    }

    void invoicePages_data()
    {
        // "count" is the number of matches for the search over all pages, so it stays at 12 on the
        // second page, which holds only 2 bills.
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("offset");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QStringList>("page");
        QTest::newRow("first page") << "" << 0 << qint64(12)
                                    << QStringList{"INV-12", "INV-11", "INV-10", "INV-09", "INV-08",
                                                   "INV-07", "INV-06", "INV-05", "INV-04", "INV-03"};
        QTest::newRow("second page") << "" << 10 << qint64(12) << QStringList{"INV-02", "INV-01"};
        // INV-1 is matched as a part of the number. It finds INV-10 to INV-12 but not INV-01,
        // where a 0 follows the dash.
        QTest::newRow("number") << "INV-1" << 0 << qint64(3) << QStringList{"INV-12", "INV-11", "INV-10"};
        // Odd-numbered bills belong to Asha Traders, which makes 6 of the 12, and the search
        // ignores case.
        QTest::newRow("client name, any case")
            << "asha" << 0 << qint64(6) << QStringList{"INV-11", "INV-09", "INV-07", "INV-05", "INV-03", "INV-01"};
        QTest::newRow("job number") << "JOB-5" << 0 << qint64(1) << QStringList{"INV-05"};
        QTest::newRow("searched page") << "INV" << 10 << qint64(12) << QStringList{"INV-02", "INV-01"};
        QTest::newRow("drafts never") << "DRAFT" << 0 << qint64(0) << QStringList{};
    }

    void invoicePages()
    {
        QFETCH(QString, search);
        QFETCH(int, offset);
        QFETCH(qint64, count);
        QFETCH(QStringList, page);

        const qint64 ravi = test::addClient(m_db, m_company, "Ravi Kumar");
        // Numbers and days are padded to two digits and rise together, so bill 12 is the newest
        // and comes first. The job numbers are not padded, so JOB-5 matches a single bill.
        for (int n = 1; n <= 12; ++n) {
            data::Invoice invoice = bill(m_company, QStringLiteral("INV-%1").arg(n, 2, 10, QLatin1Char('0')));
            invoice.clientId = n % 2 == 1 ? m_client : ravi;
            invoice.date = at(QStringLiteral("2026-03-%1T10:00:00.000").arg(n, 2, 10, QLatin1Char('0')));
            invoice.jobId = QStringLiteral("JOB-%1").arg(n);
            await(m_repository.insertInvoice(invoice, {}));
        }
        // The draft, the deleted bill and the other company's INV-01 must not appear on a page or
        // in a count.
        data::Invoice draft = bill(m_company, "DRAFT-1");
        draft.isDraft = true;
        await(m_repository.insertInvoice(draft, {}));
        const qint64 deleted = await(m_repository.insertInvoice(bill(m_company, "INV-99"), {}));
        await(m_repository.softDeleteInvoice(m_company, data::Id<data::Invoice>(deleted)));
        await(m_repository.insertInvoice(bill(m_other, "INV-01"), {}));

        QStringList numbers;
        for (const data::Invoice& invoice : await(m_repository.listInvoicesPage(m_company, offset, search)))
            numbers << invoice.invoiceNumber;
        QCOMPARE(numbers, page);
        QCOMPARE(await(m_repository.countInvoices(m_company, search)), count);
    }

    void quotationSearchMatchesNumberAndClient()
    {
        const qint64 ravi = test::addClient(m_db, m_company, "Ravi Kumar");
        data::Quotation first = quote(m_company, "QTN-2026-1");
        await(m_repository.insertQuotation(first, {}));
        data::Quotation second = quote(m_company, "EST-7");
        second.clientId = ravi;
        // A later date than the first quotation puts EST-7 at the top, although "QTN" comes after
        // "EST" in the alphabet.
        second.date = at("2026-04-01T10:00:00.000");
        await(m_repository.insertQuotation(second, {}));
        // The deleted quotation also starts with QTN, so a search that missed the deleted flag
        // would find it.
        const qint64 deleted = await(m_repository.insertQuotation(quote(m_company, "QTN-2026-3"), {}));
        await(m_repository.softDeleteQuotation(m_company, data::Id<data::Quotation>(deleted)));

        const auto numbers = [&](const QString& search) {
            QStringList numbers;
            for (const data::Quotation& quotation : await(m_repository.listQuotationsPage(m_company, 0, search)))
                numbers << quotation.quotationNumber;
            return numbers;
        };
        QCOMPARE(numbers(""), (QStringList{"EST-7", "QTN-2026-1"}));
        QCOMPARE(numbers("QTN"), QStringList{"QTN-2026-1"});
        QCOMPARE(numbers("ravi"), QStringList{"EST-7"});
        QCOMPARE(await(m_repository.countQuotations(m_company, "")), 2);
        QCOMPARE(await(m_repository.countQuotations(m_company, "ravi")), 1);
    }

    void damagedRowLeavesTheRestOfTheList()
    {
        const qint64 product = addProduct(m_company, "Screen");
        addPurchase(m_company, product, 2, 100.0, 18.0, "2026-01-10T10:00:00.000");
        addPurchase(m_company, product, 3, 100.0, 18.0, "2026-01-12T10:00:00.000");
        // The row is written in plain SQL because addPurchase() takes the quantity as a number.
        // SQLite keeps the text 'two' in the column even if that is meant for integers. The date
        // puts the row between the two good ones.
        exec(QStringLiteral("INSERT INTO purchases (company_id, product_id, quantity, unit_price, date) "
                            "VALUES (%1, %2, 'two', 100.0, '2026-01-11T10:00:00.000')")
                 .arg(m_company)
                 .arg(product));
        // The damaged row was added last and so has the highest id, which the console message is
        // expected to name.
        const qint64 damaged = value("SELECT MAX(id) FROM purchases").toLongLong();

        QStringList lines;
        // The capture has to exist before the list is loaded, since the message is written during
        // the load. One skipped row gives exactly one line.
        const test::ConsoleCapture console(lines);
        const QList<data::Purchase> purchases = await(m_repository.listPurchases(m_company));
        QCOMPARE(purchases.size(), 2);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(QStringLiteral("Skipped a row of purchases (id %1): ").arg(damaged)),
                 qPrintable(lines.first()));
    }

    void suppressedItcRowsPerMonthAndProduct()
    {
        const qint64 cable = addProduct(m_company, "HDMI Cable");
        const qint64 adapter = addProduct(m_company, "Adapter");
        addPurchase(m_company, cable, 10, 100.0, 18.0, "2025-12-01T10:00:00.000");
        addPurchase(m_company, adapter, 10, 50.0, 12.0, "2025-12-01T10:00:00.000");
        // The bills all carry the number "INV", so the test relies on insertInvoice() taking the
        // same number more than once. The bill's date decides the month it is reported under, not
        // the date of the purchase it draws on.
        const auto sell = [&](const QString& date, qint64 product, qint64 quantity, bool draft = false) {
            data::Invoice invoice = bill(m_company, "INV");
            invoice.date = at(date);
            invoice.isDraft = draft;
            return await(m_repository.insertInvoice(invoice, {line(product, quantity)}));
        };
        sell("2026-01-05T10:00:00.000", cable, 2);
        sell("2026-01-20T10:00:00.000", cable, 1);
        sell("2026-01-21T10:00:00.000", adapter, 1);
        sell("2026-02-02T10:00:00.000", cable, 1);
        sell("2026-02-03T10:00:00.000", cable, 1, true);
        const qint64 deleted = sell("2026-02-04T10:00:00.000", adapter, 1);
        // The deleted bill was the only one for the adapter in February, so that month must have
        // no adapter row.
        await(m_repository.softDeleteInvoice(m_company, data::Id<data::Invoice>(deleted)));

        QStringList rows;
        for (const data::SuppressedItcRow& row : await(data::ReportRepository().suppressedItcRows(m_company)))
            rows << QStringLiteral("%1 %2 %3 %4")
                        .arg(row.month, row.productName)
                        .arg(row.quantity)
                        .arg(row.itcAccumulated);
        // Months run from newest to oldest, with products by name within a month. January has 2 +
        // 1 = 3 cables at 18.0 = 54 and one adapter at 12% of 50.0 = 6. February has one cable, as
        // the draft does not count.
        QCOMPARE(rows, (QStringList{"2026-02 HDMI Cable 1 18", "2026-01 Adapter 1 6", "2026-01 HDMI Cable 3 54"}));
    }

private:
    // The purchases that the allocation tests draw on, all of one product, entered out of date order.
    qint64 addAllocationPurchases()
    {
        // The three purchases that must not be drawn on get no name in m_purchaseNames. A draw on
        // one of them would be printed as "?" and fail the comparison.
        const qint64 product = addProduct(m_company, "Screen");
        // "newer" is stored first and so has the lower id. Drawing in order of id instead of date
        // would take it before "older".
        m_purchaseNames.insert(addPurchase(m_company, product, 4, 120.0, 12.0, "2026-02-10T10:00:00.000"), "newer");
        addPurchase(m_company, product, 5, 80.0, 0.0, "2025-12-01T10:00:00.000");
        m_purchaseNames.insert(addPurchase(m_company, product, 3, 100.0, 18.0, "2026-01-10T10:00:00.000"), "older");
        addPurchase(m_company, product, 2, 90.0, 18.0, "2025-11-01T10:00:00.000", true);
        addPurchase(m_other, product, 10, 90.0, 18.0, "2025-10-01T10:00:00.000");
        return product;
    }

    qint64 addProduct(qint64 companyId, const QString& name)
    {
        return await(m_repository.insertProduct({.companyId = companyId, .name = name}));
    }

    // Stores a purchase with a fixed seller and bill number. A deleted purchase is inserted with
    // its flag already set, so it was never a live row.
    qint64 addPurchase(qint64 companyId, qint64 productId, qint64 quantity, double unitPrice, double gstPercentage,
                       const QString& date, bool deleted = false)
    {
        const data::Purchase purchase{.companyId = companyId,
                                      .productId = productId,
                                      .quantity = quantity,
                                      .unitPrice = unitPrice,
                                      .gstPercentage = gstPercentage,
                                      .date = at(date),
                                      .sellerName = "Lakshmi Traders",
                                      .invoiceNo = "PB-1",
                                      .isDeleted = deleted};
        return await(m_repository.insertPurchase(purchase));
    }

    // Writes the job straight into its table with the status "Billed". Tests about reopening start
    // from that, and tests about billing a job set it to "Received" first.
    qint64 addJob(qint64 companyId, qint64 clientId, const QString& jobId)
    {
        const sqlite::Row job{{"company_id", companyId},
                              {"client_id", clientId},
                              {"job_id", jobId},
                              {"equipment", "Laptop"},
                              {"product_name_model", "ThinkBook 14"},
                              {"serial_no_imei", "SN-1"},
                              {"received_on", "2026-01-05"},
                              {"part_no", ""},
                              {"problems", "[]"},
                              {"problem_description", ""},
                              {"remarks", ""},
                              {"receiving_components", ""},
                              {"status", "Billed"},
                              {"created_at", "2026-01-05T10:00:00.000"}};
        return await(m_db.insert("inward_entries", job));
    }

    void addSalesReturn(qint64 companyId, qint64 productId, qint64 quantity)
    {
        const data::SalesReturn header{.companyId = companyId,
                                       .clientId = companyId == m_company ? m_client : m_otherClient,
                                       .returnDate = at("2026-02-01T10:00:00.000")};
        await(m_returns.insertSalesReturn(header, {{.productId = productId, .quantity = quantity}}));
    }

    // Adds a new vendor for the company at each call, because a purchase return has to name one.
    void addPurchaseReturn(qint64 companyId, qint64 productId, qint64 quantity)
    {
        const data::PurchaseReturn header{.companyId = companyId,
                                          .vendorId = test::addVendor(m_db, companyId, "Lakshmi Traders"),
                                          .returnDate = at("2026-02-01T10:00:00.000")};
        await(m_returns.insertPurchaseReturn(header, {{.productId = productId, .quantity = quantity}}));
    }

    // One event of the stock table.
    void record(const QString& what, qint64 companyId, qint64 productId, qint64 quantity)
    {
        // Returns the id of the new bill, which "deleted-sell" needs in order to delete the bill
        // it has just stored.
        const auto sell = [&](bool draft) {
            data::Invoice invoice = bill(companyId, "INV");
            invoice.isDraft = draft;
            return await(m_repository.insertInvoice(invoice, {line(productId, quantity)}));
        };
        if (what == "buy" || what == "deleted-buy")
            addPurchase(companyId, productId, quantity, 100.0, 18.0, "2026-01-10T10:00:00.000", what == "deleted-buy");
        else if (what == "opening")
            await(m_repository.setOpeningStock(companyId, data::Id<data::Product>(productId), quantity));
        else if (what == "sell" || what == "draft-sell")
            sell(what == "draft-sell");
        else if (what == "deleted-sell")
            await(m_repository.softDeleteInvoice(companyId, data::Id<data::Invoice>(sell(false))));
        else if (what == "client-return")
            addSalesReturn(companyId, productId, quantity);
        else if (what == "vendor-return")
            addPurchaseReturn(companyId, productId, quantity);
        else
            QFAIL(qPrintable("unknown stock event " + what));
    }

    // Builds a bill for a client of the given company. The total is a fixed 2500.0 and is not
    // worked out from the lines a test passes along.
    data::Invoice bill(qint64 companyId, const QString& number)
    {
        data::Invoice invoice;
        invoice.companyId = companyId;
        invoice.clientId = companyId == m_company ? m_client : m_otherClient;
        invoice.invoiceNumber = number;
        invoice.totalAmount = 2500.0;
        invoice.date = at("2026-03-01T10:00:00.000");
        return invoice;
    }

    // Builds a quotation the same way, with a client of the given company and a fixed total, which
    // tests change when they want an update to be visible.
    data::Quotation quote(qint64 companyId, const QString& number)
    {
        data::Quotation quotation;
        quotation.companyId = companyId;
        quotation.clientId = companyId == m_company ? m_client : m_otherClient;
        quotation.quotationNumber = number;
        quotation.totalAmount = 250.0;
        quotation.date = at("2026-03-01T10:00:00.000");
        return quotation;
    }

    // The bill's draws in the order written, as "<purchase> <quantity>".
    QString allocations(qint64 invoiceId)
    {
        // Sorting by id gives the order of writing, so the text shows in which order the purchases
        // were used. No draws give an empty text.
        QStringList draws;
        const sqlite::Rows rows = await(m_db.rawQuery(
            "SELECT purchase_id, qty_allocated FROM sales_allocations WHERE invoice_id = ? ORDER BY id", {invoiceId}));
        for (const sqlite::Row& row : rows)
            draws << m_purchaseNames.value(row.value("purchase_id").toLongLong(), "?") + ' ' +
                         row.value("qty_allocated").toString();
        return draws.join(", ");
    }

    void compareConsumed(qint64 invoiceId, const QList<double>& expected)
    {
        const QList<data::InvoiceItem> items =
            await(m_repository.listInvoiceItems(m_company, data::Id<data::Invoice>(invoiceId)));
        // The sizes are compared first, so the loop cannot read past the end of either list.
        // QCOMPARE allows doubles a small relative difference, which sums such as 54.0 + 28.8 may
        // need.
        QCOMPARE(items.size(), expected.size());
        for (qsizetype i = 0; i < items.size(); ++i)
            QCOMPARE(items[i].consumedInputGst, expected[i]);
    }

    // Returns the single value of a query. The query must yield at least one row, since first()
    // needs a list that is not empty, and should select one column only.
    QVariant value(const QString& sql) { return await(m_db.rawQuery(sql)).first().values().first(); }

    void exec(const QString& sql) { await(m_db.execute(sql)); }

    // Snapshot of the tables in kBusinessTables. Two equal snapshots mean that a write in between
    // changed nothing in them.
    QStringList contents() { return test::tableContents(m_db, kBusinessTables); }

    data::BusinessRepository m_repository;
    data::ReturnsRepository m_returns;
    qint64 m_client = 0;
    qint64 m_otherClient = 0;
    // Names by purchase id, filled by addAllocationPurchases() and read by allocations().
    QHash<qint64, QString> m_purchaseNames;
};

// The class uses Q_OBJECT inside a .cpp file, so the code moc generates for it is included after
// the class, at the very end.
LARKMEND_TEST_GUILESS_MAIN(BusinessRepositoryTest)
#include "tst_business_repository.moc"
