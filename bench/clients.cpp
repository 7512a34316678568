// The clients of a shop, as the clients page and its pickers meet them:
//  - ImportClients: 5,000 uploaded clients stored in one transaction and the list reloaded once, as the upload's
//    "Import Valid Clients" runs it;
//  - ClientLedger: the statement of a client with 2,000 bills and 500 payments, in a company with 20,000 bills
//    of other clients, read and built as the ledger page opens;
//  - ClientPicker: the client search dialog over 20,000 clients: opened until its first rows show, then a search
//    typed until its rows show (search_ms from the moment the dialog asks for them, after the typing pause).
//
//     bench_clients [benchmark flags]

#include "bench_shop_folder.h"
#include "bench_timing.h"
#include "data/app_database.h"
#include "data/client_repository.h"
#include "data/clients_state.h"
#include "data/company_repository.h"
#include "parties/client_selector_field.h"
#include "parties/client_statement.h"
#include "platform/console.h"
#include "platform/drive_roots.h"
#include "platform/standard_folders.h"
#include "ui/searchable_list_dialog.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <optional>

using namespace larkmend;
using Clock = std::chrono::steady_clock;
using bench::millisecondsSince;

namespace {

constexpr int kUploadRows = 5000;
constexpr int kPickerClients = 20'000;
constexpr int kLedgerBills = 2000;
constexpr int kLedgerPayments = 500;
constexpr int kOtherBills = 20'000;

// Filled by buildShop and read by the benchmarks afterwards. companyId must be set before client()
// is called, because client() copies it into each record.
struct Shop {
    qint64 companyId = 0;
    data::Client ledgerClient;
} g_shop;

// Makes a client whose texts follow from its number alone. Number 47 gets mobile 9800000047
// (padded to eight digits after the 98) and the address "47 MG Road, Ward 7". Wards repeat every
// 40 numbers, so 500 of the 20,000 picker clients live in Ward 7, which is what the picker's
// search looks for.
data::Client client(int number)
{
    data::Client client;
    client.companyId = g_shop.companyId;
    client.type = "Walk-in";
    client.name = QStringLiteral("Client %1 Sharma").arg(number);
    client.mobile = QStringLiteral("98%1").arg(number, 8, 10, QLatin1Char('0'));
    client.address = QStringLiteral("%1 MG Road, Ward %2").arg(number).arg(number % 40);
    client.state = "Delhi";
    client.source = "Google";
    client.createdAt = {QDateTime::currentDateTime()};
    return client;
}

// The order matters: the company's id goes into the clients, and the clients' ids go into the
// bills and payments.
QCoro::Task<void> buildShop()
{
    const sqlite::Database db = co_await data::AppDatabase::instance().getDatabase();
    data::Company company;
    company.name = "Sharma Computer Care";
    company.username = "owner";
    company.password = "-";
    company.createdAt = {QDateTime::currentDateTime()};
    auto inserting = data::CompanyRepository().insertCompany(company);
    g_shop.companyId = co_await inserting;

    QList<data::Client> clients;
    for (int i = 1; i <= kPickerClients; ++i)
        clients.append(client(i));
    auto storing = data::ClientRepository().insertClients(clients);
    co_await storing;
    // The clients are read back because the local list carries no ids. The limit equals the number
    // stored, so a single page takes them all in.
    auto listing = data::ClientRepository().listClients(data::CompanyId(g_shop.companyId), kPickerClients, 0, {});
    const QList<data::Client> stored = co_await listing;
    // The ledger client is the first of the listing and the owner of the other bills is the last,
    // whichever order the listing has.
    g_shop.ledgerClient = stored.first();

    const qint64 companyId = g_shop.companyId;
    const qint64 ledgerId = *g_shop.ledgerClient.id;
    const qint64 otherId = *stored.last().id;
    // One transaction for all 22,500 rows spares a commit for each. The ids are captured by value,
    // as plain numbers.
    auto filling = db.transaction([companyId, ledgerId, otherId](sqlite::Executor& e) {
        for (int i = 0; i < kLedgerBills + kOtherBills; ++i) {
            // Bills are spread over 1000 days from 1 January 2023. The ledger client's 2000 bills
            // come first and go round twice, so bills 0 and 1000 share the first day. The 500
            // payments fall on every second day of the same span, and the statement has to merge
            // the two by date.
            const QDate day = QDate(2023, 1, 1).addDays(i % 1000);
            e.insert("invoices", {{"company_id", companyId},
                                  {"client_id", i < kLedgerBills ? ledgerId : otherId},
                                  {"invoice_number", QStringLiteral("INV-%1").arg(i)},
                                  {"total_amount", 1000.0 + i},
                                  {"date", day.toString(Qt::ISODate) + "T10:00:00.000"}});
        }
        for (int i = 0; i < kLedgerPayments; ++i)
            e.insert("payments", {{"company_id", companyId},
                                  {"client_id", ledgerId},
                                  {"amount", 500.0},
                                  {"payment_mode", "Cash"},
                                  {"date", QDate(2023, 1, 1).addDays(i * 2).toString(Qt::ISODate)},
                                  {"type", "Advance"},
                                  {"created_at", "2023-01-01T10:00:00.000"}});
    });
    co_await filling;
}

// The batch is built before the loop, so only storing and reloading are timed. The same 5000
// clients are sent on every pass, and each pass must count all of them as stored or the benchmark
// stops with an error.
void ImportClients(benchmark::State& state)
{
    data::ClientsState holder;
    QList<data::Client> batch;
    for (int i = 0; i < kUploadRows; ++i)
        batch.append(client(kPickerClients + i));
    for (auto _ : state) {
        const auto start = Clock::now();
        const int stored = QCoro::waitFor(holder.addClients(data::CompanyId(g_shop.companyId), batch));
        const double ms = millisecondsSince(start);
        if (stored != kUploadRows) {
            state.SkipWithError("rows lost");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
        state.counters["import_and_reload_ms"] = ms;
    }
}

// Loads the statement afresh on each pass. The row count is taken after the clock is read and
// reported once, as a check on how much was built.
void ClientLedger(benchmark::State& state)
{
    int rows = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const jobs::ClientStatement statement =
            QCoro::waitFor(jobs::loadClientStatement(data::CompanyId(g_shop.companyId), g_shop.ledgerClient));
        state.SetIterationTime(millisecondsSince(start) / 1000.0);
        rows = int(statement.rows.size());
    }
    state.counters["rows"] = rows;
}

void ClientPicker(benchmark::State& state)
{
    const std::shared_ptr<const ui::ClientSource> source = ui::companyClients(data::CompanyId(g_shop.companyId));
    for (auto _ : state) {
        const auto start = Clock::now();
        // The task runs up to its first suspension within this call, by which time the dialog is
        // expected to be on screen. It is kept until the dialog has been rejected.
        auto picking = ui::pickClient(nullptr, source, std::nullopt);
        ui::SearchableListDialog* dialog = nullptr;
        // pickClient hands back only a task, so the dialog is looked up among the top-level
        // windows. The visibility test passes over a closed dialog that has not been destroyed
        // yet.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* each = qobject_cast<ui::SearchableListDialog*>(widget); each && each->isVisible())
                dialog = each;
        if (!dialog) {
            state.SkipWithError("no dialog");
            return;
        }
        // The list here and the search field below are found by object name, so the dialog must
        // keep the names "items" and "search".
        auto* list = dialog->findChild<QListWidget*>("items");
        bench::runEventsUntil([list] { return list->count() > 0; });
        const double openMs = millisecondsSince(start);

        // Stays empty until the dialog asks for a search. The wait below tests it first, so rows
        // left from the unfiltered list cannot end the measurement early.
        std::optional<Clock::time_point> asked;
        QObject::connect(dialog, &ui::SearchableListDialog::searchRequested, dialog,
                         [&asked](const QString&) { asked = Clock::now(); });
        const auto typed = Clock::now();
        dialog->findChild<QLineEdit*>("search")->setText("ward 7");
        bench::runEventsUntil(
            [list, &asked] { return asked && list->count() > 0 && list->item(0)->text().contains("Ward 7"); });
        const double searchMs = millisecondsSince(*asked);
        const double typedMs = millisecondsSince(typed);
        // The typing pause is left out of the iteration's time. With 40 ms to open, a pause of 300
        // ms and 10 ms to search, the time is 50 ms while typed_to_rows_ms shows 310.
        state.SetIterationTime((openMs + searchMs) / 1000.0);
        state.counters["open_ms"] = openMs;
        state.counters["search_ms"] = searchMs;
        state.counters["typed_to_rows_ms"] = typedMs;
        state.counters["rows"] = list->count();
        // The rejection has to come before the wait, since nothing else here closes the dialog and
        // lets the task end.
        dialog->reject();
        QCoro::waitFor(std::move(picking));
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before the QApplication is constructed, which picks the platform plugin. A value
    // from the environment is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir scratch;
    // The folders and roots are redirected before buildShop makes the first use of the database
    // instance.
    platform::StandardFolders::setRootForTests(scratch.filePath(QStringLiteral("home")));
    const QString folder = scratch.filePath(QStringLiteral("shop"));
    QDir().mkpath(folder);
    platform::DriveRoots::setRootsForTests({folder});
    platform::setConsoleSink([](const QString&) {});
    QCoro::waitFor(buildShop());

    // Manual time makes the library use what SetIterationTime reports, so building fixtures,
    // finding the dialog and closing it do not count.
    benchmark::RegisterBenchmark("ImportClients/5000", ImportClients)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ClientLedger/2000bills", ClientLedger)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ClientPicker/20000clients", ClientPicker)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Waits for the database to close while the scratch folder still exists; the folder is removed
    // when main returns.
    QCoro::waitFor(data::AppDatabase::instance().closeForShutdown());
    return 0;
}
