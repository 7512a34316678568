// The payments of a large shop, as the payment screens meet them:
//  - PaymentSave: a payment set against two bills stored through the payments holder, with the refresh of what
//    it wrote (the payment, its payer and the page on screen);
//  - PaymentDelete: the same payment deleted with its adjustments given back, and the refresh;
//  - ClientDues: a client's opening balance and open bills read as the entry dialog opens for it;
//  - PaymentReceipt: the receipt's balance read and its PDF built.
//
//     bench_payments [--shop=DIR] [benchmark flags]
//
// Without --shop the program builds a twentieth of the generated shop into a scratch folder first.

#include "bench_shop_folder.h"
#include "bench_timing.h"
#include "large_shop_generator.h"

#include "billing/payment_receipt_document.h"
#include "data/app_database.h"
#include "data/company_repository.h"
#include "data/payment_repository.h"
#include "data/payments_state.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

using namespace larkmend;
using Clock = std::chrono::steady_clock;
using bench::millisecondsSince;

namespace {

constexpr double kDefaultScale = 0.05;

struct Shop {
    data::Company company;
    data::Client client;
    QList<qint64> bills; // two bills of the client
    data::PaymentsState* payments = nullptr;
} g_shop;

QCoro::Task<void> openShop(bool build)
{
    const sqlite::Database db = co_await data::AppDatabase::instance().getDatabase();
    if (build) {
        auto generating = bench::generateScratchShop(bench::ShopSize().scaled(kDefaultScale), 26);
        co_await generating;
    }
    auto finding = data::CompanyRepository().findCompanyByName(QLatin1String(bench::kLargeShopName));
    const std::optional<data::Company> company = co_await finding;
    if (!company)
        co_return;
    g_shop.company = *company;
    // The client with the most bills: the longest list of dues.
    auto reading = db.rawQuery(QStringLiteral("SELECT client_id, COUNT(*) AS n FROM invoices WHERE company_id = ? "
                                              "GROUP BY client_id ORDER BY n DESC LIMIT 1"),
                               {*company->id});
    const sqlite::Rows top = co_await reading;
    const qint64 clientId = top.value(0).value(QStringLiteral("client_id")).toLongLong();
    auto clientReading = data::PaymentRepository().findPayer(*company->id, data::Id<data::Client>(clientId));
    const std::optional<data::Client> client = co_await clientReading;
    g_shop.client = client.value_or(data::Client{});
    auto billsReading =
        db.rawQuery(QStringLiteral("SELECT id FROM invoices WHERE company_id = ? AND client_id = ? LIMIT 2"),
                    {*company->id, clientId});
    for (const sqlite::Row& row : co_await billsReading)
        g_shop.bills << row.value(QStringLiteral("id")).toLongLong();
}

data::Payment benchPayment()
{
    data::Payment payment;
    payment.companyId = *g_shop.company.id;
    payment.clientId = *g_shop.client.id;
    payment.amount = 500.0;
    payment.paymentMode = QStringLiteral("UPI (₹300.0), Cash (₹200.0)");
    payment.date = QStringLiteral("2026-01-05");
    payment.type = QStringLiteral("Bill Adjustment");
    payment.createdAt = QStringLiteral("2026-01-05T10:00:00.000");
    return payment;
}

void PaymentSaveAndDelete(benchmark::State& state)
{
    const QList<data::PaymentAdjustment> adjustments{{.invoiceId = g_shop.bills.value(0), .amountAdjusted = 1.0},
                                                     {.invoiceId = g_shop.bills.value(1), .amountAdjusted = 1.0}};
    for (auto _ : state) {
        auto start = Clock::now();
        const bool saved = QCoro::waitFor(g_shop.payments->createPayment(benchPayment(), adjustments));
        const double saveMs = millisecondsSince(start);
        const std::optional<qint64> id = g_shop.payments->page().pageRows.value(0).id;
        if (!saved || !id) {
            state.SkipWithError("the payment was not stored");
            return;
        }
        start = Clock::now();
        QCoro::waitFor(g_shop.payments->deletePayment(*g_shop.company.id, data::Id<data::Payment>(*id)));
        const double deleteMs = millisecondsSince(start);
        state.SetIterationTime(saveMs / 1000.0);
        state.counters["save_and_refresh_ms"] = saveMs;
        state.counters["delete_and_refresh_ms"] = deleteMs;
    }
}

void ClientDues(benchmark::State& state)
{
    int bills = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const data::ClientDues dues = QCoro::waitFor(
            g_shop.payments->loadClientDues(*g_shop.company.id, data::Id<data::Client>(*g_shop.client.id)));
        state.SetIterationTime(millisecondsSince(start) / 1000.0);
        bills = int(dues.bills.size());
    }
    state.counters["open_bills"] = bills;
}

void PaymentReceipt(benchmark::State& state)
{
    const data::Payment payment = g_shop.payments->page().pageRows.value(0, benchPayment());
    for (auto _ : state) {
        const auto start = Clock::now();
        const QByteArray pdf =
            QCoro::waitFor(billing::buildPaymentReceiptPdf(*g_shop.payments, g_shop.client, g_shop.company, payment));
        state.SetIterationTime(millisecondsSince(start) / 1000.0);
        state.counters["bytes"] = double(pdf.size());
    }
}

} // namespace

int main(int argc, char** argv)
{
    bench::prepareScreensProgram();
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir scratch;
    const bench::ShopFolder shop = bench::prepareShopFolder(argc, argv, scratch);
    QCoro::waitFor(openShop(shop.build));
    if (!g_shop.company.id || !g_shop.client.id || g_shop.bills.size() < 2) {
        std::fprintf(stderr, "No shop in %s\n", qPrintable(shop.path));
        return 1;
    }

    data::PaymentsState payments;
    g_shop.payments = &payments;
    payments.setCurrentCompany(*g_shop.company.id);
    bench::waitForLoads(payments);
    std::printf("%lld payments\n", qint64(payments.page().totalCount));

    bench::registerTimed("PaymentSaveAndDelete", PaymentSaveAndDelete, 5);
    bench::registerTimed("ClientDues", ClientDues, 5);
    bench::registerTimed("PaymentReceipt", PaymentReceipt, 3);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    g_shop.payments = nullptr;
    QCoro::waitFor(data::AppDatabase::instance().closeAndEncryptDatabase());
    return 0;
}
