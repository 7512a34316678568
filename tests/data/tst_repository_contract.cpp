#include "await.h"
#include "record_keys.h"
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
    return QDateTime(QDate(2025, 3, day), QTime(10, 0));
}

QString dayText(int day)
{
    return onDay(day).toString(Qt::ISODateWithMs);
}

// What every paged list's repository offers its holder, behind the same few calls. A row carries its key in the
// column its list shows; rows are made on the given day.
struct PagedRepository {
    // Stores a live row of the company; `client` is one of the company's clients, for the rows that need one.
    std::function<qint64(qint64 company, qint64 client, const QString& key, int day)> store;
    // Deletes a row the way the list's screen does, where the list keeps deleted rows out.
    std::function<void(qint64 company, qint64 id)> remove;
    std::function<QStringList(qint64 company, int offset)> page;
    std::function<qint64(qint64 company)> count;
    // The list follows the row's date, not the order the rows were stored in.
    bool byDate = false;
    // Its rows name a client of the company.
    bool needsClient = false;
};

PagedRepository clients()
{
    return {
        .store =
            [](qint64 company, qint64, const QString& key, int day) {
                data::Client client;
                client.companyId = company;
                client.name = key;
                client.type = QStringLiteral("Walk-in");
                client.createdAt = {onDay(day)};
                return await(data::ClientRepository().insertClient(client));
            },
        .remove =
            [](qint64 company, qint64 id) {
                await(data::ClientRepository().markClientDeleted(company, data::Id<data::Client>(id)));
            },
        .page =
            [](qint64 company, int offset) {
                return test::keysOf(await(data::ClientRepository().listClients(company, 10, offset, "")),
                                    &data::Client::name);
            },
        .count = [](qint64 company) { return await(data::ClientRepository().countClients(company, "")); },
    };
}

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
            [](qint64 company, int offset) {
                return test::keysOf(await(data::VendorRepository().listVendors(company, offset, "")),
                                    &data::Vendor::name);
            },
        .count = [](qint64 company) { return await(data::VendorRepository().countVendors(company, "")); },
    };
}

PagedRepository payments()
{
    return {
        .store =
            [](qint64 company, qint64 client, const QString& key, int day) {
                data::Payment payment;
                payment.companyId = company;
                payment.clientId = client;
                payment.amount = 10.0;
                payment.paymentMode = key;
                payment.date = onDay(day).date().toString(Qt::ISODate);
                payment.type = QStringLiteral("Advance");
                payment.createdAt = dayText(day);
                return await(data::PaymentRepository().insertPaymentWithAdjustments(payment, {}));
            },
        .page =
            [](qint64 company, int offset) {
                return test::keysOf(await(data::PaymentRepository().listPaymentsPage(company, offset, "")),
                                    &data::Payment::paymentMode);
            },
        .count = [](qint64 company) { return await(data::PaymentRepository().countPayments(company, "")); },
        .byDate = true,
        .needsClient = true,
    };
}

PagedRepository expenses()
{
    return {
        .store =
            [](qint64 company, qint64, const QString& key, int day) {
                const data::ExpenseRepository repository;
                const sqlite::Rows categories = await(repository.listExpenseCategories(company));
                const qint64 category = categories.isEmpty()
                                            ? await(repository.insertExpenseCategory(company, "Misc"))
                                            : categories.first().value(QStringLiteral("id")).toLongLong();
                const sqlite::Row values{{"company_id", company}, {"category_id", category},
                                         {"amount", 10.0},        {"date", onDay(day).date().toString(Qt::ISODate)},
                                         {"remarks", key},        {"created_at", dayText(day)}};
                return await(repository.insertExpense(values));
            },
        .page =
            [](qint64 company, int offset) {
                QStringList keys;
                for (const sqlite::Row& row : await(data::ExpenseRepository().listExpensesPage(company, offset, "")))
                    keys << row.value(QStringLiteral("remarks")).toString();
                return keys;
            },
        .count = [](qint64 company) { return await(data::ExpenseRepository().countExpenses(company, "")); },
        .byDate = true,
    };
}

PagedRepository jobs()
{
    return {
        .store =
            [](qint64 company, qint64 client, const QString& key, int day) {
                data::InwardEntry job;
                job.companyId = company;
                job.clientId = client;
                job.jobId = key;
                job.status = QStringLiteral("Received");
                job.createdAt = {onDay(day)};
                return await(data::InwardEntryRepository().insertInwardEntry(job));
            },
        .page =
            [](qint64 company, int offset) {
                return test::keysOf(await(data::InwardEntryRepository().listInwardEntriesPage(company, offset, "")),
                                    &data::InwardEntry::jobId);
            },
        .count = [](qint64 company) { return await(data::InwardEntryRepository().countInwardEntries(company, "")); },
        .byDate = true,
        .needsClient = true,
    };
}

QString key(int number)
{
    return QStringLiteral("R%1").arg(number, 2, 10, QLatin1Char('0'));
}

} // namespace

Q_DECLARE_METATYPE(PagedRepository)

// The contract every paged list's repository keeps for its holder, shown once over all of them.
class RepositoryContractTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_fixture = std::make_unique<test::TwoCompanyFixture>();
        m_company = m_fixture->company();
        m_other = m_fixture->otherCompany();
    }

    void cleanup() { m_fixture.reset(); }

    // Pages hold ten rows, newest first, of the company's live rows only; the count agrees with the pages.
    void pagesHoldTenNewestFirst_data()
    {
        QTest::addColumn<PagedRepository>("repository");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QStringList>("expected");
        const QList<std::pair<const char*, PagedRepository>> repositories{{"clients", clients()},
                                                                          {"vendors", vendors()},
                                                                          {"payments", payments()},
                                                                          {"expenses", expenses()},
                                                                          {"jobs", jobs()}};
        for (const auto& [name, repository] : repositories) {
            QTest::addRow("%s, first page", name)
                << repository << 0
                << QStringList{key(12), key(11), key(10), key(9), key(8), key(7), key(6), key(5), key(4), key(3)};
            QTest::addRow("%s, second page", name) << repository << 10 << QStringList{key(2), key(1)};
            QTest::addRow("%s, past the end", name) << repository << 20 << QStringList{};
        }
    }

    void pagesHoldTenNewestFirst()
    {
        QFETCH(PagedRepository, repository);
        QFETCH(int, offset);
        QFETCH(QStringList, expected);
        const qint64 client = repository.needsClient ? storeClient(m_company) : 0;
        const qint64 otherClient = repository.needsClient ? storeClient(m_other) : 0;
        // A list that follows the date gets its rows out of order, so the page is seen to follow the date.
        const QList<int> days = repository.byDate ? QList<int>{3, 1, 12, 7, 2, 9, 4, 11, 5, 6, 10, 8}
                                                  : QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        for (const int day : days) {
            repository.store(m_company, client, key(day), day);
            if (day == 6) {
                repository.store(m_other, otherClient, QStringLiteral("Other company"), 20);
                if (repository.remove)
                    repository.remove(m_company, repository.store(m_company, client, QStringLiteral("Deleted"), 6));
            }
        }
        QCOMPARE(repository.page(m_company, offset), expected);
        QCOMPARE(repository.count(m_company), 12);
    }

private:
    static qint64 storeClient(qint64 company)
    {
        data::Client client;
        client.companyId = company;
        client.name = QStringLiteral("Payer");
        client.type = QStringLiteral("Walk-in");
        client.createdAt = {onDay(1)};
        return await(data::ClientRepository().insertClient(client));
    }

    std::unique_ptr<test::TwoCompanyFixture> m_fixture;
    qint64 m_company = 0;
    qint64 m_other = 0;
};

QTEST_GUILESS_MAIN(RepositoryContractTest)
#include "tst_repository_contract.moc"
