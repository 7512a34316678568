/*
 * Holds five list repositories (clients, vendors, payments, expenses and jobs) to the same rules
 * for paging, searching and counting. A factory function for each wraps its calls in a
 * PagedRepository, so the two tests at the end work without naming a concrete repository.
 * pagedRepositories gathers the wrappers, the data functions put them into QtTest's data table,
 * and a test slot then stores rows through the wrapper, reads a page and compares its keys and the
 * count with what is expected. A further list joins in by getting a factory and an entry in
 * pagedRepositories.
 */
#include "await.h"
#include "record_keys.h"
#include "test_registry.h"
#include "two_company_fixture.h"

#include "data/client_repository.h"
#include "data/expense_repository.h"
#include "data/inward_entry_repository.h"
#include "data/payment_repository.h"
#include "data/vendor_repository.h"

#include <QtTest>

#include <functional>
#include <optional>

using namespace larkmend;
using larkmend::test::await;

namespace {

// Day `day` of March 2025, 10:00.
QDateTime onDay(int day)
{
    // The day has to be 1 to 31, or the QDate is invalid. The tests stay within 1 to 20.
    return QDateTime(QDate(2025, 3, day), QTime(10, 0));
}

// The same moment as text, so day 4 gives 2025-03-04T10:00:00.000. Payments and expenses take
// their creation time in this form, while clients, vendors and jobs take the QDateTime.
QString dayText(int day)
{
    return onDay(day).toString(Qt::ISODateWithMs);
}

// A live client of the company, made on the 4th.
qint64 storeClient(qint64 company, const QString& name, const QString& mobile = {})
{
    // The returned id is what payments and jobs are then stored against, so the client has to be
    // made before them.
    data::Client client;
    client.companyId = company;
    client.name = name;
    client.type = QStringLiteral("Walk-in");
    client.mobile = mobile;
    client.createdAt = {onDay(4)};
    return await(data::ClientRepository().insertClient(client));
}

// What is typed in the list's search field, and the keys of the rows the first page then shows.
struct SearchCase {
    // A plain C string, because addRow formats it with %s. The expected keys stand in page order,
    // and their number is also the expected count, which works only while a case matches no more
    // than the ten rows of one page.
    const char* name;
    QString search;
    QStringList expected;
};

// What every paged list's repository offers its holder, behind the same few calls. A row carries its key in the
// column its list shows; rows are made on the given day.
struct PagedRepository {
    // Stores a live row of the company; `client` is one of the company's clients, for the rows that need one.
    std::function<qint64(qint64 company, qint64 client, const QString& key, int day)> store;
    // Deletes a row the way the list's screen does, where the list keeps deleted rows out.
    std::function<void(qint64 company, qint64 id)> remove;
    // The offset counts rows, not pages: 10 starts at the eleventh row. An empty search filters
    // nothing.
    std::function<QStringList(qint64 company, int offset, const QString& search)> page;
    // Counts every match, not only those on one page, and so takes no offset.
    std::function<qint64(qint64 company, const QString& search)> count;
    // The list follows the row's date, not the order the rows were stored in.
    bool byDate = false;
    // Its rows name a client of the company.
    bool needsClient = false;
    // Stores the rows the search cases look for in `company`, and in `other` rows that would match them but
    // belong to another company.
    std::function<void(qint64 company, qint64 other)> storeSearched;
    // storeSearched runs afresh for each case, so the expected keys can rely on exactly the rows
    // it stores.
    QList<SearchCase> searches;
};

// Fields left out stay empty except the type. Its default, Individual, keeps such clients out of
// the search for the type Company.
struct ClientFields {
    QString name;
    QString type = QStringLiteral("Individual");
    QString mobile;
    QString email;
    QString address;
};

// Calls that spell out ClientFields reach this overload; those that pass a bare name reach the one
// above.
qint64 storeClient(qint64 company, const ClientFields& fields)
{
    data::Client client;
    client.companyId = company;
    client.name = fields.name;
    client.type = fields.type;
    client.mobile = fields.mobile;
    client.email = fields.email;
    client.address = fields.address;
    client.createdAt = {onDay(4)};
    return await(data::ClientRepository().insertClient(client));
}

// byDate stays false here: the clients made for searching all carry the 4th, and the expected
// order is the last stored first.
PagedRepository clients()
{
    return {
        .store =
            [](qint64 company, qint64, const QString& key, int day) {
                // The key becomes the name, the column that page reads back. The second argument
                // goes unused, since a client belongs to no other client.
                data::Client client;
                client.companyId = company;
                client.name = key;
                client.type = QStringLiteral("Walk-in");
                client.createdAt = {onDay(day)};
                return await(data::ClientRepository().insertClient(client));
            },
        .remove =
            [](qint64 company, qint64 id) {
                // PagedRepository passes ids as bare qint64, so the typed Id is put on only here,
                // at the call that needs it.
                await(data::ClientRepository().markClientDeleted(company, data::Id<data::Client>(id)));
            },
        .page =
            [](qint64 company, int offset, const QString& search) {
                // This list takes its page size from the caller, so the ten of the contract is
                // given here. The other four lists take only an offset and have to keep to ten by
                // themselves.
                return test::keysOf(await(data::ClientRepository().listClients(company, 10, offset, search)),
                                    &data::Client::name);
            },
        .count = [](qint64 company,
                    const QString& search) { return await(data::ClientRepository().countClients(company, search)); },
        .storeSearched =
            [](qint64 company, qint64 other) {
                storeClient(company, ClientFields{.name = "Asha Traders",
                                                  .type = "Company",
                                                  .mobile = "9800011111",
                                                  .email = "accounts@asha.in"});
                // The address holds "Asha" on purpose: if addresses were searched, the search for
                // aSHA would bring up Ravi Kumar as well.
                storeClient(company, ClientFields{.name = "Ravi Kumar",
                                                  .mobile = "9123456789",
                                                  .email = "ravi@mail.com",
                                                  .address = "Asha Nagar"});
                // The name holds both LIKE wildcards and one backslash, written twice in the
                // literal. Taken as patterns, "A%T" would find Asha Traders and "R_vi" would find
                // Ravi Kumar, yet both must find nothing. The percent sign comes before the
                // backslash here, so a search for a backslash followed by a percent sign finds
                // nothing either.
                storeClient(company, ClientFields{.name = "Fix_It 50% \\ Co"});
                // Matches the search for aSHA and is then deleted, so it would show up in both
                // page and count if deleted rows were let in.
                const qint64 deleted = storeClient(company, ClientFields{.name = "Asha Deleted"});
                await(data::ClientRepository().markClientDeleted(company, data::Id<data::Client>(deleted)));
                // Shares its name's beginning with Asha Traders and its mobile with Ravi Kumar, so
                // the name and mobile cases would each gain a row if the company were ignored.
                storeClient(other, ClientFields{.name = "Asha Elsewhere", .mobile = "9123456789"});
            },
        .searches =
            {
                {"no search", "", {"Fix_It 50% \\ Co", "Ravi Kumar", "Asha Traders"}},
                {"name, any case", "aSHA", {"Asha Traders"}},
                {"mobile", "3456", {"Ravi Kumar"}},
                {"email", "mail.com", {"Ravi Kumar"}},
                {"type", "Company", {"Asha Traders"}},
                {"address is not searched", "Nagar", {}},
                {"not trimmed", " asha", {}},
                // What is typed is what is searched: LIKE's wildcards and its escape character match themselves.
                {"percent", "%", {"Fix_It 50% \\ Co"}},
                {"percent inside", "0% ", {"Fix_It 50% \\ Co"}},
                {"percent matches nothing else", "A%T", {}},
                {"underscore", "x_i", {"Fix_It 50% \\ Co"}},
                {"underscore matches nothing else", "R_vi", {}},
                {"backslash", "\\", {"Fix_It 50% \\ Co"}},
                {"backslash before a percent", "\\%", {}},
            },
    };
}

struct VendorFields {
    QString name;
    QString mobile;
    QString email;
    QString state;
    QString address;
};

// All vendors stored this way are made on the 4th, so their order in the unsearched case cannot
// come from the creation time: Kerala Spares leads as the later one stored.
qint64 storeVendor(qint64 company, const VendorFields& fields)
{
    data::Vendor vendor;
    vendor.companyId = company;
    vendor.name = fields.name;
    vendor.mobile = fields.mobile;
    vendor.email = fields.email;
    vendor.state = fields.state;
    vendor.address = fields.address;
    vendor.createdAt = {onDay(4)};
    return await(data::VendorRepository().insertVendor(vendor));
}

// Follows the pattern of clients, with the name as key and no use for the client argument.
PagedRepository vendors()
{
    return {
        .store =
            [](qint64 company, qint64, const QString& key, int day) {
                data::Vendor vendor;
                vendor.companyId = company;
                vendor.name = key;
                vendor.createdAt = {onDay(day)};
                return await(data::VendorRepository().insertVendor(vendor));
            },
        .remove =
            [](qint64 company, qint64 id) {
                await(data::VendorRepository().markVendorDeleted(company, data::Id<data::Vendor>(id)));
            },
        .page =
            [](qint64 company, int offset, const QString& search) {
                return test::keysOf(await(data::VendorRepository().listVendors(company, offset, search)),
                                    &data::Vendor::name);
            },
        .count = [](qint64 company,
                    const QString& search) { return await(data::VendorRepository().countVendors(company, search)); },
        .storeSearched =
            [](qint64 company, qint64 other) {
                storeVendor(company, {.name = "Patel Parts",
                                      .mobile = "9811100000",
                                      .email = "sales@patel.in",
                                      .state = "Gujarat",
                                      .address = "Relief Road"});
                // "Patel" stands only in the address here, so the search for PATEL must not find
                // this vendor. It has no email, which leaves the "@patel" case to Patel Parts
                // alone.
                storeVendor(
                    company,
                    {.name = "Kerala Spares", .mobile = "9555012345", .state = "Kerala", .address = "Patel Market"});
                // This vendor and the one of the other company share both "Patel" and Gujarat with
                // Patel Parts, so the name and the state case each fail if either is let in.
                const qint64 deleted = storeVendor(company, {.name = "Patel Old", .state = "Gujarat"});
                await(data::VendorRepository().markVendorDeleted(company, data::Id<data::Vendor>(deleted)));
                storeVendor(other, {.name = "Patel Elsewhere", .state = "Gujarat"});
            },
        .searches =
            {
                {"no search", "", {"Kerala Spares", "Patel Parts"}},
                {"name, any case", "PATEL", {"Patel Parts"}},
                {"mobile", "5550", {"Kerala Spares"}},
                {"email", "@patel", {"Patel Parts"}},
                {"state lists the vendors of a state", "Gujarat", {"Patel Parts"}},
                {"address is not searched", "Market", {}},
                {"not trimmed", "Parts ", {}},
            },
    };
}

// Builds the payment without storing it, so that a caller can still set further fields, as the
// Diwali case does with the remarks.
data::Payment payment(qint64 company, qint64 client, const QString& mode, const QString& type, int day)
{
    // From here on the name means this variable and hides the function around it.
    data::Payment payment;
    payment.companyId = company;
    payment.clientId = client;
    payment.amount = 10.0;
    payment.paymentMode = mode;
    // The date is the bare day and createdAt the same day at 10:00, so day 3 gives 2025-03-03 and
    // 2025-03-03T10:00:00.000. Both put payments in the same order.
    payment.date = onDay(day).date().toString(Qt::ISODate);
    payment.type = type;
    payment.createdAt = dayText(day);
    return payment;
}

// Leaves remove unset, as expenses and jobs do, so the paging test stores no deleted row for these
// lists.
PagedRepository payments()
{
    return {
        .store =
            [](qint64 company, qint64 client, const QString& key, int day) {
                // The key travels as the payment mode, the column page reads back. The empty
                // braces are the adjustments: this payment is set against nothing.
                return await(data::PaymentRepository().insertPaymentWithAdjustments(
                    payment(company, client, key, QStringLiteral("Advance"), day), {}));
            },
        .page =
            [](qint64 company, int offset, const QString& search) {
                return test::keysOf(await(data::PaymentRepository().listPaymentsPage(company, offset, search)),
                                    &data::Payment::paymentMode);
            },
        .count = [](qint64 company,
                    const QString& search) { return await(data::PaymentRepository().countPayments(company, search)); },
        .byDate = true,
        .needsClient = true,
        .storeSearched =
            [](qint64 company, qint64 other) {
                // The clients are made here and not passed in, because the name case depends on
                // who paid: "asha" must find both of Asha Traders' payments and not the one by
                // Walk-in.
                const qint64 asha = storeClient(company, QStringLiteral("Asha Traders"));
                const qint64 walkIn = storeClient(company, QStringLiteral("Walk-in"));
                const qint64 ravi = storeClient(other, QStringLiteral("Ravi Kumar"));
                const data::PaymentRepository repository;
                // The remarks are the only place where "Diwali" occurs, so a hit for it could only
                // come from searching them.
                data::Payment withRemarks = payment(company, asha, "Cash", "Advance", 1);
                withRemarks.remarks = QStringLiteral("Diwali");
                await(repository.insertPaymentWithAdjustments(withRemarks, {}));
                await(
                    repository.insertPaymentWithAdjustments(payment(company, asha, "UPI (₹500.0)", "Advance", 2), {}));
                await(repository.insertPaymentWithAdjustments(payment(company, walkIn, "Card", "Partial Adjustment", 3),
                                                              {}));
                // The newest payment of all, and it matches both "upi" and "Partial", so it would
                // head those results if the other company's rows were read.
                await(
                    repository.insertPaymentWithAdjustments(payment(other, ravi, "UPI", "Partial Adjustment", 4), {}));
            },
        .searches =
            {
                {"no search", "", {"Card", "UPI (₹500.0)", "Cash"}},
                {"client's name", "asha", {"UPI (₹500.0)", "Cash"}},
                {"payment mode", "upi", {"UPI (₹500.0)"}},
                {"type", "Partial", {"Card"}},
                {"remarks are not searched", "Diwali", {}},
            },
    };
}

// Unlike the other lists, an expense goes in as a row keyed by column name, so a misspelt column
// here is not caught when compiling.
qint64 storeExpense(qint64 company, qint64 category, double amount, int day, const QString& remarks)
{
    const sqlite::Row values{{"company_id", company}, {"category_id", category},
                             {"amount", amount},      {"date", onDay(day).date().toString(Qt::ISODate)},
                             {"remarks", remarks},    {"created_at", dayText(day)}};
    return await(data::ExpenseRepository().insertExpense(values));
}

PagedRepository expenses()
{
    return {
        .store =
            [](qint64 company, qint64, const QString& key, int day) {
                const data::ExpenseRepository repository;
                // An expense needs a category. The first call for a company finds none and adds
                // Misc; later calls take the first one listed, so the rows of a paging run share
                // it.
                const sqlite::Rows categories = await(repository.listExpenseCategories(company));
                const qint64 category = categories.isEmpty()
                                            ? await(repository.insertExpenseCategory(company, "Misc"))
                                            : categories.first().value(QStringLiteral("id")).toLongLong();
                return storeExpense(company, category, 10.0, day, key);
            },
        .page =
            [](qint64 company, int offset, const QString& search) {
                // The page comes back as generic rows without members to point at, so the keys are
                // gathered by column name instead of through keysOf. The remarks serve as the key.
                QStringList keys;
                for (const sqlite::Row& row :
                     await(data::ExpenseRepository().listExpensesPage(company, offset, search)))
                    keys << row.value(QStringLiteral("remarks")).toString();
                return keys;
            },
        .count = [](qint64 company,
                    const QString& search) { return await(data::ExpenseRepository().countExpenses(company, search)); },
        .byDate = true,
        .storeSearched =
            [](qint64 company, qint64 other) {
                const data::ExpenseRepository repository;
                const qint64 fuel = await(repository.insertExpenseCategory(company, "Fuel"));
                const qint64 rent = await(repository.insertExpenseCategory(company, "Rent"));
                // The 250 stands only in the amount, so the search for it must come back empty.
                storeExpense(company, rent, 250.0, 1, "Office");
                storeExpense(company, fuel, 300.0, 2, "Van");
                // Fits both the FUEL and the "offi" search and is dated last, so it would lead
                // either result if the company were left out.
                storeExpense(other, await(repository.insertExpenseCategory(other, "Fuel")), 250.0, 3, "Office");
            },
        .searches =
            {
                {"no search", "", {"Van", "Office"}},
                {"category's name", "FUEL", {"Van"}},
                {"remarks", "offi", {"Office"}},
                {"amount is not searched", "250", {}},
            },
    };
}

// Only the job number and the day matter for paging; the other fields are there for the search
// cases and stay empty unless given.
struct JobFields {
    QString jobId;
    int day = 1;
    QString equipment;
    QString serialNoImei;
    QString problemDescription;
};

qint64 storeJob(qint64 company, qint64 client, const JobFields& fields)
{
    data::InwardEntry job;
    job.companyId = company;
    job.clientId = client;
    job.jobId = fields.jobId;
    job.equipment = fields.equipment;
    job.serialNoImei = fields.serialNoImei;
    job.problemDescription = fields.problemDescription;
    job.status = QStringLiteral("Received");
    // The day goes into the creation time and nowhere else, so this is the date that the list of
    // jobs has to follow.
    job.createdAt = {onDay(fields.day)};
    return await(data::InwardEntryRepository().insertInwardEntry(job));
}

PagedRepository jobs()
{
    return {
        .store = [](qint64 company, qint64 client, const QString& key,
                    int day) { return storeJob(company, client, {.jobId = key, .day = day}); },
        .page =
            [](qint64 company, int offset, const QString& search) {
                return test::keysOf(await(data::InwardEntryRepository().listInwardEntriesPage(company, offset, search)),
                                    &data::InwardEntry::jobId);
            },
        .count =
            [](qint64 company, const QString& search) {
                return await(data::InwardEntryRepository().countInwardEntries(company, search));
            },
        .byDate = true,
        .needsClient = true,
        .storeSearched =
            [](qint64 company, qint64 other) {
                // "Broken screen" is given only as the problem, a column the list shows no hits
                // for, so the search for "screen" must find nothing.
                storeJob(company, storeClient(company, QStringLiteral("Asha Traders")),
                         {.jobId = "JOB-2",
                          .day = 2,
                          .equipment = "Mobile",
                          .serialNoImei = "356800001",
                          .problemDescription = "Broken screen"});
                storeJob(company, storeClient(company, QStringLiteral("Walk-in")),
                         {.jobId = "JOB-3", .day = 3, .equipment = "Laptop", .serialNoImei = "SN-77"});
                // Repeats the number and serial of the first job and the equipment of the second
                // under another company, so three of the cases would gain a row if companies were
                // mixed.
                storeJob(other, storeClient(other, QStringLiteral("Ravi Kumar")),
                         {.jobId = "JOB-2", .day = 4, .equipment = "Laptop", .serialNoImei = "356800001"});
            },
        .searches =
            {
                {"no search", "", {"JOB-3", "JOB-2"}},
                {"job number", "job-2", {"JOB-2"}},
                {"serial or IMEI", "35680", {"JOB-2"}},
                {"client's name", "Walk", {"JOB-3"}},
                {"equipment", "laptop", {"JOB-3"}},
                {"problem is not searched", "screen", {}},
            },
    };
}

// The name beside each wrapper begins the names of its data rows, such as "clients, mobile", and
// so tells which repository failed.
QList<std::pair<const char*, PagedRepository>> pagedRepositories()
{
    return {{"clients", clients()},
            {"vendors", vendors()},
            {"payments", payments()},
            {"expenses", expenses()},
            {"jobs", jobs()}};
}

// Pads to two digits, so 3 gives R03 and 12 gives R12. The paging test uses the same number as the
// row's day.
QString rowKey(int number)
{
    return QStringLiteral("R%1").arg(number, 2, 10, QLatin1Char('0'));
}

} // namespace

// Lets QtTest carry a PagedRepository in a data column. The macro has to stand outside any
// namespace and before the first addColumn or QFETCH of the type.
Q_DECLARE_METATYPE(PagedRepository)

// The contract every paged list's repository keeps for its holder, shown once over all of them.
class RepositoryContractTest : public test::TwoCompanyTest {
    Q_OBJECT

private slots:
    // Pages hold ten rows, newest first, of the company's live rows only; the count agrees with the pages.
    void pagesHoldTenNewestFirst_data()
    {
        QTest::addColumn<PagedRepository>("repository");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QStringList>("expected");
        // Twelve live rows fill one page and part of another: offset 0 gives R12 to R03, 10 gives
        // R02 and R01, and 20 gives an empty list, not an error.
        for (const auto& [name, repository] : pagedRepositories()) {
            QTest::addRow("%s, first page", name)
                << repository << 0 << QStringList{rowKey(12), rowKey(11), rowKey(10), rowKey(9), rowKey(8),
                                                  rowKey(7),  rowKey(6),  rowKey(5),  rowKey(4), rowKey(3)};
            QTest::addRow("%s, second page", name) << repository << 10 << QStringList{rowKey(2), rowKey(1)};
            QTest::addRow("%s, past the end", name) << repository << 20 << QStringList{};
        }
    }

    void pagesHoldTenNewestFirst()
    {
        QFETCH(PagedRepository, repository);
        QFETCH(int, offset);
        QFETCH(QStringList, expected);
        // Rows that name a client need a real one in their own company; the other wrappers ignore
        // the argument, so 0 will do.
        const qint64 client = repository.needsClient ? storeClient(m_company, QStringLiteral("Payer")) : 0;
        const qint64 otherClient = repository.needsClient ? storeClient(m_other, QStringLiteral("Payer")) : 0;
        // A list that follows the date gets its rows out of order, so the page is seen to follow the date.
        const QList<int> days = repository.byDate ? QList<int>{3, 1, 12, 7, 2, 9, 4, 11, 5, 6, 10, 8}
                                                  : QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        // Either list holds each day from 1 to 12 once, so the expected pages are the same. In the
        // shuffled one day 8 is stored last, and a list that followed the storing order would
        // start with R08 instead of R12.
        for (const int day : days) {
            repository.store(m_company, client, rowKey(day), day);
            // The unwanted rows go in halfway, not at the end. Dated the 20th, the other company's
            // row would top a list that follows the date. A deleted row let through would sit
            // between R07 and R06 and push R03 off the first page.
            if (day == 6) {
                repository.store(m_other, otherClient, QStringLiteral("Other company"), 20);
                // Calling an empty std::function throws, so lists without a remove are skipped
                // here.
                if (repository.remove)
                    repository.remove(m_company, repository.store(m_company, client, QStringLiteral("Deleted"), 6));
            }
        }
        QCOMPARE(repository.page(m_company, offset, QString()), expected);
        // The count stays at twelve for every offset, also past the end where the page is empty.
        QCOMPARE(repository.count(m_company, QString()), 12);
    }

    // A search finds the company's live rows by the columns its list searches, and by no other; the count
    // agrees with the page.
    void searchMatchesItsColumnsAndTheCountAgrees_data()
    {
        QTest::addColumn<PagedRepository>("repository");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");
        for (const auto& [name, repository] : pagedRepositories()) {
            // Each case becomes a data row of its own, so one failing search does not hide the
            // ones after it.
            for (const SearchCase& searched : repository.searches)
                QTest::addRow("%s, %s", name, searched.name) << repository << searched.search << searched.expected;
        }
    }

    void searchMatchesItsColumnsAndTheCountAgrees()
    {
        QFETCH(PagedRepository, repository);
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        // The rows have to be in place before the page is read. This call makes whatever clients
        // and categories they need, so nothing else is stored first.
        repository.storeSearched(m_company, m_other);
        QCOMPARE(repository.page(m_company, 0, search), expected);
        // The number of expected keys can stand for the count because no case expects more than
        // three, well within the first page.
        QCOMPARE(repository.count(m_company, search), expected.size());
    }
};

LARKMEND_TEST_GUILESS_MAIN(RepositoryContractTest)
#include "tst_repository_contract.moc"
