/*
 * Tests how a holder of one company's business data loads its lists, pages and searches them, and
 * keeps them in step with writes, failures and company switches. Each test starts from two empty
 * companies with a client and a vendor each, fills the database through the repositories, loads a
 * holder and waits until it is idle, then acts and compares. Lists are turned into text, so that
 * one comparison covers content, order, page and search, often against a second holder loaded
 * afresh. Rows put in with a plain insert on the connection go unnoticed by a loaded holder until
 * it reloads. Captured console lines show how many reloads ran and which reads failed.
 */
#include "await.h"
#include "bill_saves.h"
#include "console_capture.h"
#include "stored_rows.h"
#include "test_registry.h"
#include "two_company_fixture.h"

#include "data/bills_state.h"
#include "data/business_data_state.h"
#include "data/business_repository.h"
#include "data/payment_repository.h"
#include "data/products_state.h"
#include "data/quotations_state.h"
#include "data/returns_repository.h"
#include "data/returns_state.h"
#include "platform/app_error.h"
#include "platform/console.h"
#include "platform/sqlite/database_error.h"

#include <QRandomGenerator>
#include <QtTest>

#include <functional>
#include <optional>

using namespace larkmend;
using data::BusinessDataState;
using larkmend::test::at;
using larkmend::test::await;

namespace {

// The whole console line that a full reload prints while the database is marked as restoring: the
// reload's own prefix followed by the described error. Tests compare it exactly, so a change of
// wording on either side shows here.
const QString kRestoringFetchError =
    QStringLiteral("Critical error in fetchAll: Exception: Database is currently being restored. Please wait.");

// Pads the day to two digits, so that these texts sort in date order: day(5) gives
// 2026-03-05T10:00:00.000, which comes before day(12). Callers must keep n between 1 and 31, as
// nothing here checks that the date exists.
QString day(int n)
{
    return QStringLiteral("2026-03-%1T10:00:00.000").arg(n, 2, 10, QLatin1Char('0'));
}

// Joins one text per record in the order the list holds them, so that a comparison also checks the
// sort order. An empty list gives an empty string.
template<typename List, typename Key>
QString keys(const List& list, Key key)
{
    // Inside the function this local hides the function's own name, which is harmless as there is
    // no recursion.
    QStringList keys;
    for (const auto& record : list)
        keys << key(record);
    return keys.join(QLatin1Char(','));
}

// Gives for example "page 0 of 2 rows [INV-2,INV-1] search ''". Page numbers start at zero, and
// the row count is the total over all pages, not the number of keys between the brackets.
template<typename Record, typename Key>
QString page(const data::PagedList<Record>& list, Key key)
{
    // The last two texts go into one arg call, which fills both places in a single pass: a percent
    // sign followed by a digit inside a key cannot be taken for the place of the search text.
    return QStringLiteral("page %1 of %2 rows [%3] search '%4'")
        .arg(list.currentPage)
        .arg(list.totalCount)
        .arg(keys(list.pageRows, key), list.searchQuery);
}

// The bills the list's page shows: every bill of the small shops here.
const QList<data::Invoice>& billsShown(BusinessDataState& state)
{
    // This is a reference into the holder, not a copy. A test that needs a bill's earlier values
    // after a write copies the record first, as the payment test does.
    return state.bills().pagedInvoices().list().pageRows;
}

// The quotations the list's page shows: every quotation of the small shops here.
const QList<data::Quotation>& quotationsShown(BusinessDataState& state)
{
    // Also a reference into the holder, so an id or a record wanted after the next write has to be
    // taken out before it.
    return state.quotations().pagedQuotations().list().pageRows;
}

// Everything the holder shows, one line per list, so that two holders or two moments compare as wholes.
QStringList snapshot(BusinessDataState& state)
{
    // The order of the lines is relied on elsewhere: tests read the equipments as the first line,
    // the products at index 4 and the quotations at index 7. A new line belongs at the end, or
    // those indexes must move with it.
    const auto name = [](const auto& entry) { return entry.name; };
    const auto invoiceNumber = [](const data::Invoice& invoice) { return invoice.invoiceNumber; };
    const auto quotationNumber = [](const data::Quotation& quotation) { return quotation.quotationNumber; };
    // Returns have no number to go by here, so the tests put a distinct text such as SR-1 into the
    // remarks and recognise each return by it.
    const auto remarks = [](const auto& entry) { return entry.remarks; };
    return {
        "equipments: " + keys(state.allEquipments(), name),
        "problems: " + keys(state.allProblems(), name),
        "categories: " + keys(state.allCategories(), name),
        "locations: " + keys(state.allLocations(), name),
        "products: " + keys(state.allProducts(),
                            [](const data::Product& product) {
                                // Stock stands beside the name, as in "Screen=6", because most
                                // writes in these tests move stock without changing which products
                                // are listed.
                                return QStringLiteral("%1=%2").arg(product.name).arg(product.stock);
                            }),
        "purchases: " + keys(state.allPurchases(), [](const data::Purchase& purchase) { return purchase.invoiceNo; }),
        "invoice " + page(state.bills().pagedInvoices().list(), invoiceNumber),
        "quotation " + page(state.quotations().pagedQuotations().list(), quotationNumber),
        "sales return " + page(state.returns().pagedSalesReturns().list(), remarks),
        "purchase return " + page(state.returns().pagedPurchaseReturns().list(), remarks),
    };
}

// Every stored value of every record the holder shows, stock included, list by list.
template<typename List>
QString contents(const List& list)
{
    // Turns each record into one line of its row's values, in the row's order and split by bars,
    // so that a changed amount or date shows even where the names and numbers stay the same.
    QStringList records;
    for (const auto& record : list) {
        QStringList values;
        // The row is kept in a local so that it outlives the loop over its values.
        const sqlite::Row row = record.toRow();
        for (const QVariant& value : row.values())
            values << value.toString();
        records << values.join(QLatin1Char('|'));
    }
    return records.join(QStringLiteral("\n"));
}

// The short snapshot would miss a change such as a bill's paid amount, so this adds the stored
// values of each list to it. Two holders agree here only if they also agree in order, page and
// search.
QStringList fullSnapshot(BusinessDataState& state)
{
    // Stock is listed apart by product id, so that the comparison does not depend on the product's
    // row carrying it. A product without an id would show as -1.
    QStringList stock;
    for (const data::Product& product : state.allProducts())
        stock << QStringLiteral("%1=%2").arg(product.id.value_or(-1)).arg(product.stock);
    return snapshot(state) + QStringList{
                                 contents(state.allEquipments()),
                                 contents(state.allProblems()),
                                 contents(state.allCategories()),
                                 contents(state.allLocations()),
                                 contents(state.allProducts()),
                                 stock.join(QLatin1Char(',')),
                                 contents(state.allPurchases()),
                                 contents(state.bills().pagedInvoices().list().pageRows),
                                 contents(state.quotations().pagedQuotations().list().pageRows),
                                 contents(state.returns().pagedSalesReturns().list().pageRows),
                                 contents(state.returns().pagedPurchaseReturns().list().pageRows),
                             };
}

// What a paged list shows, whichever its record.
struct PageView {
    // The total counts the rows of all pages that match the search, while rows counts those on the
    // current page: 12 records shown ten at a time give {12, 0, 10} first and {12, 1, 2} on the
    // second page.
    int totalCount = 0;
    int currentPage = 0;
    qsizetype rows = 0;
    QString search;

    // The defaulted comparison covers all four fields and lets a test check a page against one
    // braced value.
    bool operator==(const PageView&) const = default;
};

template<typename Record>
PageView viewOf(const data::PagedList<Record>& list)
{
    return {list.totalCount, list.currentPage, list.pageRows.size(), list.searchQuery};
}

// The operations of one paged list.
struct PagedOperations {
    // The record types differ from list to list, so the calls are wrapped in functions without a
    // record type, and one data-driven test can run them all. The flag of the fetch says whether
    // to start again at page 0 or to stay on the current page.
    std::function<QCoro::Task<void>(BusinessDataState&, data::CompanyId, bool)> fetch;
    std::function<QCoro::Task<void>(BusinessDataState&, data::CompanyId, QString)> search;
    std::function<QCoro::Task<void>(BusinessDataState&, data::CompanyId)> next;
    std::function<QCoro::Task<void>(BusinessDataState&, data::CompanyId)> previous;
    std::function<QCoro::Task<void>(BusinessDataState&, data::CompanyId, int)> goTo;
    std::function<PageView(BusinessDataState&)> view;
};

// Takes a plain function that finds the list in a holder. A lambda without captures converts to it
// only because callers name the record type: the compiler could not deduce it from a lambda.
template<typename Record>
PagedOperations operationsOf(data::PagedListState<Record>& (*list)(BusinessDataState&))
{
    // These lambdas hand back the list's own task and are not coroutines themselves, so no capture
    // of theirs has to survive a suspension.
    return {
        [list](BusinessDataState& state, data::CompanyId company, bool reset) {
            return list(state).fetch(company, reset);
        },
        [list](BusinessDataState& state, data::CompanyId company, QString text) {
            return list(state).search(company, std::move(text));
        },
        // The pager's arrows: the page beside the one the list stands on.
        [list](BusinessDataState& state, data::CompanyId company) {
            // The page is worked out when the arrow is used, not when the table is built. On the
            // last page this asks for a page that does not exist, which the list has to ignore.
            return list(state).goToPage(company, list(state).list().currentPage + 1);
        },
        [list](BusinessDataState& state, data::CompanyId company) {
            // On page 0 this asks for page -1, the same kind of request at the other end.
            return list(state).goToPage(company, list(state).list().currentPage - 1);
        },
        [list](BusinessDataState& state, data::CompanyId company, int page) {
            return list(state).goToPage(company, page);
        },
        [list](BusinessDataState& state) { return viewOf(list(state).list()); },
    };
}

// The keys double as test row names and as the list names that addPaged tells apart, so a new
// entry needs a branch there too. The explicit auto& return type keeps each lambda returning the
// holder's own list instead of a copy.
const QHash<QString, PagedOperations> kPagedLists{
    {"invoices",
     operationsOf<data::Invoice>([](BusinessDataState& state) -> auto& { return state.bills().pagedInvoices(); })},
    {"quotations", operationsOf<data::Quotation>(
                       [](BusinessDataState& state) -> auto& { return state.quotations().pagedQuotations(); })},
    {"sales returns", operationsOf<data::SalesReturn>(
                          [](BusinessDataState& state) -> auto& { return state.returns().pagedSalesReturns(); })},
    {"purchase returns", operationsOf<data::PurchaseReturn>(
                             [](BusinessDataState& state) -> auto& { return state.returns().pagedPurchaseReturns(); })},
};

} // namespace

// Qt Test runs each private slot as a test, with init before it and cleanup after it, and does so
// again for each row of a data-driven one. The slots ending in _data only supply those rows. The
// helpers sit in the plain private section so that they are not run as tests.
class BusinessDataStateTest : public test::TwoCompanyTest {
    Q_OBJECT

private slots:
    void init()
    {
        // The base class goes first because the database and both company ids used below come from
        // it.
        TwoCompanyTest::init();
        m_client = test::addClient(m_db, m_company, "Asha Traders");
        m_otherClient = test::addClient(m_db, m_other, "Ravi Kumar");
        m_vendor = test::addVendor(m_db, m_company, "Lakshmi Traders");
        m_otherVendor = test::addVendor(m_db, m_other, "Gupta Electronics");
        // The capture starts last and on an empty list, so a test sees the lines of its own work
        // and none from the setup.
        m_lines.clear();
        m_console.emplace(m_lines);
    }

    void cleanup()
    {
        // The database helper is shared by the whole process, and a failed check leaves a test at
        // once. Without this line, a test that failed while restoring was on would make the tests
        // after it fail as well.
        data::AppDatabase::instance().setRestoring(false);
        m_console.reset();
        TwoCompanyTest::cleanup();
    }

    // The other company's shop is stored as well, so a query that forgot its company filter would
    // add a row to one of the lists.
    void fetchAllLoadsTheHeldCompany()
    {
        addShop();
        addOtherShop();
        BusinessDataState state;
        load(state, m_company);

        QCOMPARE(state.currentCompanyId(), m_company);
        // Equipments, problems, categories, locations and products come sorted by name although
        // addShop stores them in another order. Purchases, bills, quotations and returns come
        // newest first. The deleted and foreign rows are absent, and the draft is missing from the
        // page and from its total.
        QCOMPARE(snapshot(state), (QStringList{
                                      "equipments: Desktop,Laptop",
                                      "problems: Dead,No power",
                                      "categories: Batteries,Screens",
                                      "locations: Rack A,Rack B",
                                      "products: Adapter=0,Battery=6,Screen=6",
                                      "purchases: PB-2,PB-1",
                                      "invoice page 0 of 2 rows [INV-2,INV-1] search ''",
                                      "quotation page 0 of 2 rows [QTN-2,QTN-1] search ''",
                                      "sales return page 0 of 2 rows [SR-2,SR-1] search ''",
                                      "purchase return page 0 of 1 rows [PR-1] search ''",
                                  }));
        // A full reload that gets as far as the purchases prints this line once, so later tests
        // count these lines to learn how many reloads ran.
        QCOMPARE(m_lines, QStringList{"Successfully fetched 2 purchases."});
        QCOMPARE(await(state.getDraftBills()).size(), 1);

        // The bills beyond the page are read when asked: neither the draft, the deleted INV-3 nor a bill of the
        // other company is one of them.
        const auto number = [](const data::Invoice& invoice) { return invoice.invoiceNumber; };
        QCOMPARE(await(state.countInvoices()), 2);
        QCOMPARE(keys(await(state.getClientInvoices(m_client)), number), "INV-2,INV-1");
        // The other company's client does have a bill, INV-B, but asking through this holder must
        // not reach it.
        QCOMPARE(await(state.getClientInvoices(m_otherClient)).size(), 0);
        // Asks for each stored bill by its id. The table holds five: INV-1, INV-2, the draft, the
        // deleted INV-3 and INV-B, of which the first two are answered.
        QStringList found;
        for (const sqlite::Row& row : await(m_db.rawQuery("SELECT id FROM invoices ORDER BY id")))
            if (const auto invoice = await(state.getInvoice(data::Id<data::Invoice>(row.value("id").toLongLong()))))
                found << invoice->invoiceNumber;
        QCOMPARE(found.join(','), "INV-1,INV-2");

        // So are the quotations: the deleted QTN-3 and the other company's are none of them.
        const auto quoted = [](const data::Quotation& quotation) { return quotation.quotationNumber; };
        QCOMPARE(keys(await(state.getQuotations()), quoted), "QTN-2,QTN-1");
        QCOMPARE(keys(await(state.getOpenQuotations()), quoted), "QTN-2,QTN-1");
        found.clear();
        // The same walk over four quotations: QTN-1, QTN-2, the deleted QTN-3 and the other
        // company's QTN-B.
        for (const sqlite::Row& row : await(m_db.rawQuery("SELECT id FROM quotations ORDER BY id")))
            if (const auto quotation =
                    await(state.getQuotation(data::Id<data::Quotation>(row.value("id").toLongLong()))))
                found << quotation->quotationNumber;
        QCOMPARE(found.join(','), "QTN-1,QTN-2");
    }

    // Without a company nothing is read: even a database that refuses every call gives no failure.
    void nothingHappensWithoutACompany()
    {
        BusinessDataState state;
        QSignalSpy changed(&state, &BusinessDataState::changed);
        // Restoring serves as a tripwire: any call that reached the database would throw here or
        // print a line, and both would fail the test.
        data::AppDatabase::instance().setRestoring(true);

        await(state.fetchAll());
        QVERIFY(await(state.getDraftBills()).isEmpty());
        // Writes without a company end quietly rather than with an exception, which would leave
        // this test as a failure.
        await(state.addEquipment("Laptop"));
        await(state.updateCategory(data::Id<data::Category>(1), "Screens"));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(m_lines, QStringList{});
        QCOMPARE(state.currentCompanyId(), -1);
    }

    // Choosing the company that is already held must not cost a reload, nor even signal a change.
    void theHeldCompanyIsNotReloaded()
    {
        BusinessDataState state;
        load(state, m_company);
        QSignalSpy changed(&state, &BusinessDataState::changed);
        // Stored behind the holder's back (a write of the data layer would be told to it), so only a reload shows it.
        const data::Equipment laptop{.companyId = m_company, .name = "Laptop"};
        await(m_db.insert(QStringLiteral("equipments"), laptop.toRow()));

        state.setCurrentCompany(m_company);
        QCOMPARE(changed.count(), 0);
        QVERIFY(!state.isLoading());
        QVERIFY(state.allEquipments().isEmpty());
    }

    // Every list is wired to its own queries and keeps its own page and search.
    void pagedListsPageAndSearch_data()
    {
        // One row for each list, so a failure names the list whose wiring is wrong.
        QTest::addColumn<QString>("list");
        for (const QString& list : kPagedLists.keys())
            QTest::newRow(qPrintable(list)) << list;
    }

    // Walks one list through its pages with 12 records and ten rows to a page, then searches it.
    // The steps build on each other, since each starts from the page that the one before left.
    void pagedListsPageAndSearch()
    {
        QFETCH(QString, list);
        // The lookup returns a copy, and binding it to a const reference keeps that copy alive to
        // the end of the test.
        const PagedOperations& operations = kPagedLists.value(list);
        // Records 4, 8 and 12 match, so the later search has three hits.
        for (int n = 1; n <= 12; ++n)
            addPaged(list, n, n % 4 == 0);
        BusinessDataState state;
        const auto run = [&](QCoro::Task<void> task) { await(std::move(task)); };
        const auto view = [&] { return operations.view(state); };

        run(operations.fetch(state, m_company, true));
        QCOMPARE(view(), (PageView{12, 0, 10, ""}));
        run(operations.next(state, m_company));
        QCOMPARE(view(), (PageView{12, 1, 2, ""}));

        // Moves that lead to no page load nothing.
        QSignalSpy changed(&state, &BusinessDataState::changed);
        // The list stands on page 1, the last one. Moving on asks for page 2, the next call names
        // page 2 outright and the third asks for -1: none exists, so no change may be signalled.
        run(operations.next(state, m_company));
        run(operations.goTo(state, m_company, 2));
        run(operations.goTo(state, m_company, -1));
        QCOMPARE(changed.count(), 0);

        run(operations.previous(state, m_company));
        QCOMPARE(view(), (PageView{12, 0, 10, ""}));
        run(operations.previous(state, m_company));
        // Both signals come from the one real move, from page 1 to page 0, as a load signals
        // twice. The second step back would lead to page -1 and adds none.
        QCOMPARE(changed.count(), 2);
        run(operations.goTo(state, m_company, 1));
        QCOMPARE(view(), (PageView{12, 1, 2, ""}));
        // A fetch without reset stays on page 1, whereas the first fetch of this test asked for
        // page 0.
        run(operations.fetch(state, m_company, false));
        QCOMPARE(view(), (PageView{12, 1, 2, ""}));

        // The list is on page 1 here, so this also shows that a new search returns to page 0. The
        // text is in lower case while the records hold MATCH, so the search has to ignore case.
        run(operations.search(state, m_company, "match"));
        QCOMPARE(view(), (PageView{3, 0, 3, "match"}));
        run(operations.search(state, m_company, ""));
        QCOMPARE(view(), (PageView{12, 0, 10, ""}));
        // A failed page fetch prints a line instead of throwing, so an empty console is what
        // proves that each load succeeded.
        QCOMPARE(m_lines, QStringList{});
    }

    // A reload after a write fetches each page where the screen left it.
    void aWriteKeepsThePageIndex()
    {
        // Two digits keep the numbers of equal length, and the dates rise with them, so newest
        // first runs from INV-25 down to INV-01.
        for (int n = 1; n <= 25; ++n)
            await(m_business.insertInvoice(
                bill(m_company, QStringLiteral("INV-%1").arg(n, 2, 10, QLatin1Char('0')), day(n)), {}));
        BusinessDataState state;
        load(state, m_company);
        // Pages 0 and 1 take twenty of the 25 bills, which leaves the five oldest for page 2.
        await(state.bills().pagedInvoices().goToPage(m_company, 2));
        QCOMPARE(page(state.bills().pagedInvoices().list(),
                      [](const data::Invoice& invoice) { return invoice.invoiceNumber; }),
                 "page 2 of 25 rows [INV-05,INV-04,INV-03,INV-02,INV-01] search ''");

        await(state.bills().saveBill(test::billSave(bill(m_company, "INV-26", day(26)), {})));
        // The new bill is the newest and pushes the others down by one: INV-06 moves from page 1
        // to page 2, which now holds six rows. The list must not jump to page 0, where the new
        // bill itself stands.
        QCOMPARE(page(state.bills().pagedInvoices().list(),
                      [](const data::Invoice& invoice) { return invoice.invoiceNumber; }),
                 "page 2 of 26 rows [INV-06,INV-05,INV-04,INV-03,INV-02,INV-01] search ''");
        QCOMPARE(await(state.countInvoices()), 26);
    }

    // A new bill moves the page's total by itself instead of counting the company's bills again; a searched page
    // counts, as the bill may not match. Either way the page shows what a fresh load with the same search shows.
    void aNewBillMovesThePageTotal_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("draft");
        // There are 12 bills, three named MATCH and nine named ROW, and the new one is MATCH-20.
        // Without a search the total goes from 12 to 13, or stays 12 for a draft. With a search
        // for MATCH it goes from 3 to 4, and for ROW it stays at 9.
        QTest::addColumn<int>("total");
        QTest::newRow("bill") << "" << false << 13;
        QTest::newRow("draft") << "" << true << 12;
        QTest::newRow("searched, matching") << "MATCH" << false << 4;
        QTest::newRow("searched, not matching") << "ROW" << false << 9;
    }

    void aNewBillMovesThePageTotal()
    {
        QFETCH(QString, search);
        QFETCH(bool, draft);
        QFETCH(int, total);
        for (int n = 1; n <= 12; ++n)
            addPaged("invoices", n, n % 4 == 0);
        // Both holders go through the same load and search, the first before the write and the
        // second after it, so that their pages can be compared directly.
        const auto loaded = [&](BusinessDataState& state) {
            load(state, m_company);
            if (!search.isEmpty())
                await(state.bills().pagedInvoices().search(m_company, search));
        };
        BusinessDataState state;
        loaded(state);

        data::Invoice invoice = bill(m_company, "MATCH-20", day(20));
        invoice.isDraft = draft;
        await(state.bills().saveBill(test::billSave(invoice, {})));

        BusinessDataState fresh;
        loaded(fresh);
        const auto number = [](const data::Invoice& bill) { return bill.invoiceNumber; };
        // Compares page number, total, rows and search text at once.
        QCOMPARE(page(state.bills().pagedInvoices().list(), number),
                 page(fresh.bills().pagedInvoices().list(), number));
        // The two holders could agree on a wrong total, so it is also checked against the number
        // in the test row.
        QCOMPARE(state.bills().pagedInvoices().list().totalCount, total);
    }

    // Follows the stock of Screen through a bill's whole life, then bills a quotation and edits
    // and deletes a return. The numbers carry over from step to step, so a new step in the middle
    // shifts the later ones.
    void billWritesReload()
    {
        addShop();
        BusinessDataState state;
        load(state, m_company);
        const qint64 screen = productId(state, "Screen");

        data::Invoice invoice = bill(m_company, "INV-9", day(9));
        data::InvoiceItem item;
        item.productId = screen;
        item.quantity = 4;
        // Screen starts at 6 and four are sold, which leaves 2.
        await(state.bills().saveBill(test::billSave(invoice, {item})));
        QCOMPARE(keys(billsShown(state), [](const data::Invoice& i) { return i.invoiceNumber; }), "INV-9,INV-2,INV-1");
        QCOMPARE(stockOf(state, "Screen"), 2);

        // The id is what makes the next save an edit of INV-9 instead of a new bill.
        invoice.id = billsShown(state).first().id;
        item.quantity = 1;
        await(state.bills().saveBill(test::billSave(invoice, {item})));
        QCOMPARE(billsShown(state).size(), 3);
        // The edit replaces the old line instead of adding to it: the four sold come back and one
        // goes out, so 6 - 1 = 5. Counting both lines would give 1.
        QCOMPARE(stockOf(state, "Screen"), 5);
        QCOMPARE(await(state.getInvoiceItems(data::Id<data::Invoice>(*invoice.id))).first().quantity, 1);

        await(state.deleteInvoice(data::Id<data::Invoice>(*invoice.id)));
        QCOMPARE(billsShown(state).size(), 2);
        // Deleting the bill returns its one screen, back to the starting 6.
        QCOMPARE(stockOf(state, "Screen"), 6);

        data::BillSave billing = test::billSave(bill(m_company, "INV-10", day(10)), {});
        // The first quotation shown is the newest, QTN-2. Once this bill is saved it counts as
        // billed and leaves the open ones, while it stays in the page.
        billing.billedQuotationId = quotationsShown(state).first().id;
        await(state.bills().saveBill(billing));
        QVERIFY(quotationsShown(state).first().isBilled);
        QCOMPARE(keys(await(state.getOpenQuotations()), [](const data::Quotation& q) { return q.quotationNumber; }),
                 "QTN-1");

        // An edited return keeps its id.
        const data::SalesReturn salesReturn = state.returns().pagedSalesReturns().list().pageRows.last();
        data::SalesReturnItem returned;
        returned.productId = screen;
        returned.quantity = 3;
        const qint64 edited =
            await(state.editSalesReturn(data::Id<data::SalesReturn>(*salesReturn.id), salesReturn, {returned}));
        QCOMPARE(edited, *salesReturn.id);
        // The return goes from one screen to three: 6 - 1 + 3 = 8. Deleting it then takes the
        // three away again, which gives the 5 checked at the end.
        QCOMPARE(stockOf(state, "Screen"), 8);
        await(state.deleteSalesReturn(data::Id<data::SalesReturn>(edited)));
        QCOMPARE(keys(state.returns().pagedSalesReturns().list().pageRows,
                      [](const data::SalesReturn& r) { return r.remarks; }),
                 "SR-2");
        QCOMPARE(stockOf(state, "Screen"), 5);
    }

    // Each step reads the holder straight after its write, so the refresh has to be complete by
    // the time the awaited write returns.
    void productPurchaseAndMasterWritesReload()
    {
        addShop();
        BusinessDataState state;
        load(state, m_company);

        const qint64 cable = await(state.addProduct({.companyId = m_company, .name = "Cable"}, 7));
        QCOMPARE(stockOf(state, "Cable"), 7);
        QCOMPARE(await(state.getOpeningStock(data::Id<data::Product>(cable))), 7);
        // The opening stock is stored as a purchase of its own, so the two purchases of the shop
        // become three.
        QCOMPARE(state.allPurchases().size(), 3);

        data::Product renamed = productNamed(state, "Cable");
        renamed.name = "HDMI Cable";
        // The second argument is the new opening stock: 0 takes away the seven pieces, and the
        // purchase that held them no longer shows in the lists checked below.
        await(state.updateProduct(renamed, 0));
        QCOMPARE(stockOf(state, "HDMI Cable"), 0);
        await(state.deleteProduct(data::Id<data::Product>(cable)));
        QCOMPARE(keys(state.allProducts(), [](const data::Product& p) { return p.name; }), "Adapter,Battery,Screen");

        // This reuses the number and seller of an existing bill, so PB-1 now has two rows: one of
        // day 20 for Adapter and the older one of day 10 for Screen.
        await(state.savePurchaseBill(test::purchaseBill(m_company, {{.companyId = m_company,
                                                                     .productId = productId(state, "Adapter"),
                                                                     .quantity = 2,
                                                                     .date = at(day(20)),
                                                                     .sellerName = "Lakshmi Traders",
                                                                     .invoiceNo = "PB-1"}})));
        QCOMPARE(stockOf(state, "Adapter"), 2);
        // The last purchase is the oldest, the PB-1 row of day 10. Deleting by row id must leave
        // the other row of the same bill number, which the next check shows.
        await(state.deletePurchaseRows({data::Id<data::Purchase>(state.allPurchases().last().id.value())}));
        QCOMPARE(keys(state.allPurchases(), [](const data::Purchase& p) { return p.invoiceNo; }), "PB-1,PB-2");
        await(state.deletePurchaseRows(rowsOfPurchaseBill(state, "PB-1", "Lakshmi Traders")));
        QCOMPARE(keys(state.allPurchases(), [](const data::Purchase& p) { return p.invoiceNo; }), "PB-2");

        await(state.addEquipment("Printer"));
        // Names are sorted, so Printer stands third after Desktop and Laptop. Renamed to Camera it
        // moves to the front, which shows that a rename also sorts the list again.
        const qint64 printer = state.allEquipments().at(2).id.value();
        await(state.updateEquipment(data::Id<data::Equipment>(printer), "Camera"));
        QCOMPARE(keys(state.allEquipments(), [](const data::Equipment& e) { return e.name; }), "Camera,Desktop,Laptop");
        await(state.deleteEquipment(data::Id<data::Equipment>(printer)));
        await(state.addLocation("Rack C"));
        // The first location is Rack A, so Rack B and the new Rack C remain.
        await(state.deleteLocation(data::Id<data::Location>(state.allLocations().first().id.value())));
        QCOMPARE(keys(state.allLocations(), [](const data::Location& l) { return l.name; }), "Rack B,Rack C");
        QCOMPARE(snapshot(state).first(), "equipments: Desktop,Laptop");
    }

    // A write refreshes only what it touched, and that is enough: afterwards the holder shows what a full
    // reload of the company reads.
    void aWriteLeavesWhatAFullReloadReads_data()
    {
        // Each name must match a branch of the test below exactly. A name without a branch would
        // write nothing, and the two holders would then agree without having tested anything.
        QTest::addColumn<QString>("write");
        for (const char* write : {"add bill",
                                  "edit bill",
                                  "add draft",
                                  "delete bill",
                                  "save bill with a new part",
                                  "add quotation",
                                  "edit quotation",
                                  "bill quotation",
                                  "delete quotation",
                                  "add product",
                                  "edit product",
                                  "delete product",
                                  "add purchase",
                                  "delete purchase row",
                                  "delete purchase bill",
                                  "save purchase bill",
                                  "delete purchase rows",
                                  "add sales return",
                                  "edit sales return",
                                  "delete sales return",
                                  "add purchase return",
                                  "edit purchase return",
                                  "delete purchase return",
                                  "add equipment",
                                  "rename problem",
                                  "delete category",
                                  "add location"})
            QTest::newRow(write) << QString::fromLatin1(write);
    }

    // Loads a holder, makes one write through it, then loads a second holder from the same
    // database and compares the two in full. The branches choose records whose place in a list or
    // whose stock changes, so that a list left out of the refresh shows as a difference.
    void aWriteLeavesWhatAFullReloadReads()
    {
        QFETCH(QString, write);
        addShop();
        BusinessDataState state;
        load(state, m_company);
        const qint64 screen = productId(state, "Screen");
        const qint64 battery = productId(state, "Battery");
        const auto line = [](qint64 product, qint64 quantity) {
            data::InvoiceItem item;
            item.productId = product;
            item.quantity = quantity;
            return item;
        };

        if (write == "add bill") {
            // The bill has the same date as INV-2, so its place depends on how equal dates are
            // ordered, and the refreshed page has to agree with a fresh load on that.
            await(state.bills().saveBill(
                test::billSave(bill(m_company, "INV-9", day(2)), {line(screen, 2), line(battery, 1)})));
        } else if (write == "edit bill") {
            // This is INV-1. Its date moves from day 1 to day 12, so it passes INV-2 in the list.
            // Its line changes from three screens to two batteries, which takes Screen from 6 to 9
            // and Battery from 6 to 4.
            data::Invoice edited = billsShown(state).last();
            edited.totalAmount = 999.0;
            edited.date = at(day(12));
            await(state.bills().saveBill(test::billSave(edited, {line(battery, 2)})));
        } else if (write == "add draft") {
            data::Invoice draft = bill(m_company, "DRAFT-2", day(9));
            draft.isDraft = true;
            await(state.bills().saveBill(test::billSave(draft, {line(screen, 1)})));
        } else if (write == "delete bill") {
            await(state.deleteInvoice(data::Id<data::Invoice>(*billsShown(state).last().id)));
        } else if (write == "save bill with a new part") {
            // The second line has product id 0 because its product does not exist yet: the save
            // creates Hinge and sells it in the same step, so the products list has to grow along
            // with the bills.
            data::BillSave save{.invoice = bill(m_company, "INV-9", day(8)), .lines = {}};
            save.lines << data::BillLine{line(battery, 2), std::nullopt}
                       << data::BillLine{line(0, 1), data::Product{.companyId = m_company, .name = "Hinge"}};
            await(state.bills().saveBill(save));
        } else if (write == "add quotation") {
            data::Quotation quotation;
            quotation.companyId = m_company;
            quotation.clientId = m_client;
            quotation.quotationNumber = "QTN-9";
            // The same date as QTN-2, again to test the order of equal dates.
            quotation.date = at(day(5));
            await(state.quotations().addQuotation(quotation, {}));
        } else if (write == "edit quotation") {
            data::Quotation edited = quotationsShown(state).first();
            edited.date = at(day(7));
            await(state.quotations().editQuotation(edited, {}));
        } else if (write == "bill quotation") {
            data::BillSave billing = test::billSave(bill(m_company, "INV-9", day(6)), {line(screen, 1)});
            // Bills the older quotation, QTN-1, and sells a screen with it, so bills, quotations
            // and stock all change in one save.
            billing.billedQuotationId = quotationsShown(state).last().id;
            await(state.bills().saveBill(billing));
        } else if (write == "delete quotation") {
            await(state.deleteQuotation(data::Id<data::Quotation>(*quotationsShown(state).first().id)));
        } else if (write == "add product") {
            await(state.addProduct({.companyId = m_company, .name = "Cable"}, 4));
        } else if (write == "edit product") {
            data::Product edited = productNamed(state, "Adapter");
            // The new name takes the product from the first place in the list to the last, while
            // its opening stock becomes 3.
            edited.name = "Zener";
            await(state.updateProduct(edited, 3));
        } else if (write == "delete product") {
            // Adapter has no purchases or sales in this shop. Deleting Screen is refused, as the
            // test of failed writes shows.
            await(state.deleteProduct(data::Id<data::Product>(productId(state, "Adapter"))));
        } else if (write == "add purchase") {
            await(state.savePurchaseBill(test::purchaseBill(m_company, {{.companyId = m_company,
                                                                         .productId = battery,
                                                                         .quantity = 5,
                                                                         .date = at(day(15)),
                                                                         .invoiceNo = "PB-9"}})));
        } else if (write == "delete purchase row") {
            await(state.deletePurchaseRows({data::Id<data::Purchase>(*state.allPurchases().first().id)}));
        } else if (write == "delete purchase bill") {
            await(state.deletePurchaseRows(rowsOfPurchaseBill(state, "PB-1", "Lakshmi Traders")));
        } else if (write == "save purchase bill") {
            // The bill stands in for the stored PB-1 of this seller. It mixes a line for a known
            // product with one that names a new product, so a single save changes purchases,
            // products and stock.
            data::PurchaseBill purchaseBill{.companyId = data::CompanyId(m_company),
                                            .lines = {},
                                            .replaces = data::ReplacedPurchaseBill{"PB-1", "Lakshmi Traders", {}}};
            const data::Purchase row{.companyId = m_company,
                                     .quantity = 4,
                                     .date = at(day(18)),
                                     .sellerName = "Lakshmi Traders",
                                     .invoiceNo = "PB-1"};
            // The two lines share all but the product: this copy gets Screen's id, while the other
            // leaves its id unset and brings the product Fan instead.
            data::Purchase kept = row;
            kept.productId = screen;
            purchaseBill.lines << data::PurchaseBillLine{kept, std::nullopt}
                               << data::PurchaseBillLine{row, data::Product{.companyId = m_company, .name = "Fan"}};
            await(state.savePurchaseBill(purchaseBill));
        } else if (write == "delete purchase rows") {
            // The first and last of two purchases, so this empties the list and checks that the
            // refresh copes with having nothing left.
            await(state.deletePurchaseRows({data::Id<data::Purchase>(*state.allPurchases().first().id),
                                            data::Id<data::Purchase>(*state.allPurchases().last().id)}));
        } else if (write == "add sales return") {
            await(state.addSalesReturn(
                {.companyId = m_company, .clientId = m_client, .returnDate = at(day(20)), .remarks = "SR-9"},
                {{.productId = battery, .quantity = 2}}));
        } else if (write == "edit sales return") {
            // This is SR-1. Moving it from day 20 to day 25 puts it ahead of SR-2 of day 22, and
            // swapping its screen for a battery takes Screen from 6 to 5 and Battery from 6 to 7.
            data::SalesReturn edited = state.returns().pagedSalesReturns().list().pageRows.last();
            edited.returnDate = at(day(25));
            await(state.editSalesReturn(data::Id<data::SalesReturn>(*edited.id), edited,
                                        {{.productId = battery, .quantity = 1}}));
        } else if (write == "delete sales return") {
            await(state.deleteSalesReturn(
                data::Id<data::SalesReturn>(*state.returns().pagedSalesReturns().list().pageRows.last().id)));
        } else if (write == "add purchase return") {
            await(state.addPurchaseReturn(
                {.companyId = m_company, .vendorId = m_vendor, .returnDate = at(day(21)), .remarks = "PR-9"},
                {{.productId = battery, .quantity = 1}}));
        } else if (write == "edit purchase return") {
            // The shop has one purchase return, of two screens. With three batteries in their
            // place, Screen goes from 6 to 8 and Battery from 6 to 3.
            data::PurchaseReturn edited = state.returns().pagedPurchaseReturns().list().pageRows.first();
            await(state.editPurchaseReturn(data::Id<data::PurchaseReturn>(*edited.id), edited,
                                           {{.productId = battery, .quantity = 3}}));
        } else if (write == "delete purchase return") {
            await(state.deletePurchaseReturn(
                data::Id<data::PurchaseReturn>(*state.returns().pagedPurchaseReturns().list().pageRows.first().id)));
        } else if (write == "add equipment") {
            await(state.addEquipment("Printer"));
        } else if (write == "rename problem") {
            // The first problem is Dead. Under its new name it sorts after No power, so the order
            // changes too.
            await(state.updateProblem(data::Id<data::Problem>(*state.allProblems().first().id), "Water damage"));
        } else if (write == "delete category") {
            await(state.deleteCategory(data::Id<data::Category>(*state.allCategories().first().id)));
        } else if (write == "add location") {
            // A digit sorts before a letter, so the new rack goes to the front of the list instead
            // of the end.
            await(state.addLocation("Rack 0"));
        }
        // The awaited write must include its refresh: if loading went on afterwards, the
        // comparison below would race with it.
        QVERIFY(!state.isLoading());

        BusinessDataState fresh;
        load(fresh, m_company);
        QCOMPARE(fullSnapshot(state), fullSnapshot(fresh));
    }

    // A sale moves the stock of what it sells and makes the parts it names: the products holder follows both by
    // itself, with no bill holder of its own to tell it.
    void aSaleReachesTheProductsHolderByItself()
    {
        addShop();
        // A products holder on its own, outside any BusinessDataState, so nothing but the write
        // itself can bring it the news.
        data::ProductsState products;
        products.setCompany(m_company);
        QVERIFY(await(products.load(m_company)));
        const auto stock = [](const data::ProductsState& holder) {
            return keys(holder.allProducts(), [](const data::Product& product) {
                return QStringLiteral("%1=%2").arg(product.name).arg(product.stock);
            });
        };
        QCOMPARE(stock(products), "Adapter=0,Battery=6,Screen=6");
        QSignalSpy changed(&products, &data::ProductsState::changed);

        data::BillsState bills;
        data::InvoiceItem sold;
        // The last product by name is Screen.
        sold.productId = products.allProducts().last().id.value();
        sold.quantity = 2;
        data::BillSave save{.invoice = bill(m_company, "INV-9", day(9)), .lines = {}};
        // Both lines carry Screen's id, but the second also brings a new product, and that one
        // takes precedence. Screen therefore goes from 6 to 4 and not to 2, while Hinge starts at
        // zero and ends at -2: a sale may take stock below zero.
        save.lines << data::BillLine{sold, std::nullopt}
                   << data::BillLine{sold, data::Product{.companyId = m_company, .name = "Hinge"}};
        await(bills.saveBill(save));
        QCOMPARE(stock(products), "Adapter=0,Battery=6,Hinge=-2,Screen=4");
        QVERIFY(changed.count() > 0);

        data::ProductsState fresh;
        fresh.setCompany(m_company);
        QVERIFY(await(fresh.load(m_company)));
        QCOMPARE(stock(products), stock(fresh));
    }

    // A payment settles the bills it is adjusted against and its delete unsettles them: the bills follow both
    // writes without a reload.
    void aPaymentReachesTheBillsItSettles()
    {
        addShop();
        BusinessDataState state;
        load(state, m_company);
        // A copy of INV-1 as it was before the payment. Both later checks measure against its paid
        // amount, so it must not change when the page is refreshed.
        const data::Invoice settled = billsShown(state).last();
        data::Payment paid;
        paid.companyId = m_company;
        paid.clientId = m_client;
        paid.amount = 100.0;
        paid.paymentMode = QStringLiteral("Cash");
        paid.date = QStringLiteral("2026-03-20");
        paid.type = QStringLiteral("Bill Adjustment");
        paid.createdAt = day(20);
        // The payment goes through a repository that the holder knows nothing of, so the bills can
        // follow only if the write itself is announced.
        const data::PaymentRepository payments;
        const qint64 paymentId =
            await(payments.insertPaymentWithAdjustments(paid, {{.invoiceId = *settled.id, .amountAdjusted = 100.0}}));
        QCOMPARE(billsShown(state).last().paidAmount, settled.paidAmount + 100.0);
        BusinessDataState fresh;
        load(fresh, m_company);
        // The check above covers the one bill. This one shows that the payment left nothing else
        // out of date in the holder.
        QCOMPARE(fullSnapshot(state), fullSnapshot(fresh));

        await(payments.deletePaymentWithReversal(m_company, data::Id<data::Payment>(paymentId)));
        // Deleting the payment has to take the 100 off the bill again, not merely remove the
        // payment.
        QCOMPARE(billsShown(state).last().paidAmount, settled.paidAmount);
        QVERIFY(!state.isLoading());
    }

    // A write that fails reaches the caller and reloads nothing.
    void aFailedWriteReloadsNothing()
    {
        addShop();
        BusinessDataState state;
        load(state, m_company);
        QSignalSpy changed(&state, &BusinessDataState::changed);

        // Screen has purchases, sales and returns in this shop, and its delete is refused with an
        // application error that has to reach the caller.
        QVERIFY_THROWS_EXCEPTION(platform::AppError,
                                 await(state.deleteProduct(data::Id<data::Product>(productId(state, "Screen")))));
        // The quotation keeps its id but claims the other company, so the edit finds no such
        // quotation to change and must fail rather than move it across.
        data::Quotation foreign = quotationsShown(state).first();
        foreign.companyId = m_other;
        QVERIFY_THROWS_EXCEPTION(platform::AppError, await(state.quotations().editQuotation(foreign, {})));
        QCOMPARE(changed.count(), 0);
        // The one line is from the first load; a reload after either failure would have added a
        // second.
        QCOMPARE(m_lines, QStringList{"Successfully fetched 2 purchases."});
    }

    // A new product and its opening stock are one write: when the stock cannot be stored, neither is the product.
    void aProductComesWithItsOpeningStockOrNotAtAll()
    {
        BusinessDataState state;
        load(state, m_company);
        // Opening stock is stored in the purchases table, so a trigger that aborts inserts there
        // lets the product be written and then fails the second half of the same write. Being
        // temporary, it belongs to this connection and is not stored in the database file.
        await(m_db.execute("CREATE TEMP TRIGGER refuse BEFORE INSERT ON purchases BEGIN SELECT RAISE(ABORT, "
                           "'refused'); END"));
        QVERIFY_THROWS_EXCEPTION(sqlite::DatabaseError,
                                 await(state.addProduct({.companyId = m_company, .name = "Cable"}, 7)));
        // The count is taken from the table itself, because the holder would not show the product
        // after a failed write in any case.
        QCOMPARE(
            await(m_db.rawQuery("SELECT COUNT(*) AS n FROM products WHERE name = 'Cable'")).first().value("n").toInt(),
            0);
        await(m_db.execute("DROP TRIGGER temp.refuse"));
    }

    // A reload that cannot read must leave the old lists on screen. Neither the full reload nor
    // the page fetches throw: each prints one line and ends, so the awaits below return normally.
    void aRefusedReloadKeepsEverything()
    {
        addShop();
        BusinessDataState state;
        load(state, m_company);
        const QStringList before = snapshot(state);
        m_lines.clear();
        QSignalSpy changed(&state, &BusinessDataState::changed);

        data::AppDatabase::instance().setRestoring(true);
        await(state.fetchAll());
        QCOMPARE(m_lines, QStringList{kRestoringFetchError});
        // The two signals match a load that starts and ends, even though it read nothing. The
        // loading flag must be off again, or the screen would wait for ever.
        QCOMPARE(changed.count(), 2);
        QVERIFY(!state.isLoading());

        m_lines.clear();
        await(state.bills().pagedInvoices().fetch(m_company, true));
        await(state.quotations().pagedQuotations().search(m_company, "QTN"));
        await(state.returns().pagedSalesReturns().fetch(m_company, true));
        await(state.returns().pagedPurchaseReturns().fetch(m_company, true));
        const QString error = QStringLiteral("Exception: Database is currently being restored. Please wait.");
        QCOMPARE(m_lines, (QStringList{"Error fetching paginated invoices: " + error,
                                       "Error fetching paginated quotations: " + error,
                                       "Error fetching paginated sales returns: " + error,
                                       "Error fetching paginated purchase returns: " + error}));
        QStringList expected = before;
        // The search text stays although its fetch failed, while the rows, total and page remain
        // those of the last good load. Index 7 is the quotation line of the snapshot.
        expected[7] = "quotation page 0 of 2 rows [QTN-2,QTN-1] search 'QTN'";
        QCOMPARE(snapshot(state), expected);
        QVERIFY(!state.isLoading());
    }

    // One read fails; what the reload reaches after it depends on where the failure stops it.
    void aFailingReadLeavesTheRest_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("linesStart");
        QTest::addColumn<QString>("invoices");
        QTest::addColumn<QString>("products");
        // The bills are read before the equipments and so include INV-3. The failure then ends the
        // reload before the products and purchases: Screen stays at its old 6, and no purchases
        // line is printed.
        QTest::newRow("masters end the reload")
            << "equipments" << QStringList{"Critical error in fetchAll: DatabaseException("} << "INV-3,INV-2,INV-1"
            << "Adapter=0,Battery=6,Screen=6";
        // A failed page is skipped and the reload goes on: INV-3 shows, and the screen it sells
        // takes the stock from 6 to 5.
        QTest::newRow("quotations are skipped")
            << "quotations"
            << QStringList{"Error fetching paginated quotations: DatabaseException(",
                           "Successfully fetched 2 purchases."}
            << "INV-3,INV-2,INV-1"
            << "Adapter=0,Battery=6,Screen=5";
        // Without this table no product's stock can be worked out. Each of the three products
        // prints its own line and shows zero, and the reload still goes on to the purchases.
        QTest::newRow("stock reads as zero")
            << "purchase_return_items"
            << QStringList{"Error fetching product stock for ", "Error fetching product stock for ",
                           "Error fetching product stock for ", "Successfully fetched 2 purchases."}
            << "INV-3,INV-2,INV-1"
            << "Adapter=0,Battery=0,Screen=0";
    }

    // Changes the database without the holder knowing, hides one table, reloads, and then checks
    // which lists moved and which stayed.
    void aFailingReadLeavesTheRest()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, linesStart);
        QFETCH(QString, invoices);
        QFETCH(QString, products);

        addShop();
        BusinessDataState state;
        load(state, m_company);
        const QString quotations = snapshot(state).at(7);
        // Stored behind the holder's back, so that only the reload shows it.
        data::InvoiceItem item;
        // Plain inserts on the connection are used here, since a bill stored through the
        // repository could refresh the holder before the table is hidden.
        item.invoiceId = await(m_db.insert(QStringLiteral("invoices"), bill(m_company, "INV-3", day(30)).toRow()));
        item.productId = productId(state, "Screen");
        item.quantity = 1;
        await(m_db.insert(QStringLiteral("invoice_items"), item.toRow()));
        // Renaming makes each query that names the table fail, while all the others keep working.
        await(m_db.execute(QStringLiteral("ALTER TABLE %1 RENAME TO hidden").arg(table)));
        m_lines.clear();

        await(state.fetchAll());
        // The sizes are compared first, so that the loop below never reads past the expected
        // lines. Only the start of each line is compared, because the database's own message
        // follows.
        QCOMPARE(m_lines.size(), linesStart.size());
        for (qsizetype i = 0; i < m_lines.size(); ++i)
            QVERIFY2(m_lines[i].startsWith(linesStart[i]), qPrintable(m_lines[i]));
        QCOMPARE(keys(billsShown(state), [](const data::Invoice& i) { return i.invoiceNumber; }), invoices);
        QCOMPARE(snapshot(state).at(4), "products: " + products);
        // Quotations stay as they were in all three cases: either nothing about them changed or
        // their own read failed.
        QCOMPARE(snapshot(state).at(7), quotations);
    }

    // Three reloads asked for at once take two runs; the last sees what was stored after the first began.
    void overlappingReloadsShareARun()
    {
        // A reload asked for while one is running cannot rely on that run, which may already have
        // read past the new data. It waits for one further run, which the later requests share.
        addShop();
        BusinessDataState state;
        load(state, m_company);
        m_lines.clear();

        // A task starts running as soon as it is called, up to its first suspension. The reload is
        // therefore under way before the purchase is stored and before the other two are asked
        // for.
        QCoro::Task<void> first = state.fetchAll();
        const data::Purchase purchase{.companyId = m_company,
                                      .productId = productId(state, "Adapter"),
                                      .quantity = 3,
                                      .date = at(day(28)),
                                      .invoiceNo = "PB-3"};
        QCoro::Task<qint64> storing = m_business.insertPurchase(purchase);
        QCoro::Task<void> second = state.fetchAll();
        QCoro::Task<void> third = state.fetchAll();
        QVERIFY(state.isLoading());
        await(std::move(second));
        // Two lines stand for two runs, not three. They are checked after awaiting the second
        // request alone, so that request must have waited for the second run to end.
        QCOMPARE(m_lines, (QStringList{"Successfully fetched 3 purchases.", "Successfully fetched 3 purchases."}));
        await(std::move(first));
        await(std::move(third));
        await(std::move(storing));
        QVERIFY(!state.isLoading());
        QCOMPARE(stockOf(state, "Adapter"), 3);
    }

    // A company switch during a reload ends with the new company's data and nothing of the old.
    void aSwitchDuringAReloadEndsOnTheNewCompany()
    {
        addShop();
        addOtherShop();
        // A holder that only ever knew the second company sets what the switching one must end up
        // showing.
        BusinessDataState alone;
        load(alone, m_other);
        m_lines.clear();

        BusinessDataState state;
        // There is no wait between the two calls, so the second one arrives while the reload for
        // the first company is still under way.
        state.setCurrentCompany(m_company);
        state.setCurrentCompany(m_other);
        await(state.fetchAll());
        QVERIFY(!state.isLoading());
        // The first run stopped at its first answer, which came for a company no longer held.
        QCOMPARE(m_lines, QStringList{"Successfully fetched 1 purchases."});
        QCOMPARE(snapshot(state), snapshot(alone));
    }

    // Loads and writes still under way when the holder goes away finish without it.
    void workOutlivesItsHolder()
    {
        addShop();
        // Held by pointer so that the test can destroy it while its tasks are suspended.
        auto state = std::make_unique<BusinessDataState>();
        load(*state, m_company);

        // Five pieces of work in different states: a running reload, one waiting for its turn, a
        // page fetch, and two writes. After the holder is gone, none may touch it, and the waiting
        // one must still be released or its await would never return.
        QCoro::Task<void> reload = state->fetchAll();
        QCoro::Task<void> waiting = state->fetchAll();
        QCoro::Task<void> paging = state->bills().pagedInvoices().fetch(m_company, true);
        QCoro::Task<data::SavedBill> writing =
            state->bills().saveBill(test::billSave(bill(m_company, "INV-7", day(7)), {}));
        QCoro::Task<qint64> returning = state->addPurchaseReturn(
            {.companyId = m_company, .vendorId = m_vendor, .returnDate = at(day(8)), .remarks = "PR-7"}, {});
        state.reset();

        // Each task is awaited, so none is left running when cleanup takes the database away.
        await(std::move(reload));
        await(std::move(waiting));
        await(std::move(paging));
        await(std::move(writing));
        // The id shows that the return was really stored, and the next line looks up the bill in
        // the database, as there is no holder left to ask.
        QVERIFY(await(std::move(returning)) > 0);
        QCOMPARE(await(m_business.listInvoicesPage(m_company, 0, {})).first().invoiceNumber, "INV-7");
    }

    // The stock of all products at once equals each product's own stock, on a random shop of two companies.
    void stockOfAllProductsMatchesEachProduct()
    {
        // The fixed seed repeats the same sequence of draws, so a failure can be run again.
        QRandomGenerator random(20260301);
        QList<qint64> products;
        // Even numbers belong to the first company and odd ones to the second, four products each.
        for (int n = 0; n < 8; ++n)
            products << await(m_business.insertProduct(
                {.companyId = n % 2 ? m_other : m_company, .name = QStringLiteral("Product %1").arg(n)}));
        // Picks from both companies' products, so an event of one company may name a product of
        // the other. Stock therefore has to be counted by the company of the event and not by the
        // owner of the product.
        const auto anyProduct = [&] { return products.at(random.bounded(int(products.size()))); };
        // The upper bound is exclusive, so quantities run from 1 to 8.
        const auto quantity = [&] { return qint64(random.bounded(1, 9)); };

        for (int event = 0; event < 200; ++event) {
            // Three events in four fall to the first company on average.
            const bool own = random.bounded(4) != 0;
            const qint64 company = own ? m_company : m_other;
            // Two of the six outcomes are purchases, so that more comes in than any single other
            // event takes out; the rest have one outcome each.
            switch (random.bounded(6)) {
            case 0:
            case 1:
                await(m_business.insertPurchase({.companyId = company,
                                                 .productId = anyProduct(),
                                                 .quantity = quantity(),
                                                 .unitPrice = 100.0,
                                                 .gstPercentage = random.bounded(2) ? 18.0 : 0.0,
                                                 .date = at(day(1 + random.bounded(28))),
                                                 .isDeleted = random.bounded(5) == 0}));
                break;
            case 2:
                // The amount runs from -1 to 5, so zero and a negative opening stock are tried
                // too.
                await(
                    m_business.setOpeningStock(company, data::Id<data::Product>(anyProduct()), random.bounded(-1, 6)));
                break;
            case 3: {
                data::Invoice invoice = bill(company, QStringLiteral("INV-%1").arg(event), day(1 + random.bounded(28)));
                invoice.isDraft = random.bounded(5) == 0;
                QList<data::InvoiceItem> items;
                // The draw happens once, in the loop's start, and gives one to three lines. The
                // same product may be drawn for two lines of a bill, and both have to count.
                for (int i = random.bounded(1, 4); i > 0; --i) {
                    data::InvoiceItem item;
                    item.productId = anyProduct();
                    item.quantity = quantity();
                    items << item;
                }
                const qint64 invoiceId = await(m_business.insertInvoice(invoice, items));
                // A bill may thus be live, a draft, deleted, or both of the last two.
                if (random.bounded(5) == 0)
                    await(m_business.softDeleteInvoice(company, data::Id<data::Invoice>(invoiceId)));
                break;
            }
            case 4: {
                QList<data::SalesReturnItem> items;
                for (int i = random.bounded(1, 3); i > 0; --i)
                    items << data::SalesReturnItem{.productId = anyProduct(), .quantity = quantity()};
                await(m_returns.insertSalesReturn(
                    {.companyId = company, .clientId = own ? m_client : m_otherClient, .returnDate = at(day(5))},
                    items));
                break;
            }
            default: {
                QList<data::PurchaseReturnItem> items;
                for (int i = random.bounded(1, 3); i > 0; --i)
                    items << data::PurchaseReturnItem{.productId = anyProduct(), .quantity = quantity()};
                await(m_returns.insertPurchaseReturn(
                    {.companyId = company, .vendorId = own ? m_vendor : m_otherVendor, .returnDate = at(day(6))},
                    items));
            }
            }
        }

        int moved = 0;
        for (qint64 company : {m_company, m_other}) {
            const QHash<qint64, qint64> all = await(m_business.getAllProductStock(company));
            for (qint64 product : products) {
                const qint64 one = await(m_business.getProductStock(company, data::Id<data::Product>(product)));
                // A product missing from the map reads as zero, so leaving out products without
                // stock is allowed, but leaving out one with stock is not.
                QCOMPARE(all.value(product), one);
                moved += one != 0;
            }
        }
        // Guards against comparing zeros with zeros. If stock stood only with a product's own
        // company, at most 8 of the 16 pairs could be non-zero, so more than 8 also proves that
        // products were used across companies.
        QVERIFY(moved > 8);
    }

private:
    // The shop that most tests load: live and deleted rows of the company, and rows of the other company.
    void addShop()
    {
        // Each pair is stored in reverse of its sorted order, so a list that skipped its sorting
        // would show.
        for (const char* name : {"Laptop", "Desktop"})
            await(m_business.insertEquipment({.companyId = m_company, .name = name}));
        for (const char* name : {"No power", "Dead"})
            await(m_business.insertProblem({.companyId = m_company, .name = name}));
        for (const char* name : {"Screens", "Batteries"})
            await(m_business.insertCategory({.companyId = m_company, .name = name}));
        for (const char* name : {"Rack B", "Rack A"})
            await(m_business.insertLocation({.companyId = m_company, .name = name}));
        // A deleted row and, below it, one of the other company: neither may appear in the
        // equipments.
        await(m_business.markEquipmentDeleted(m_company, data::Id<data::Equipment>(await(m_business.insertEquipment(
                                                             {.companyId = m_company, .name = "Tablet"})))));
        await(m_business.insertEquipment({.companyId = m_other, .name = "Phone"}));

        const qint64 screen = await(m_business.insertProduct({.companyId = m_company, .name = "Screen"}));
        const qint64 battery = await(m_business.insertProduct({.companyId = m_company, .name = "Battery"}));
        await(m_business.insertProduct({.companyId = m_company, .name = "Adapter"}));
        await(m_business.insertProduct({.companyId = m_other, .name = "Cable"}));

        // Screen ends at 6: 10 bought here, less 3 sold on INV-1, plus 1 returned with SR-1, less
        // 2 sent back with PR-1. The deleted purchase of 4 does not count, nor do the 2 on the
        // draft and the 2 on the deleted INV-3. Battery keeps its 6 and Adapter has none. Many
        // expected values in the tests start from these three.
        addPurchase(m_company, screen, 10, day(10), "PB-1");
        addPurchase(m_company, battery, 6, day(15), "PB-2");
        await(m_business.markPurchaseDeleted(
            m_company, data::Id<data::Purchase>(addPurchase(m_company, screen, 4, day(16), "PB-DEL"))));

        const auto quote = [&](const QString& number, const QString& date) {
            data::Quotation quotation;
            quotation.companyId = m_company;
            quotation.clientId = m_client;
            quotation.quotationNumber = number;
            quotation.date = at(date);
            return await(m_business.insertQuotation(quotation, {}));
        };
        quote("QTN-1", day(1));
        quote("QTN-2", day(5));
        // The deleted quotation is the newest, as are the deleted bill and the deleted purchase
        // among theirs, so each would stand first in its list if the deletion were ignored.
        await(m_business.softDeleteQuotation(m_company, data::Id<data::Quotation>(quote("QTN-3", day(6)))));

        data::InvoiceItem sold;
        sold.productId = screen;
        sold.quantity = 3;
        await(m_business.insertInvoice(bill(m_company, "INV-1", day(1)), {sold}));
        await(m_business.insertInvoice(bill(m_company, "INV-2", day(2)), {}));
        data::Invoice draft = bill(m_company, "DRAFT-1", day(3));
        draft.isDraft = true;
        // The same line is used again with quantity 2 for the draft and for the bill that is
        // deleted at once. Had either counted, Screen would be at 4.
        sold.quantity = 2;
        await(m_business.insertInvoice(draft, {sold}));
        await(m_business.softDeleteInvoice(m_company, data::Id<data::Invoice>(await(m_business.insertInvoice(
                                                          bill(m_company, "INV-3", day(4)), {sold})))));

        await(m_returns.insertSalesReturn(
            {.companyId = m_company, .clientId = m_client, .returnDate = at(day(20)), .remarks = "SR-1"},
            {{.productId = screen, .quantity = 1}}));
        // This return has no lines, so it adds a row to the list without moving any stock.
        await(m_returns.insertSalesReturn(
            {.companyId = m_company, .clientId = m_client, .returnDate = at(day(22)), .remarks = "SR-2"}, {}));
        await(m_returns.insertPurchaseReturn(
            {.companyId = m_company, .vendorId = m_vendor, .returnDate = at(day(21)), .remarks = "PR-1"},
            {{.productId = screen, .quantity = 2}}));
    }

    // Gives the other company one row of most kinds, all of day 3, with names ending in B so that
    // a leaked row is easy to recognise. Its single purchase is what the reload line of the switch
    // test counts.
    void addOtherShop()
    {
        await(m_business.insertProblem({.companyId = m_other, .name = "Cracked"}));
        const qint64 cable = await(m_business.insertProduct({.companyId = m_other, .name = "Charger"}));
        addPurchase(m_other, cable, 5, day(3), "PB-B");
        await(m_business.insertInvoice(bill(m_other, "INV-B", day(3)), {}));
        data::Quotation quotation;
        quotation.companyId = m_other;
        quotation.clientId = m_otherClient;
        quotation.quotationNumber = "QTN-B";
        quotation.date = at(day(3));
        await(m_business.insertQuotation(quotation, {}));
        await(m_returns.insertSalesReturn(
            {.companyId = m_other, .clientId = m_otherClient, .returnDate = at(day(3)), .remarks = "SR-B"}, {}));
        await(m_returns.insertPurchaseReturn(
            {.companyId = m_other, .vendorId = m_otherVendor, .returnDate = at(day(3)), .remarks = "PR-B"}, {}));
    }

    // Record `n` of a paged list; a matching one carries "MATCH" where the list's search looks.
    void addPaged(const QString& list, int n, bool matching)
    {
        // Gives MATCH-4 or ROW-5, for example. Neither word contains the other, so a search for
        // one never finds the other's records. The number is also used as the day, so n must be at
        // most 31.
        const QString key = QStringLiteral("%1-%2").arg(matching ? "MATCH" : "ROW").arg(n);
        if (list == "invoices") {
            await(m_business.insertInvoice(bill(m_company, key, day(n)), {}));
        } else if (list == "quotations") {
            data::Quotation quotation;
            quotation.companyId = m_company;
            quotation.clientId = m_client;
            quotation.quotationNumber = key;
            quotation.date = at(day(n));
            await(m_business.insertQuotation(quotation, {}));
        } else if (list == "sales returns") {
            await(m_returns.insertSalesReturn(
                {.companyId = m_company, .clientId = m_client, .returnDate = at(day(n)), .remarks = key}, {}));
        } else {
            // Any name not handled above lands here, so a further list needs its own branch before
            // this one.
            await(m_returns.insertPurchaseReturn(
                {.companyId = m_company, .vendorId = m_vendor, .returnDate = at(day(n)), .remarks = key}, {}));
        }
        // The other company's rows never show.
        await(m_business.insertInvoice(bill(m_other, key, day(n)), {}));
    }

    // Returns the id of the new row, which a caller needs to delete it again. The seller is the
    // same for each purchase, and rowsOfPurchaseBill is asked for that name.
    qint64 addPurchase(qint64 companyId, qint64 productId, qint64 quantity, const QString& date,
                       const QString& invoiceNo)
    {
        return await(m_business.insertPurchase({.companyId = companyId,
                                                .productId = productId,
                                                .quantity = quantity,
                                                .unitPrice = 100.0,
                                                .gstPercentage = 18.0,
                                                .date = at(date),
                                                .sellerName = "Lakshmi Traders",
                                                .invoiceNo = invoiceNo}));
    }

    // The rows of the purchase bill with this number and seller, as the purchases list groups them.
    static QList<data::Id<data::Purchase>> rowsOfPurchaseBill(const BusinessDataState& state, const QString& invoiceNo,
                                                              const QString& sellerName)
    {
        // Collects the ids from the loaded list into a list of its own, so the delete that follows
        // does not depend on purchases it is about to refresh. Number and seller must both match,
        // and no match gives an empty list.
        QList<data::Id<data::Purchase>> rows;
        for (const data::Purchase& purchase : state.allPurchases())
            if (purchase.invoiceNo == invoiceNo && purchase.sellerName == sellerName)
                rows << data::Id<data::Purchase>(*purchase.id);
        return rows;
    }

    // Makes a bill without an id, which a save treats as new. The tests set the id or the draft
    // flag afterwards where they need it.
    data::Invoice bill(qint64 companyId, const QString& number, const QString& date)
    {
        data::Invoice invoice;
        invoice.companyId = companyId;
        // The client must belong to the bill's company; any company other than the first gets the
        // second one's client.
        invoice.clientId = companyId == m_company ? m_client : m_otherClient;
        invoice.invoiceNumber = number;
        invoice.totalAmount = 2500.0;
        invoice.date = at(date);
        return invoice;
    }

    // Holds the company and waits for the reload that this starts.
    static void load(BusinessDataState& state, qint64 companyId)
    {
        // The loading flag must be set before this call returns, or the loop would end before the
        // reload had begun. For a company already held nothing starts, and the loop is skipped.
        state.setCurrentCompany(companyId);
        // Waits for events instead of spinning. The reload makes progress through the event loop,
        // so a plain wait here would never end.
        while (state.isLoading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    // The loaded product of that name; a product without id when there is none.
    static data::Product productNamed(const BusinessDataState& state, const QString& name)
    {
        // Returns a copy, so a test can change it and pass it to an update without touching the
        // holder's list.
        for (const data::Product& product : state.allProducts()) {
            if (product.name == name)
                return product;
        }
        return {};
    }

    static qint64 productId(const BusinessDataState& state, const QString& name)
    {
        // Gives -1 for a name that is not loaded, so a mistyped name does not quietly pick another
        // product.
        return productNamed(state, name).id.value_or(-1);
    }

    static qint64 stockOf(const BusinessDataState& state, const QString& name)
    {
        // A name that is not loaded gives the stock of a default product, so a check for zero
        // alone does not prove that the product exists.
        return productNamed(state, name).stock;
    }

    // The repositories write to the same database as the holders under test but are not part of
    // them, so they serve to prepare data and to read it back independently.
    data::BusinessRepository m_business;
    data::ReturnsRepository m_returns;
    // The ids are set anew by init for each test, since each test gets new companies.
    qint64 m_client = 0;
    qint64 m_otherClient = 0;
    qint64 m_vendor = 0;
    qint64 m_otherVendor = 0;
    // Must stay declared before the capture, which writes into it: members are destroyed in
    // reverse order, so the capture goes first.
    QStringList m_lines;
    // Optional, so that cleanup can end the capture before the base class takes the rest of the
    // setup down.
    std::optional<test::ConsoleCapture> m_console;
};

// The class with Q_OBJECT is defined in a source file, so the code that moc generates for it has
// to be included here, after the definition.
LARKMEND_TEST_GUILESS_MAIN(BusinessDataStateTest)
#include "tst_business_data_state.moc"
