/*
 * Tests the state holders that keep lists for the screens: paging, searching, reloading after
 * writes, failures, overtaken loads and company switches. The first group drives clients, vendors,
 * payments and jobs through one Holder of callbacks, so the same steps and expectations run
 * against all four. Later tests use the holders directly and compare one that followed a write
 * with one freshly loaded. Failures are produced by setting the restoring flag on the shared
 * AppDatabase, which cleanup() clears again. Console output is captured throughout, because some
 * holders report failures there and others do not.
 */
#include "await.h"
#include "console_capture.h"
#include "record_keys.h"
#include "test_registry.h"
#include "two_company_fixture.h"

#include "data/app_database.h"
#include "data/business_data_state.h"
#include "data/business_repository.h"
#include "data/client_repository.h"
#include "data/clients_state.h"
#include "data/expense_repository.h"
#include "data/expenses_state.h"
#include "data/held_paged_list.h"
#include "data/inward_entries_state.h"
#include "data/inward_entry_repository.h"
#include "data/payment_repository.h"
#include "data/payments_state.h"
#include "data/returns_repository.h"
#include "data/returns_state.h"
#include "data/vendor_repository.h"
#include "data/vendors_state.h"
#include "platform/app_error.h"
#include "platform/console.h"

#include <QtTest>

#include <functional>
#include <memory>
#include <optional>
#include <tuple>

using namespace larkmend;
using larkmend::test::await;

namespace {

// The failure text while the restoring flag is set, as it appears in the logged lines and in the
// job page's last failure. A failed job save reports the same text without the leading "Exception:
// ".
const QString kRestoringError = QStringLiteral("Exception: Database is currently being restored. Please wait.");

// Rows are keyed "K01", "K02", ... in the order they were stored, each newer than the one before.
QString key(int number)
{
    // Padding to two digits keeps searches predictable: 5 becomes K05 and 25 becomes K25, so the
    // search K2 finds K20 to K25 but not K02.
    return QStringLiteral("K%1").arg(number, 2, 10, QLatin1Char('0'));
}

QDateTime createdAt(int number)
{
    // Each number is one minute later than the one before: row 1 is created at 10:01 and row 25 at
    // 10:25. Lists that show the newest first therefore run from the highest key down.
    return QDateTime(QDate(2025, 3, 1), QTime(10, 0)).addSecs(number * 60);
}

data::Client client(qint64 companyId, const QString& name, int number)
{
    data::Client client;
    client.companyId = companyId;
    client.name = name;
    client.type = QStringLiteral("Walk-in");
    client.createdAt = {createdAt(number)};
    return client;
}

data::Vendor vendor(qint64 companyId, int number)
{
    data::Vendor vendor;
    vendor.companyId = companyId;
    vendor.name = key(number);
    vendor.createdAt = {createdAt(number)};
    return vendor;
}

// The payment mode carries the row's key, because the payments holder below reads its keys from
// that field. Unlike the other records, the creation time is given as ISO text with milliseconds.
data::Payment payment(qint64 companyId, qint64 clientId, int number)
{
    data::Payment payment;
    payment.companyId = companyId;
    payment.clientId = clientId;
    payment.amount = 100.0 * number;
    payment.paymentMode = key(number);
    payment.date = QStringLiteral("2025-03-01");
    payment.type = QStringLiteral("Advance");
    payment.createdAt = createdAt(number).toString(Qt::ISODateWithMs);
    return payment;
}

data::InwardEntry job(qint64 companyId, qint64 clientId, int number, const QString& status = "Received")
{
    data::InwardEntry job;
    job.companyId = companyId;
    job.clientId = clientId;
    job.jobId = key(number);
    job.status = status;
    job.createdAt = {createdAt(number)};
    return job;
}

// The default number 0 is for clients that merely own payments or jobs; it dates them before row
// 1. The returned id is what those records refer to.
qint64 storeNumberedClient(qint64 companyId, const QString& name, int number = 0)
{
    return await(data::ClientRepository().insertClient(client(companyId, name, number)));
}

qint64 storeJob(const data::InwardEntry& entry)
{
    return await(data::InwardEntryRepository().insertInwardEntry(entry));
}

// Job K<n> stored through the job editor's write, once the company is numbered so that its next job is K<n>.
QCoro::Task<bool> savedJob(QCoro::Task<int> numbering, QCoro::Task<std::optional<data::InwardEntry>> saving)
{
    // Both tasks are already running when they arrive here, since a QCoro task starts as soon as
    // it is created. Awaiting them in this order finishes the numbering first and lets a failure
    // of either reach the caller.
    co_await numbering;
    const std::optional<data::InwardEntry> saved = co_await saving;
    co_return saved.has_value();
}

// Vendor writes answer nothing; a failure reaches the caller.
QCoro::Task<bool> addVendor(data::VendorsState* state, data::Vendor vendor)
{
    auto adding = state->addVendor(std::move(vendor));
    // An exception from the write passes through this await, so the true below is reached after a
    // write that worked and for no other reason.
    co_await adding;
    co_return true;
}

// Fits a write that answers true or false into the remove callback, which answers nothing. A
// refused delete is therefore not visible here; the tests see it from the page that follows.
QCoro::Task<void> withoutAnswer(QCoro::Task<bool> task)
{
    co_await task;
}

QStringList jobIds(const QList<data::InwardEntry>& jobs)
{
    return test::keysOf(jobs, &data::InwardEntry::jobId);
}

QStringList clientNames(const QList<data::Client>& clients)
{
    return test::keysOf(clients, &data::Client::name);
}

// One of the four holders behind the same few calls, so each is shown to keep the same paging contract. Every
// notification is recorded with the loading flag it carried.
struct Holder {
    // The callbacks below hold a plain pointer to this object. Once it is reset they must not be
    // called again; the table name and the recorded changes stay usable.
    std::unique_ptr<QObject> object;
    QString table;
    std::function<void(int)> seed;             // stores rows K01 .. K<n>
    std::function<QCoro::Task<void>()> reload; // the page the list stands on
    std::function<QCoro::Task<void>(int)> goTo;
    std::function<QCoro::Task<void>(QString)> search;
    std::function<QCoro::Task<bool>(int)> write;     // stores row K<n> through the holder
    // Left empty for jobs, and calling an empty std::function throws, so a test that removes rows
    // has to leave the jobs holder out.
    std::function<QCoro::Task<void>(qint64)> remove; // deletes a row by id through the holder, where it can
    std::function<int()> currentPage;
    std::function<int()> totalCount;
    std::function<QStringList()> pageKeys;
    std::function<bool()> isLoading;
    std::function<std::optional<QString>()> lastError;
    // Shared with the signal handler that fills it. The Holder is returned by value from
    // makeHolder, and sharing the list means the handler does not depend on where the Holder ends
    // up.
    std::shared_ptr<QList<bool>> changes = std::make_shared<QList<bool>>();

    // The pager's arrows: the page beside the one the list stands on.
    QCoro::Task<void> next() const { return goTo(currentPage() + 1); }
    // No bounds are checked here: on page 0 this asks for page -1, and the holder itself has to
    // refuse it.
    QCoro::Task<void> previous() const { return goTo(currentPage() - 1); }
};

// Fills in the callbacks that read the list and starts the recording of notifications. The key
// function turns a row into the text the tests compare, so the four record types can share their
// expectations.
template<typename State, typename Record, typename Key>
void bindList(Holder& holder, State* state, data::PagedListState<Record>* paged, Key keyOf)
{
    holder.currentPage = [paged] { return paged->list().currentPage; };
    holder.totalCount = [paged] { return paged->list().totalCount; };
    holder.pageKeys = [paged, keyOf] { return test::keysOf(paged->list().pageRows, keyOf); };
    holder.isLoading = [state] { return state->isLoading(); };
    // Stands for holders without a kept error. The jobs branch replaces it after calling bindList,
    // so the order of those two steps matters.
    holder.lastError = [] { return std::optional<QString>(); };
    QObject::connect(state, &State::changed, state,
                     [state, changes = holder.changes] { changes->append(state->isLoading()); });
}

// Builds the holder for a name and ties its callbacks to one company. A name that is not one of
// the first three is taken as jobs. Seeding goes through the repositories and waits for each row,
// so ids rise with the key numbers, which dropping the newest rows and finding the oldest row both
// depend on.
Holder makeHolder(const QString& name, qint64 company)
{
    Holder holder;
    if (name == QLatin1String("clients")) {
        auto* state = new data::ClientsState;
        holder.object.reset(state);
        holder.table = QStringLiteral("clients");
        holder.seed = [company](int count) {
            for (int number = 1; number <= count; ++number)
                storeNumberedClient(company, key(number), number);
        };
        holder.reload = [state, company] { return state->pagedClients().fetch(company); };
        holder.goTo = [state, company](int page) { return state->pagedClients().goToPage(company, page); };
        holder.search = [state, company](QString text) { return state->pagedClients().search(company, text); };
        holder.write = [state, company](int number) { return state->addClient(client(company, key(number), number)); };
        holder.remove = [state, company](qint64 id) {
            return withoutAnswer(state->softDeleteClient(company, data::Id<data::Client>(id)));
        };
        bindList(holder, state, &state->pagedClients(), [](const data::Client& client) { return client.name; });
    } else if (name == QLatin1String("vendors")) {
        auto* state = new data::VendorsState;
        holder.object.reset(state);
        holder.table = QStringLiteral("vendors");
        holder.seed = [company](int count) {
            for (int number = 1; number <= count; ++number)
                await(data::VendorRepository().insertVendor(vendor(company, number)));
        };
        holder.reload = [state, company] { return state->fetchVendorsPage(company); };
        holder.goTo = [state, company](int page) { return state->pagedVendors().goToPage(company, page); };
        holder.search = [state, company](QString text) { return state->pagedVendors().search(company, text); };
        // Goes through the addVendor helper because the vendor holder's own write has no answer to
        // test.
        holder.write = [state, company](int number) { return addVendor(state, vendor(company, number)); };
        holder.remove = [state, company](qint64 id) {
            return state->softDeleteVendor(company, data::Id<data::Vendor>(id));
        };
        bindList(holder, state, &state->pagedVendors(), [](const data::Vendor& vendor) { return vendor.name; });
    } else if (name == QLatin1String("payments")) {
        auto* state = new data::PaymentsState;
        holder.object.reset(state);
        holder.table = QStringLiteral("payments");
        // A payment needs a client, so the payer is stored once here and captured by id; seeding
        // and writing then use the same one.
        const qint64 payer = storeNumberedClient(company, QStringLiteral("Asha Traders"));
        holder.seed = [company, payer](int count) {
            for (int number = 1; number <= count; ++number)
                await(data::PaymentRepository().insertPaymentWithAdjustments(payment(company, payer, number), {}));
        };
        // Passing false keeps the page. With the default the fetch would go back to page 0, and
        // the steps that reload a later page would no longer test what they say.
        holder.reload = [state, company] { return state->fetchPaymentsPage(company, false); };
        holder.goTo = [state, company](int page) { return state->pagedPayments().goToPage(company, page); };
        holder.search = [state, company](QString text) { return state->pagedPayments().search(company, text); };
        holder.write = [state, company, payer](int number) {
            return state->createPayment(payment(company, payer, number), {});
        };
        holder.remove = [state, company](qint64 id) {
            return withoutAnswer(state->deletePayment(company, data::Id<data::Payment>(id)));
        };
        bindList(holder, state, &state->pagedPayments(),
                 [](const data::Payment& payment) { return payment.paymentMode; });
    } else {
        auto* state = new data::InwardEntriesState;
        holder.object.reset(state);
        holder.table = QStringLiteral("inward_entries");
        const qint64 owner = storeNumberedClient(company, QStringLiteral("Asha Traders"));
        holder.seed = [company, owner](int count) {
            for (int number = 1; number <= count; ++number)
                storeJob(job(company, owner, number));
        };
        holder.reload = [state, company] { return state->fetchInwardEntriesPage(company, false); };
        holder.goTo = [state, company](int page) { return state->pagedEntries().goToPage(company, page); };
        holder.search = [state, company](QString text) { return state->pagedEntries().search(company, text); };
        // Fetched ahead so that the write callback can start both of its tasks without waiting for
        // a handle in between.
        const sqlite::Database database = await(data::AppDatabase::instance().getDatabase());
        // A new job takes its number from the company's counter and not from the record, so the
        // counter is set to one less than wanted. For 4 the style is K0 and the start 3, giving
        // K04; for 26 the style is K and the start 25, giving K26.
        holder.write = [state, company, owner, database](int number) {
            // Started first, so the worker runs it ahead of the save.
            auto numbering = database.rawUpdate(
                QStringLiteral("UPDATE companies SET job_id_style = ?, job_id_start = ? WHERE id = ?"),
                {number < 10 ? QStringLiteral("K0") : QStringLiteral("K"), number - 1, company});
            return savedJob(std::move(numbering), state->saveJob(job(company, owner, number), {}));
        };
        bindList(holder, state, &state->pagedEntries(), [](const data::InwardEntry& entry) { return entry.jobId; });
        // Takes the place of the empty answer set by bindList, because the job page keeps the text
        // of its last failed load.
        holder.lastError = [state] { return state->pagedEntries().lastFailure(); };
    }
    return holder;
}

// What a company's shop holds besides its parties (products with stock, purchases, a bill, returns, masters,
// an expense), with the ids the writes of the tests reach.
struct Shop {
    qint64 company = 0;
    qint64 client = 0;
    qint64 screen = 0;
    qint64 purchase = 0;
    qint64 bill = 0;
    qint64 purchaseReturn = 0;
    qint64 equipment = 0;
    qint64 location = 0;
    qint64 expenseCategory = 0;
};

data::DateTime on(int day)
{
    return {QDateTime(QDate(2025, 3, day), QTime(10, 0))};
}

data::Purchase purchase(qint64 companyId, qint64 productId, qint64 quantity, int day, const QString& invoiceNo)
{
    return {.companyId = companyId,
            .productId = productId,
            .quantity = quantity,
            .date = on(day),
            .sellerName = QStringLiteral("Lakshmi Traders"),
            .invoiceNo = invoiceNo};
}

// Expenses are stored as a map of column names and values. Date and creation time are the same for
// all of them, so the tests tell expenses apart by their remarks and amount.
qint64 storeExpense(qint64 companyId, qint64 categoryId, double amount, const QString& remarks)
{
    return await(data::ExpenseRepository().insertExpense({{"company_id", companyId},
                                                          {"category_id", categoryId},
                                                          {"amount", amount},
                                                          {"date", "2025-03-08"},
                                                          {"remarks", remarks},
                                                          {"created_at", "2025-03-08T09:00:00.000"}}));
}

// The product comes first because the purchases, the bill line and both returns refer to its id,
// and the expense category comes before its expense for the same reason. The ids kept in Shop are
// those that writeToShop changes or deletes later. Called once per company, it gives both the same
// names and numbers, so a holder that mixed up companies would show doubled entries.
Shop storeShop(qint64 companyId, qint64 clientId)
{
    const data::BusinessRepository business;
    const data::ReturnsRepository returns;
    Shop shop{.company = companyId, .client = clientId};
    shop.screen = await(business.insertProduct({.companyId = companyId, .name = "Screen"}));
    await(business.insertProduct({.companyId = companyId, .name = "Battery"}));
    shop.purchase = await(business.insertPurchase(purchase(companyId, shop.screen, 10, 2, "PB-1")));
    await(business.insertPurchase(purchase(companyId, shop.screen, 5, 3, "PB-2")));
    data::Invoice invoice;
    invoice.companyId = companyId;
    invoice.clientId = clientId;
    invoice.invoiceNumber = QStringLiteral("INV-1");
    invoice.totalAmount = 900.0;
    invoice.date = on(4);
    data::InvoiceItem sold;
    sold.productId = shop.screen;
    sold.quantity = 3;
    shop.bill = await(business.insertInvoice(invoice, {sold}));
    await(returns.insertSalesReturn(
        {.companyId = companyId, .clientId = clientId, .returnDate = on(5), .remarks = "SR-1"},
        {{.productId = shop.screen, .quantity = 1}}));
    const qint64 vendorId = await(data::VendorRepository().insertVendor(vendor(companyId, 30)));
    shop.purchaseReturn = await(returns.insertPurchaseReturn(
        {.companyId = companyId, .vendorId = vendorId, .returnDate = on(6), .remarks = "PR-1"},
        {{.productId = shop.screen, .quantity = 2}}));
    shop.equipment = await(business.insertEquipment({.companyId = companyId, .name = "Laptop"}));
    shop.location = await(business.insertLocation({.companyId = companyId, .name = "Rack A"}));
    // A second location, like the second product and purchase above, keeps the list from running
    // empty when a test deletes or renames the first.
    await(business.insertLocation({.companyId = companyId, .name = "Rack B"}));
    shop.expenseCategory = await(data::ExpenseRepository().insertExpenseCategory(companyId, "Rent"));
    storeExpense(companyId, shop.expenseCategory, 300.0, "shop rent");
    return shop;
}

// One write to the shop, made straight through the data layer.
void writeToShop(const QString& write, const Shop& shop)
{
    // The write is chosen by its text. A QCOMPARE that fails in here records the failure and
    // leaves this helper, but the calling test carries on, so later comparisons may fail as a
    // consequence.
    const data::BusinessRepository business;
    const data::ReturnsRepository returns;
    const qint64 company = shop.company;
    if (write == "add product") {
        await(business.insertProductWithOpeningStock({.companyId = company, .name = "Cable"}, 4));
    } else if (write == "rename product") {
        QCOMPARE(await(business.updateProductRecord({.id = shop.screen, .companyId = company, .name = "Panel"})), 1);
    } else if (write == "add purchase") {
        await(business.insertPurchase(purchase(company, shop.screen, 7, 7, "PB-3")));
    } else if (write == "delete purchase") {
        QCOMPARE(await(business.markPurchaseDeleted(company, data::Id<data::Purchase>(shop.purchase))), 1);
    } else if (write == "sell") {
        data::BillSave save;
        save.invoice.companyId = company;
        save.invoice.clientId = shop.client;
        save.invoice.invoiceNumber = QStringLiteral("INV-2");
        save.invoice.date = on(9);
        data::InvoiceItem item;
        item.productId = shop.screen;
        item.quantity = 2;
        // One line sells the stored product; the other comes with a Product that has no id yet,
        // the new part that this sale brings into the product list.
        save.lines << data::BillLine{item, std::nullopt}
                   << data::BillLine{item, data::Product{.companyId = company, .name = "Hinge"}};
        await(business.saveBill(save));
    } else if (write == "delete bill") {
        await(business.softDeleteInvoice(company, data::Id<data::Invoice>(shop.bill)));
    } else if (write == "add sales return") {
        await(returns.insertSalesReturn(
            {.companyId = company, .clientId = shop.client, .returnDate = on(10), .remarks = "SR-2"},
            {{.productId = shop.screen, .quantity = 4}}));
    } else if (write == "remove purchase return") {
        await(returns.removePurchaseReturn(company, data::Id<data::PurchaseReturn>(shop.purchaseReturn)));
    } else if (write == "rename equipment") {
        QCOMPARE(await(business.updateEquipmentRecord({.id = shop.equipment, .companyId = company, .name = "Camera"})),
                 1);
    } else if (write == "delete location") {
        QCOMPARE(await(business.markLocationDeleted(company, data::Id<data::Location>(shop.location))), 1);
    } else if (write == "add expense") {
        storeExpense(company, shop.expenseCategory, 45.0, "tea");
    } else {
        // The rename of the expense category is the fallback for a text matched by no branch
        // above, so a misspelt write would end up here without a word.
        QCOMPARE(await(data::ExpenseRepository().renameExpenseCategory(
                     company, data::Id<data::ExpenseCategory>(shop.expenseCategory), "Shop rent")),
                 1);
    }
}

// Runs two loads so that the older one answers last: with the database closed, the older load opens it, and the
// newer one starts the moment the open has finished, ahead of the older load's first query.
void overtake(const std::function<QCoro::Task<void>()>& older, const std::function<QCoro::Task<void>()>& newer)
{
    // Closing the database forces the older load to open it again. That opening is the gap in
    // which the newer load can slip in front.
    await(data::AppDatabase::instance().closeAndEncryptDatabase());
    std::optional<QCoro::Task<void>> overtaking;
    QObject context;
    QObject::connect(&data::AppDatabase::instance(), &data::AppDatabase::settled, &context, [&] {
        // The signal may come again while the loads run; the check makes sure that the newer load
        // is started once. The connection ends with the local context object when the helper
        // returns.
        if (!overtaking)
            overtaking = newer();
    });
    await(older());
    // Without this check a signal that never came would leave nothing to overtake, and the callers
    // would be testing a single load.
    QVERIFY(overtaking);
    await(std::move(*overtaking));
}

// Each name becomes its own set of data rows, so a failure names the holder it belongs to. The
// last name, jobs, is the one makeHolder reaches through its final branch.
void addHolderRows(const std::function<void(const QString& holder)>& addRows)
{
    for (const QString holder : {"clients", "vendors", "payments", "jobs"})
        addRows(holder);
}

} // namespace

class PagedStateHoldersTest : public test::TwoCompanyTest {
    Q_OBJECT

private slots:
    void init()
    {
        TwoCompanyTest::init();
        // Capturing starts after the base set-up, so the lines a test compares do not include
        // anything printed while the database was prepared.
        m_console.emplace(m_lines);
    }

    void cleanup()
    {
        // The flag sits on an object shared by the whole process. A test that stops halfway would
        // otherwise leave the database refusing work in the tests after it.
        data::AppDatabase::instance().setRestoring(false);
        // The capture writes into m_lines, so it ends before the list is cleared; the database of
        // the base class goes last.
        m_console.reset();
        m_lines.clear();
        TwoCompanyTest::cleanup();
    }

    // Steps: "reload", "next", "previous", "goto:<page>", "search:<text>", "drop:<n>" (n newest rows removed
    // elsewhere). Each load notifies twice, at its start and at its end.
    void pagingFollowsThePageCount_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("total");
        QTest::addColumn<QStringList>("keys");
        // Counts the steps that really load. With 25 rows there are three pages, 0 to 2, so
        // "goto:3" and "goto:-1" load nothing, and "reload", "goto:3", "goto:-1", "goto:1" makes 2
        // loads. Steps that drop rows are not counted either.
        QTest::addColumn<int>("loads");
        addHolderRows([](const QString& holder) {
            // Hands back a pointer because newRow returns a reference to a row that cannot be
            // copied; the callers dereference it and stream their values into it.
            const auto row = [&holder](const char* name) {
                return &QTest::newRow(qPrintable(holder + QStringLiteral(": ") + QLatin1String(name)));
            };
            *row("no rows, no pages") << holder << 0 << QStringList{"reload", "next", "goto:0", "previous"} << 0 << 0
                                      << QStringList{} << 1;
            *row("next up to the last page") << holder << 25 << QStringList{"reload", "next", "next", "next"} << 2 << 25
                                             << QStringList{"K05", "K04", "K03", "K02", "K01"} << 3;
            *row("previous on the first page")
                << holder << 25 << QStringList{"reload", "previous"} << 0 << 25
                << QStringList{"K25", "K24", "K23", "K22", "K21", "K20", "K19", "K18", "K17", "K16"} << 1;
            *row("go to a page out of range")
                << holder << 25 << QStringList{"reload", "goto:3", "goto:-1", "goto:1"} << 1 << 25
                << QStringList{"K15", "K14", "K13", "K12", "K11", "K10", "K09", "K08", "K07", "K06"} << 2;
            *row("go to the current page reloads it")
                << holder << 25 << QStringList{"reload", "goto:0"} << 0 << 25
                << QStringList{"K25", "K24", "K23", "K22", "K21", "K20", "K19", "K18", "K17", "K16"} << 2;
            *row("exactly one page") << holder << 10 << QStringList{"reload", "next", "goto:1"} << 0 << 10
                                     << QStringList{"K10", "K09", "K08", "K07", "K06",
                                                    "K05", "K04", "K03", "K02", "K01"}
                                     << 1;
            *row("a page past the end stays empty")
                << holder << 25 << QStringList{"reload", "goto:2", "drop:10", "reload"} << 2 << 15 << QStringList{}
                << 3;
            *row("previous from past the end")
                << holder << 25 << QStringList{"reload", "goto:2", "drop:10", "reload", "previous"} << 1 << 15
                << QStringList{"K05", "K04", "K03", "K02", "K01"} << 4;
            *row("a search starts at the first page")
                << holder << 25 << QStringList{"reload", "goto:2", "search:K2"} << 0 << 6
                << QStringList{"K25", "K24", "K23", "K22", "K21", "K20"} << 3;
            *row("an empty search lists everything")
                << holder << 25 << QStringList{"search:K2", "search:"} << 0 << 25
                << QStringList{"K25", "K24", "K23", "K22", "K21", "K20", "K19", "K18", "K17", "K16"} << 2;
        });
    }

    void pagingFollowsThePageCount()
    {
        QFETCH(QString, holder);
        QFETCH(int, rows);
        QFETCH(QStringList, steps);
        Holder state = makeHolder(holder, m_company);
        // Seeding bypasses the holder and happens before the first step, so it leaves no trace in
        // the recorded changes.
        state.seed(rows);
        for (const QString& step : std::as_const(steps)) {
            // The text after the first colon, or nothing when there is none. "search:" thus gives
            // an empty search, which lists all rows again. A step matched by no branch is taken as
            // a drop: it deletes that many of the highest ids with plain SQL, so the holder learns
            // of it at its next load.
            const QString argument = step.section(':', 1);
            if (step == QLatin1String("reload"))
                await(state.reload());
            else if (step == QLatin1String("next"))
                await(state.next());
            else if (step == QLatin1String("previous"))
                await(state.previous());
            else if (step.startsWith(QLatin1String("goto:")))
                await(state.goTo(argument.toInt()));
            else if (step.startsWith(QLatin1String("search:")))
                await(state.search(argument));
            else
                await(m_fixture->database().rawDelete(
                    QStringLiteral("DELETE FROM %1 WHERE id IN (SELECT id FROM %1 ORDER BY id DESC LIMIT ?)")
                        .arg(state.table),
                    {argument.toInt()}));
        }
        QTEST(state.currentPage(), "page");
        QTEST(state.totalCount(), "total");
        QTEST(state.pageKeys(), "keys");
        QFETCH(int, loads);
        // One notification at the start and one at the end of each load. A refused move must
        // therefore stay silent, or this count is off.
        QCOMPARE(state.changes->size(), 2 * loads);
        QVERIFY(!state.isLoading());
        QVERIFY(m_lines.isEmpty());
    }

    // The write comes first and the reload after it, of the page the list stands on.
    void aWriteReloadsThePageTheListStandsOn_data()
    {
        QTest::addColumn<QString>("holder");
        addHolderRows([](const QString& holder) { QTest::newRow(qPrintable(holder)) << holder; });
    }

    void aWriteReloadsThePageTheListStandsOn()
    {
        QFETCH(QString, holder);
        Holder state = makeHolder(holder, m_company);
        state.seed(25);
        await(state.reload());
        // Page 2 of 25 rows holds K05 to K01.
        await(state.goTo(2));

        // The new row K26 goes to the front and pushes the rest down by one place, so the same
        // page now begins with K06. Seeing K06 shows that the page was read again after the write
        // and not merely kept.
        QVERIFY(await(state.write(26)));
        QCOMPARE(state.currentPage(), 2);
        QCOMPARE(state.totalCount(), 26);
        QCOMPARE(state.pageKeys(), (QStringList{"K06", "K05", "K04", "K03", "K02", "K01"}));
        QVERIFY(!state.isLoading());
        QCOMPARE(state.changes->last(), false);
    }

    // The payment and job pages reload from the first page unless told to keep the page.
    void aFetchStartsAtTheFirstPageUnlessKept()
    {
        Holder payments = makeHolder("payments", m_company);
        payments.seed(15);
        // The Holder keeps its object as a plain QObject. The cast is right because makeHolder
        // creates a PaymentsState for this name; the same pairing holds for the jobs below.
        auto* paymentsState = static_cast<data::PaymentsState*>(payments.object.get());
        await(paymentsState->fetchPaymentsPage(m_company));
        await(payments.next());
        // Fifteen rows make two pages. With false the list stays on page 1 and its five rows; the
        // call without the argument further down returns to page 0 and its ten.
        await(paymentsState->fetchPaymentsPage(m_company, false));
        QCOMPARE(payments.pageKeys(), (QStringList{"K05", "K04", "K03", "K02", "K01"}));
        await(paymentsState->fetchPaymentsPage(m_company));
        QCOMPARE(payments.currentPage(), 0);
        QCOMPARE(payments.pageKeys().size(), 10);

        // The jobs live in the other company, so the client stored as their owner is kept apart
        // from the payer above.
        Holder jobs = makeHolder("jobs", m_other);
        jobs.seed(15);
        auto* jobsState = static_cast<data::InwardEntriesState*>(jobs.object.get());
        await(jobsState->fetchInwardEntriesPage(m_other));
        await(jobs.next());
        await(jobsState->fetchInwardEntriesPage(m_other, false));
        QCOMPARE(jobs.pageKeys(), (QStringList{"K05", "K04", "K03", "K02", "K01"}));
        await(jobsState->fetchInwardEntriesPage(m_other));
        QCOMPARE(jobs.currentPage(), 0);
        QCOMPARE(jobs.pageKeys().size(), 10);
    }

    // All four holders log the failure under their own wording, but the job page alone also keeps
    // it for a screen to show; the others expect an empty text here.
    void aFailedLoadKeepsWhatWasShown_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("lastError");
        QTest::newRow("clients") << "clients" << QStringList{"Error fetching clients: " + kRestoringError} << QString();
        QTest::newRow("vendors") << "vendors" << QStringList{"Error fetching vendors: " + kRestoringError} << QString();
        QTest::newRow("payments") << "payments" << QStringList{"Error fetching payments: " + kRestoringError}
                                  << QString();
        QTest::newRow("jobs") << "jobs" << QStringList{"Error fetching inward entries: " + kRestoringError}
                              << kRestoringError;
    }

    void aFailedLoadKeepsWhatWasShown()
    {
        QFETCH(QString, holder);
        QFETCH(QString, lastError);
        Holder state = makeHolder(holder, m_company);
        state.seed(25);
        await(state.reload());
        await(state.goTo(1));
        const QStringList shown = state.pageKeys();
        // From here on the list records just the failing load, which must still notify at its
        // start and at its end.
        state.changes->clear();

        data::AppDatabase::instance().setRestoring(true);
        // The page number moves even though the load fails: the list stands on page 2 while the
        // rows shown are still those of page 1. The reload after the restore therefore reads page
        // 2 and finds K05 to K01.
        await(state.goTo(2));
        QCOMPARE(state.currentPage(), 2);
        QCOMPARE(state.totalCount(), 25);
        QCOMPARE(state.pageKeys(), shown);
        QCOMPARE(*state.changes, (QList<bool>{true, false}));
        QTEST(m_lines, "lines");
        QCOMPARE(state.lastError().value_or(QString()), lastError);

        // The next load that works clears the kept error.
        data::AppDatabase::instance().setRestoring(false);
        await(state.reload());
        QCOMPARE(state.pageKeys(), (QStringList{"K05", "K04", "K03", "K02", "K01"}));
        QVERIFY(!state.lastError());
    }

    void aDeleteMovesBackFromTheEmptiedLastPage_data()
    {
        QTest::addColumn<QString>("holder");
        addHolderRows([](const QString& holder) {
            // The jobs holder has no remove callback, so it takes no part in this test.
            if (holder != QLatin1String("jobs"))
                QTest::newRow(qPrintable(holder)) << holder;
        });
    }

    void aDeleteMovesBackFromTheEmptiedLastPage()
    {
        QFETCH(QString, holder);
        Holder state = makeHolder(holder, m_company);
        // Eleven rows leave a single one, K01, on page 1. Deleting it leaves ten rows and one
        // page, so the list has to step back to page 0, where K11 comes first.
        state.seed(11);
        await(state.reload());
        await(state.goTo(1));
        QCOMPARE(state.pageKeys(), QStringList{"K01"});

        // K01 was stored first and has the lowest id of its company. The id is read from the table
        // because the callbacks expose keys and not ids.
        const sqlite::Rows oldest = await(m_fixture->database().rawQuery(
            QStringLiteral("SELECT MIN(id) AS id FROM %1 WHERE company_id = ?").arg(state.table), {m_company}));
        await(state.remove(oldest.first().value("id").toLongLong()));
        QCOMPARE(state.currentPage(), 0);
        QCOMPARE(state.totalCount(), 10);
        QCOMPARE(state.pageKeys().first(), QStringLiteral("K11"));
        QVERIFY(!state.isLoading());
    }

    void anOvertakenLoadIsDropped_data()
    {
        QTest::addColumn<QString>("holder");
        addHolderRows([](const QString& holder) { QTest::newRow(qPrintable(holder)) << holder; });
    }

    void anOvertakenLoadIsDropped()
    {
        QFETCH(QString, holder);
        Holder state = makeHolder(holder, m_company);
        state.seed(25);
        // K1 would find the ten rows K10 to K19 and K2 finds the six rows K20 to K25, so the total
        // alone tells which answer was kept. The older search finishes last, yet its rows must not
        // replace those of the newer one. Both starts and the first end report loading; the second
        // end reports that it is over.
        overtake([&state] { return state.search(QStringLiteral("K1")); },
                 [&state] { return state.search(QStringLiteral("K2")); });
        QCOMPARE(state.currentPage(), 0);
        QCOMPARE(state.totalCount(), 6);
        QCOMPARE(state.pageKeys(), (QStringList{"K25", "K24", "K23", "K22", "K21", "K20"}));
        // Loading until the last of the two has ended.
        QCOMPARE(*state.changes, (QList<bool>{true, true, true, false}));
    }

    // restartApp drops the holders while their work runs: the work finishes without them.
    void aDroppedHolderIsLeftAlone_data()
    {
        QTest::addColumn<QString>("holder");
        addHolderRows([](const QString& holder) { QTest::newRow(qPrintable(holder)) << holder; });
    }

    void aDroppedHolderIsLeftAlone()
    {
        QFETCH(QString, holder);
        Holder state = makeHolder(holder, m_company);
        state.seed(3);
        QCoro::Task<void> loading = state.reload();
        QCoro::Task<bool> writing = state.write(4);
        // Destroys the holder while a load and a write are still under way. The test keeps both
        // tasks, so it can wait for them, but neither may touch the holder any more when it
        // resumes.
        state.object.reset();
        await(std::move(loading));
        QVERIFY(await(std::move(writing)));
        // With the holder gone, the table itself is asked: three seeded rows and the one written
        // make 4, so the write was not cut short.
        const sqlite::Rows count =
            await(m_fixture->database().rawQuery(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(state.table)));
        QCOMPARE(count.first().value("n").toInt(), 4);
    }

    void clientWritesReloadThePageAndAllClients()
    {
        data::ClientsState state;
        storeNumberedClient(m_company, "Asha Traders", 1);
        // A client of the other company that must not turn up in either list below.
        storeNumberedClient(m_other, "Ravi Kumar", 2);
        await(state.pagedClients().fetch(m_company));
        await(state.fetchAllClients(m_company));

        // The holder keeps two lists, the current page and all clients of the company. Both are
        // checked after the writes, because a reload of just one would leave a screen with old
        // names.
        QVERIFY(await(state.addClient(client(m_company, "Meena Stores", 3))));
        QCOMPARE(clientNames(state.pagedClients().list().pageRows), (QStringList{"Meena Stores", "Asha Traders"}));
        QCOMPARE(clientNames(state.allClients()), (QStringList{"Meena Stores", "Asha Traders"}));

        data::Client renamed = state.pagedClients().list().pageRows.first();
        renamed.name = QStringLiteral("Meena General Stores");
        QVERIFY(await(state.updateClient(renamed)));
        QCOMPARE(clientNames(state.allClients()), (QStringList{"Meena General Stores", "Asha Traders"}));

        QVERIFY(await(state.softDeleteClient(m_company, data::Id<data::Client>(*renamed.id))));
        QCOMPARE(clientNames(state.pagedClients().list().pageRows), QStringList{"Asha Traders"});
        QCOMPARE(state.pagedClients().list().totalCount, 1);
        QCOMPARE(clientNames(state.allClients()), QStringList{"Asha Traders"});
        QVERIFY(m_lines.isEmpty());
    }

    void failedClientOperationsAreLogged_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("line");
        QTest::newRow("add") << "add"
                             << "Error adding client: " + kRestoringError;
        QTest::newRow("update") << "update"
                                << "Error updating client: " + kRestoringError;
        QTest::newRow("soft delete") << "soft delete"
                                     << "Error soft deleting client: " + kRestoringError;
        QTest::newRow("all clients") << "all clients"
                                     << "Error fetching all clients: " + kRestoringError;
    }

    void failedClientOperationsAreLogged()
    {
        QFETCH(QString, operation);
        data::ClientsState state;
        const qint64 id = storeNumberedClient(m_company, "Asha Traders", 1);
        await(state.pagedClients().fetch(m_company));
        await(state.fetchAllClients(m_company));
        // The spy is set up after the two loads, so it counts what the failing operation alone
        // sends.
        QSignalSpy changes(&state, &data::ClientsState::changed);

        data::AppDatabase::instance().setRestoring(true);
        // Taken from the loaded list so that it carries a stored id; the update then fails because
        // of the restoring flag and not for want of a row.
        data::Client edited = state.allClients().first();
        edited.name = QStringLiteral("Edited");
        if (operation == QLatin1String("add"))
            QVERIFY(!await(state.addClient(client(m_company, "New", 2))));
        else if (operation == QLatin1String("update"))
            QVERIFY(!await(state.updateClient(edited)));
        else if (operation == QLatin1String("soft delete"))
            QVERIFY(!await(state.softDeleteClient(m_company, data::Id<data::Client>(id))));
        else
            await(state.fetchAllClients(m_company));

        // All captured lines are joined, so a failure that is logged twice or brings a second
        // message along fails here as well.
        QTEST(m_lines.join('\n'), "line");
        QCOMPARE(changes.size(), 0); // nothing was reloaded
        QCOMPARE(clientNames(state.allClients()), QStringList{"Asha Traders"});
        QCOMPARE(clientNames(state.pagedClients().list().pageRows), QStringList{"Asha Traders"});
    }

    void aFailedVendorWriteReachesTheCaller()
    {
        data::VendorsState state;
        await(data::VendorRepository().insertVendor(vendor(m_company, 1)));
        await(state.fetchVendorsPage(m_company));
        data::Vendor stored = state.pagedVendors().list().pageRows.first();
        QSignalSpy changes(&state, &data::VendorsState::changed);

        data::AppDatabase::instance().setRestoring(true);
        // Vendor writes throw where client writes answer false and log a line. The caller has to
        // catch the error, and the holder neither notifies nor prints anything.
        QVERIFY_THROWS_EXCEPTION(platform::AppError, await(state.addVendor(vendor(m_company, 2))));
        QVERIFY_THROWS_EXCEPTION(platform::AppError, await(state.updateVendor(stored)));
        QVERIFY_THROWS_EXCEPTION(platform::AppError,
                                 await(state.softDeleteVendor(m_company, data::Id<data::Vendor>(*stored.id))));
        QCOMPARE(changes.size(), 0);
        QVERIFY(m_lines.isEmpty());

        data::AppDatabase::instance().setRestoring(false);
        // The same delete works once the flag is off, which shows that the failed attempts left
        // the holder in working order.
        await(state.softDeleteVendor(m_company, data::Id<data::Vendor>(*stored.id)));
        QVERIFY(state.pagedVendors().list().pageRows.isEmpty());
        QCOMPARE(state.pagedVendors().list().totalCount, 0);
    }

    void paymentWritesReloadThePage()
    {
        data::PaymentsState state;
        const qint64 payer = storeNumberedClient(m_company, "Asha Traders");
        QSignalSpy changes(&state, &data::PaymentsState::changed);

        // No page was fetched before; the write itself makes the holder load the page the payment
        // appears on.
        QVERIFY(await(state.createPayment(payment(m_company, payer, 1), {})));
        QCOMPARE(state.page().pageRows.size(), 1);
        const qint64 id = *state.page().pageRows.first().id;
        QVERIFY(!state.isLoading());

        QVERIFY(await(state.updatePayment(m_company, data::Id<data::Payment>(id), "Cash", "2025-03-09", "Counter")));
        QCOMPARE(state.page().pageRows.first().paymentMode, QStringLiteral("Cash"));
        QCOMPARE(state.page().pageRows.first().remarks, QStringLiteral("Counter"));

        data::AppDatabase::instance().setRestoring(true);
        changes.clear();
        // A refused delete answers false and prints nothing. Loading goes on and off again, hence
        // two notifications, while the row and the total stay as they were.
        QVERIFY(!await(state.deletePayment(m_company, data::Id<data::Payment>(id))));
        QVERIFY(!state.isLoading());
        QCOMPARE(changes.size(), 2);
        QCOMPARE(state.page().pageRows.size(), 1);
        QCOMPARE(state.page().totalCount, 1);
        QVERIFY(m_lines.isEmpty());

        data::AppDatabase::instance().setRestoring(false);
        QVERIFY(await(state.deletePayment(m_company, data::Id<data::Payment>(id))));
        QVERIFY(state.page().pageRows.isEmpty());
    }

    // A bill write tells what it changed besides the bill: the payments and jobs holders of that company read
    // those rows again by themselves and then hold what a full reload reads; another company's stay as they were.
    void aBillWriteReachesThePaymentsAndJobsItChanged_data()
    {
        QTest::addColumn<QString>("write");
        QTest::newRow("bill paid for a job") << "save";
        QTest::newRow("bill moved to another job") << "edit";
        QTest::newRow("bill deleted") << "delete";
    }

    void aBillWriteReachesThePaymentsAndJobsItChanged()
    {
        QFETCH(QString, write);
        const qint64 owner = storeNumberedClient(m_company, "Asha Traders");
        const qint64 first = storeJob(job(m_company, owner, 1));
        const qint64 second = storeJob(job(m_company, owner, 2));
        storeJob(job(m_company, owner, 3));
        storeJob(job(m_other, storeNumberedClient(m_other, "Ravi Kumar"), 4));
        // Builds the two holders and starts their loads without waiting; the caller waits until
        // both report that they are idle. It serves the holders that live through the write and
        // also the fresh pair they are compared with.
        const auto following = [](qint64 companyId) {
            auto payments = std::make_unique<data::PaymentsState>();
            auto jobs = std::make_unique<data::InwardEntriesState>();
            payments->setCurrentCompany(companyId);
            jobs->setCurrentCompany(companyId);
            jobs->loadUnbilledInwardEntries(companyId); // started, awaited through the loading flag
            return std::pair(std::move(payments), std::move(jobs));
        };
        const auto settled = [](const auto& holders) {
            return !holders.first->isLoading() && !holders.second->isLoading();
        };
        // Reduces both holders to a few lines of text that can be compared in one go. Each job on
        // the page is also looked up again by its number, so an outdated status shows up through
        // the lookup as well as through the page.
        const auto snapshot = [](const auto& holders) {
            const auto jobLine = [](const data::InwardEntry& entry) { return entry.jobId + ':' + entry.status; };
            QStringList looked;
            for (const data::InwardEntry& entry : holders.second->page().pageRows)
                looked << jobLine(*await(holders.second->lookupInwardEntryByJobId(entry.companyId, entry.jobId)));
            return QStringList{test::keysOf(holders.first->page().pageRows, &data::Payment::remarks).join(','),
                               looked.join(','), jobIds(holders.second->unbilledEntries()).join(','),
                               test::keysOf(holders.second->page().pageRows, jobLine).join(',')};
        };
        const auto held = following(m_company);
        const auto other = following(m_other);
        QTRY_VERIFY(settled(held) && settled(other));
        // Kept to show at the end that a write in one company leaves the other company's holders
        // alone.
        const QStringList otherBefore = snapshot(other);

        data::BillSave save;
        save.invoice.companyId = m_company;
        save.invoice.clientId = owner;
        save.invoice.invoiceNumber = QStringLiteral("INV-1");
        save.invoice.totalAmount = 500.0;
        save.invoice.paidAmount = 500.0;
        save.invoice.date = {createdAt(5)};
        data::Payment paid = payment(m_company, owner, 5);
        paid.amount = 500.0;
        paid.remarks = QStringLiteral("Payment for INV-1");
        save.payment = paid;
        // The job is linked in three places: its number and id on the invoice, and the id of the
        // job to be marked as billed. An edit has to move all three together.
        save.invoice.jobId = key(2);
        save.invoice.inwardId = second;
        save.billedJobId = second;
        const data::BusinessRepository bills;
        const data::SavedBill saved = await(bills.saveBill(save));
        if (write == "edit") {
            // Setting the id turns the next save into an edit of the stored bill. The payment is
            // taken out so that it is not recorded a second time, and the bill moves from job 2 to
            // job 1.
            save.invoice.id = saved.invoiceId;
            save.payment.reset();
            save.invoice.jobId = key(1);
            save.invoice.inwardId = first;
            save.billedJobId = first;
            await(bills.saveBill(save));
        } else if (write == "delete") {
            await(bills.softDeleteInvoice(m_company, data::Id<data::Invoice>(saved.invoiceId)));
        }
        QTRY_VERIFY(settled(held));

        // Loaded after the write, this pair shows what the database now holds; the older pair must
        // have reached the same state without being told to reload.
        const auto fresh = following(m_company);
        QTRY_VERIFY(settled(fresh));
        QCOMPARE(snapshot(held), snapshot(fresh));
        QCOMPARE(held.first->page().totalCount, 1);
        // Of three jobs, a saved bill takes one off the list. Moving the bill frees job 2 and
        // takes job 1, so two remain again; deleting it frees the job and leaves all three.
        QCOMPARE(jobIds(held.second->unbilledEntries()).size(), write == "delete" ? 3 : 2);
        QCOMPARE(snapshot(other), otherBefore);
    }

    // A write made elsewhere (another screen's holder, a repository of the data layer) reaches the holders that
    // follow its company, payers with the clients, stock with the products: they then hold what a fresh load
    // reads. Another company's holders stay as they were.
    void aWriteElsewhereReachesTheHoldersOfItsCompany_data()
    {
        QTest::addColumn<QString>("write");
        QTest::newRow("client renamed") << "rename client";
        QTest::newRow("client deleted") << "delete client";
        QTest::newRow("vendor added") << "add vendor";
        QTest::newRow("payment added") << "add payment";
        QTest::newRow("product added with opening stock") << "add product";
        QTest::newRow("product renamed") << "rename product";
        QTest::newRow("purchase added") << "add purchase";
        QTest::newRow("purchase deleted") << "delete purchase";
        QTest::newRow("sale of a product and a new part") << "sell";
        QTest::newRow("bill deleted") << "delete bill";
        QTest::newRow("sales return added") << "add sales return";
        QTest::newRow("purchase return removed") << "remove purchase return";
        QTest::newRow("equipment renamed") << "rename equipment";
        QTest::newRow("location deleted") << "delete location";
        QTest::newRow("expense added") << "add expense";
        QTest::newRow("expense category renamed") << "rename expense category";
    }

    void aWriteElsewhereReachesTheHoldersOfItsCompany()
    {
        QFETCH(QString, write);
        const qint64 payer = storeNumberedClient(m_company, "Asha Traders", 1);
        // When the payer is deleted this client is still there, so the list of all clients does
        // not run empty, which settled() would take for a load that has not finished.
        storeNumberedClient(m_company, "Ravi Kumar", 2);
        await(data::PaymentRepository().insertPaymentWithAdjustments(payment(m_company, payer, 3), {}));
        await(data::VendorRepository().insertVendor(vendor(m_company, 4)));
        const qint64 otherPayer = storeNumberedClient(m_other, "Meena Stores", 5);
        await(data::PaymentRepository().insertPaymentWithAdjustments(payment(m_other, otherPayer, 6), {}));
        const Shop shop = storeShop(m_company, payer);
        storeShop(m_other, otherPayer);
        // One set of holders for a company. They are kept behind pointers so that the set can be
        // handed around without moving the holders themselves.
        struct Holders {
            std::unique_ptr<data::ClientsState> clients = std::make_unique<data::ClientsState>();
            std::unique_ptr<data::VendorsState> vendors = std::make_unique<data::VendorsState>();
            std::unique_ptr<data::PaymentsState> payments = std::make_unique<data::PaymentsState>();
            std::unique_ptr<data::BusinessDataState> business = std::make_unique<data::BusinessDataState>();
            std::unique_ptr<data::ExpensesState> expenses = std::make_unique<data::ExpensesState>();
            qint64 payer = -1; // a client who paid the company
        };
        const auto following = [](qint64 companyId, qint64 payer) {
            auto holders = std::make_unique<Holders>();
            holders->payer = payer;
            holders->clients->setCurrentCompany(companyId);
            holders->clients->fetchAllClients(companyId); // started, as a list naming its clients does
            holders->vendors->setCurrentCompany(companyId);
            holders->payments->setCurrentCompany(companyId);
            holders->business->setCurrentCompany(companyId);
            holders->expenses->load(companyId);                  // started, not awaited
            holders->expenses->pagedExpenses().fetch(companyId); // started, not awaited
            return holders;
        };
        // Idle flags alone are not enough: it also asks for clients in the full list, a known
        // payer and loaded expenses, so that no snapshot is taken before these have arrived. The
        // payer has to stay known to the payments even after the client is deleted, or the delete
        // case would never settle.
        const auto settled = [](const Holders& holders) {
            return !holders.clients->isLoading() && !holders.vendors->isLoading() && !holders.payments->isLoading() &&
                   !holders.clients->allClients().isEmpty() && holders.payments->payer(holders.payer).has_value() &&
                   !holders.business->isLoading() && !holders.expenses->isLoading() && holders.expenses->hasLoaded();
        };
        // Writes each list the holders keep as one line of text, always in the same order. When
        // two snapshots differ, the index of the first difference points at the list that was not
        // brought up to date.
        const auto snapshot = [](const Holders& holders) {
            const data::BusinessDataState& business = *holders.business;
            const auto stocked = [](const data::Product& product) {
                // The stock stands beside the name, so a purchase, sale or return that leaves the
                // product list itself unchanged is noticed as long as it moves the stock.
                return QStringLiteral("%1=%2").arg(product.name).arg(product.stock);
            };
            const auto purchased = [](const data::Purchase& purchase) {
                return QStringLiteral("%1 x%2").arg(purchase.invoiceNo).arg(purchase.quantity);
            };
            const auto remarks = [](const auto& record) { return record.remarks; };
            const auto named = [](const auto& record) { return record.name; };
            // Each client as the payments name it: the name the payment holder knows, or none.
            const auto paidAs = [&holders](const data::Client& client) {
                const std::optional<data::Client> paid = holders.payments->payer(client.id.value_or(-1));
                return paid ? paid->name : QStringLiteral("-");
            };
            // Categories and expenses are held as plain database rows, so their values are read by
            // column name and not through a record's field.
            const auto column = [](const sqlite::Rows& rows, const char* name) {
                return test::keysOf(rows, [name](const sqlite::Row& row) { return row.value(name).toString(); });
            };
            return QStringList{
                clientNames(holders.clients->pagedClients().list().pageRows).join(','),
                clientNames(holders.clients->allClients()).join(','),
                test::keysOf(holders.vendors->pagedVendors().list().pageRows, &data::Vendor::name).join(','),
                test::keysOf(holders.payments->page().pageRows, &data::Payment::paymentMode).join(','),
                test::keysOf(holders.clients->allClients(), paidAs).join(','),
                test::keysOf(business.allProducts(), stocked).join(','),
                test::keysOf(business.allPurchases(), purchased).join(','),
                test::keysOf(holders.business->bills().pagedInvoices().list().pageRows, &data::Invoice::invoiceNumber)
                    .join(','),
                test::keysOf(holders.business->returns().pagedSalesReturns().list().pageRows, remarks).join(','),
                test::keysOf(holders.business->returns().pagedPurchaseReturns().list().pageRows, remarks).join(','),
                test::keysOf(business.allEquipments(), named).join(','),
                test::keysOf(business.allLocations(), named).join(','),
                column(holders.expenses->categories(), "name").join(','),
                column(holders.expenses->pagedExpenses().list().pageRows, "remarks").join(','),
                QString::number(holders.expenses->summary().total)};
        };
        const auto held = following(m_company, payer);
        const auto other = following(m_other, otherPayer);
        QTRY_VERIFY(settled(*held) && settled(*other));
        const QStringList heldBefore = snapshot(*held);
        const QStringList otherBefore = snapshot(*other);

        if (write == "rename client") {
            data::Client renamed = client(m_company, "Asha General Stores", 1);
            // The helper builds a client without an id; with the payer's id and the same creation
            // time, the update changes nothing but the name.
            renamed.id = payer;
            QCOMPARE(await(data::ClientRepository().updateClientRecord(renamed)), 1);
        } else if (write == "delete client") {
            QCOMPARE(await(data::ClientRepository().markClientDeleted(m_company, data::Id<data::Client>(payer))), 1);
        } else if (write == "add vendor") {
            await(data::VendorRepository().insertVendor(vendor(m_company, 7)));
        } else if (write == "add payment") {
            await(data::PaymentRepository().insertPaymentWithAdjustments(payment(m_company, payer, 8), {}));
        } else {
            writeToShop(write, shop);
        }
        // Checked once and without retrying: by the time the awaited write has returned, the
        // holders must already be idle again.
        QVERIFY(settled(*held));

        const auto fresh = following(m_company, payer);
        QTRY_VERIFY(settled(*fresh));
        QCOMPARE(snapshot(*held), snapshot(*fresh));
        // Guards the comparison above. If the write had changed nothing that the snapshot shows,
        // holders that ignored it would pass as well.
        QVERIFY(snapshot(*held) != heldBefore);
        QCOMPARE(snapshot(*other), otherBefore);
    }

    // A write holds the loading flag through its reloads, whose own ends do not clear it.
    void aWriteLoadsUntilItsReloadsEnd_data()
    {
        QTest::addColumn<QString>("holder");
        QTest::newRow("payments") << "payments";
        QTest::newRow("jobs") << "jobs";
    }

    void aWriteLoadsUntilItsReloadsEnd()
    {
        QFETCH(QString, holder);
        Holder state = makeHolder(holder, m_company);
        QVERIFY(await(state.write(1)));
        QCOMPARE(state.totalCount(), 1);
        // The write and its reload each announce a start and an end, hence at least four
        // notifications. All but the last must still report loading; a false in between would let
        // a screen show itself as ready too early.
        QVERIFY(state.changes->size() >= 4);
        QCOMPARE(state.changes->last(), false);
        QVERIFY(!state.changes->mid(0, state.changes->size() - 1).contains(false));
    }

    // A list paged over what a holder keeps pages as the lists read from the database do: a search from the first
    // page, a move only to a page that exists, and a list that shrank under its page stands on its last page.
    void aHeldListPagesWhatItsHolderKeeps()
    {
        QList<int> held;
        for (int number = 23; number >= 1; --number)
            held << number;
        bool loading = false;
        // The list owns no rows. It asks the first function for the matches and the second for the
        // loading state, so the captured variables must outlive it; here both are declared before
        // it.
        data::HeldPagedList<int> list(
            [&held](const QString& search) {
                QList<int> found;
                for (const int number : std::as_const(held)) {
                    if (QString::number(number).contains(search))
                        found << number;
                }
                return found;
            },
            [&loading] { return loading; });
        QSignalSpy changes(&list, &data::PagedListBase::changed);
        const auto shown = [&list] {
            return std::tuple(list.list().currentPage, list.list().totalCount, list.list().pageRows);
        };

        list.fetch(m_company, true);
        QCOMPARE(shown(), std::tuple(0, 23, QList<int>{23, 22, 21, 20, 19, 18, 17, 16, 15, 14}));
        list.goToPage(m_company, 2);
        QCOMPARE(shown(), std::tuple(2, 23, QList<int>{3, 2, 1}));
        // There are 23 rows and so pages 0 to 2. The move to page 3 is refused and, as the count
        // of changes below shows, sends no signal.
        list.goToPage(m_company, 3);
        QCOMPARE(list.list().currentPage, 2);
        // Drops 23 to 16 and leaves 15 to 1, which make two pages. Page 2 is gone, so the list
        // steps back to page 1 with 5 to 1. The lists read from the database behave differently
        // here: after a plain reload they stay on the empty page.
        held = held.mid(8);
        list.findAgain();
        QCOMPARE(shown(), std::tuple(1, 15, QList<int>{5, 4, 3, 2, 1}));
        list.search(m_company, QStringLiteral("1"));
        // The search compares text, so "1" matches 15 down to 10 and 1 itself, seven in all.
        QCOMPARE(shown(), std::tuple(0, 7, QList<int>{15, 14, 13, 12, 11, 10, 1}));
        QCOMPARE(list.found().size(), 7);
        // The fetch, the move to page 2, the second look after shrinking and the search.
        QCOMPARE(changes.size(), 4);
        QVERIFY(!list.isLoading());
        // Nothing notifies the list of this change; its answer follows the function at the moment
        // it is asked.
        loading = true;
        QVERIFY(list.isLoading());
    }

    void jobListsFollowTheirCompany()
    {
        data::InwardEntriesState state;
        const qint64 owner = storeNumberedClient(m_company, "Asha Traders");
        const qint64 otherOwner = storeNumberedClient(m_other, "Ravi Kumar");
        storeJob(job(m_company, owner, 1));
        storeJob(job(m_company, owner, 2, "BILLED"));
        // The trailing space makes this a different status. Case is ignored in the comparison but
        // spaces are not trimmed, so K03 still counts as unbilled.
        storeJob(job(m_company, owner, 3, "billed "));
        storeJob(job(m_other, otherOwner, 4));

        await(state.loadUnbilledInwardEntries(m_company));
        QCOMPARE(jobIds(state.unbilledEntries()), (QStringList{"K03", "K01"}));
        // Loading the unbilled jobs does not load the page; the two lists are filled by separate
        // calls.
        QVERIFY(state.page().pageRows.isEmpty());
        await(state.fetchInwardEntriesPage(m_company));
        QCOMPARE(jobIds(state.page().pageRows), (QStringList{"K03", "K02", "K01"}));

        // Billed elsewhere (a bill's save), then saved in the editor: the job is read again with its status.
        const data::InwardEntry billed = state.page().pageRows.last();
        await(
            m_fixture->database().rawUpdate("UPDATE inward_entries SET status = 'Billed' WHERE id = ?", {*billed.id}));
        // The record passed in still says Received, as it was read before the update. The save
        // names only the equipment column, so the stored status survives, and K01 leaves the
        // unbilled list when the job is read back.
        QVERIFY(await(state.saveJob(billed, {QStringLiteral("equipment")})));
        QCOMPARE(jobIds(state.page().pageRows), (QStringList{"K03", "K02", "K01"}));
        QCOMPARE(await(state.lookupInwardEntryByJobId(m_company, "K01"))->status, QStringLiteral("Billed"));
        QCOMPARE(jobIds(state.unbilledEntries()), QStringList{"K03"});
        QCOMPARE(state.page().totalCount, 3);
        QVERIFY(!state.lastError());
    }

    // A company switch during a reload shows the company asked for last.
    void aCompanySwitchShowsTheLastCompanyAskedFor()
    {
        const qint64 owner = storeNumberedClient(m_company, "Asha Traders", 1);
        const qint64 otherOwner = storeNumberedClient(m_other, "Ravi Kumar", 2);
        storeJob(job(m_company, owner, 1));
        storeJob(job(m_other, otherOwner, 2));
        data::InwardEntriesState jobs;
        data::ClientsState clients;

        // The load for the first company finishes after the one for the second. If its answer were
        // accepted, the list would show K01 under the company now open.
        overtake([&] { return jobs.loadUnbilledInwardEntries(m_company); },
                 [&] { return jobs.loadUnbilledInwardEntries(m_other); });
        QCOMPARE(jobIds(jobs.unbilledEntries()), QStringList{"K02"});
        QVERIFY(!jobs.isLoading());
        overtake([&] { return clients.fetchAllClients(m_company); }, [&] { return clients.fetchAllClients(m_other); });
        QCOMPARE(clientNames(clients.allClients()), QStringList{"Ravi Kumar"});
    }

    // A company opened reads the page of its jobs only: the unbilled jobs are read when a screen asks for them, and
    // a switch drops those of the company before, a read of them still under way too.
    void theUnbilledJobsAreReadWhenAskedFor()
    {
        data::InwardEntriesState state;
        storeJob(job(m_company, storeNumberedClient(m_company, "Asha Traders"), 1));
        storeJob(job(m_other, storeNumberedClient(m_other, "Ravi Kumar"), 2));

        state.setCurrentCompany(m_company);
        QTRY_VERIFY(!state.isLoading());
        QCOMPARE(jobIds(state.page().pageRows), QStringList{"K01"});
        QVERIFY(state.unbilledEntries().isEmpty());
        await(state.loadUnbilledInwardEntries(m_company));
        QCOMPARE(jobIds(state.unbilledEntries()), QStringList{"K01"});

        // Left running across the switch on purpose. The list has to be empty at once, before this
        // read has finished, and still empty after its late answer has arrived.
        auto reading = state.loadUnbilledInwardEntries(m_company);
        state.setCurrentCompany(m_other);
        QVERIFY(state.unbilledEntries().isEmpty());
        await(std::move(reading));
        // The switch starts a load of the new company's page that nothing here awaits, so the test
        // waits for the flag to drop.
        QTRY_VERIFY(!state.isLoading());
        QVERIFY(state.unbilledEntries().isEmpty());
        QCOMPARE(jobIds(state.page().pageRows), QStringList{"K02"});
    }

    void jobLookupsStayInTheirCompany()
    {
        data::InwardEntriesState state;
        const qint64 owner = storeNumberedClient(m_company, "Asha Traders");
        const qint64 otherOwner = storeNumberedClient(m_other, "Ravi Kumar");
        const qint64 held = storeJob(job(m_company, owner, 1));
        await(state.loadUnbilledInwardEntries(m_company));
        // Stored after the unbilled jobs were loaded, so the holder has never seen this job. The
        // lookups by number and by id must find it all the same.
        const qint64 later = storeJob(job(m_company, owner, 2));
        storeJob(job(m_other, otherOwner, 3));
        // Changed behind the holder's back: a lookup reads the job as stored.
        await(m_fixture->database().rawUpdate("UPDATE inward_entries SET equipment = 'Laptop' WHERE id = ?", {held}));
        QSignalSpy changes(&state, &data::InwardEntriesState::changed);

        QCOMPARE(await(state.lookupInwardEntryByJobId(m_company, "K01"))->equipment, QStringLiteral("Laptop"));
        QCOMPARE(await(state.lookupInwardEntryById(m_company, data::Id<data::InwardEntry>(held)))->equipment,
                 QStringLiteral("Laptop"));
        QCOMPARE(await(state.lookupInwardEntryByJobId(m_company, "K02"))->id, later);
        QCOMPARE(await(state.lookupInwardEntryById(m_company, data::Id<data::InwardEntry>(later)))->jobId,
                 QStringLiteral("K02"));
        QVERIFY(!await(state.lookupInwardEntryByJobId(m_company, "K03")));
        // K01 exists, but in the first company, so the other company gets no job. A job that is
        // not found is an answer and not a failure, which is why no error is kept.
        QVERIFY(!await(state.lookupInwardEntryByJobId(m_other, "K01")));
        QVERIFY(!state.lastError());

        data::AppDatabase::instance().setRestoring(true);
        // A lookup that fails also answers with no job. The kept error is what tells the two cases
        // apart, and even then no change is announced.
        QVERIFY(!await(state.lookupInwardEntryByJobId(m_company, "K01")));
        QVERIFY(!await(state.lookupInwardEntryById(m_company, data::Id<data::InwardEntry>(later))));
        QCOMPARE(state.lastError(), std::optional<QString>(kRestoringError));
        QCOMPARE(changes.size(), 0);
    }

    void aFailedJobStoreKeepsItsError()
    {
        data::InwardEntriesState state;
        const qint64 owner = storeNumberedClient(m_company, "Asha Traders");
        storeJob(job(m_company, owner, 1));
        await(state.loadUnbilledInwardEntries(m_company));
        await(state.fetchInwardEntriesPage(m_company));
        QSignalSpy changes(&state, &data::InwardEntriesState::changed);

        data::AppDatabase::instance().setRestoring(true);
        QVERIFY(!await(state.saveJob(job(m_company, owner, 2), {})));
        // The store's own words, as the editor shows them.
        QCOMPARE(state.lastError(), std::optional<QString>(kRestoringError.mid(QStringLiteral("Exception: ").size())));
        QVERIFY(!state.isLoading());
        // The failed save switched loading on and off. Neither list was read again, so both still
        // show the one job stored before.
        QCOMPARE(changes.size(), 2);
        QVERIFY(!await(state.lookupInwardEntryByJobId(m_company, "K02")));
        QCOMPARE(jobIds(state.unbilledEntries()), QStringList{"K01"});
        QCOMPARE(jobIds(state.page().pageRows), QStringList{"K01"});
    }

private:
    // Declared ahead of the capture that writes into it: members are destroyed in reverse order,
    // so the list outlives the capture.
    QStringList m_lines;
    std::optional<test::ConsoleCapture> m_console;
};

LARKMEND_TEST_GUILESS_MAIN(PagedStateHoldersTest)
#include "tst_paged_state_holders.moc"
