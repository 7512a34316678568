// The reports on a large shop:
// - the report pages' loads, each beside the same statements on the bare C API on the same file in the same run:
//   the daybook of a busy day, the payment modes and the profit and loss of a month and of a year (the figures
//   included), and the clients that owe;
// - the reports section opened on its hub, as the shell builds it for "reports";
// - the exports' worker part: the CSV text of 100,000 rows and the PDF of 5,000 rows, in the shape of a daybook.
//
//     bench_reports [--shop=<folder built by generate_shop>] [benchmark flags]
//
// Without --shop a shop of a twentieth of the full size is built in a temporary folder first. A third of the
// large company's repair jobs are given parts (one not billed), so the parts cost has texts to read.

#include "bare_rows.h"
#include "bench_timing.h"
#include "large_shop_generator.h"
#include "shop_bench_program.h"

#include "data/app_database.h"
#include "data/report_repository.h"
#include "data/repository_queries.h"
#include "platform/pdf/pdf_fonts.h"
#include "reports/daybook.h"
#include "reports/export_progress.h"
#include "reports/payment_mode_figures.h"
#include "reports/profit_loss_figures.h"
#include "reports/report_csv.h"
#include "reports/report_pdf.h"
#include "reports/reports_section.h"

#include <QApplication>
#include <QDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

using namespace larkmend;
using Clock = std::chrono::steady_clock;
using bench::millisecondsSince;

namespace {

constexpr double kDefaultScale = 0.05;

bench::LoggedInShop g_shop;

// What the report reads run on: the latest day with payments and a bare connection to the same file.
struct ReadShop {
    QDate lastDay;
    sqlite3* bare = nullptr;
};
ReadShop g_reads;

// One statement of a load as the bare side runs it: the SQL and what it binds.
struct BareRead {
    const char* sql;
    std::vector<BareArg> args;
};

std::string dayArg(QDate day)
{
    return day.toString(Qt::ISODate).toStdString();
}

// The arguments of a range of days after the company: the index's range, then the days themselves.
std::vector<BareArg> rangeArgs(QDate first, QDate last)
{
    return {sqlite3_int64(g_shop.companyId), dayArg(first), dayArg(last.addDays(1)), dayArg(first), dayArg(last)};
}

const char* const kPaymentsWithClient =
    "SELECT p.*, c.name AS client_name, (c.company_id = p.company_id AND c.is_deleted = 0) AS client_live "
    "FROM payments p LEFT JOIN clients c ON c.id = p.client_id "
    "WHERE p.company_id = ? AND p.date >= ? AND p.date < ? AND substr(p.date, 1, 10) BETWEEN ? AND ? "
    "ORDER BY p.date DESC, p.created_at DESC, p.id DESC";
const char* const kExpensesWithCategory =
    "SELECT e.*, c.name AS category_name FROM expenses e LEFT JOIN expense_categories c ON c.id = e.category_id "
    "WHERE e.company_id = ? AND e.date >= ? AND e.date < ? AND substr(e.date, 1, 10) BETWEEN ? AND ? "
    "ORDER BY e.date DESC, e.id DESC";
const char* const kPaymentTotals =
    "SELECT payment_mode, SUM(amount) AS total FROM payments "
    "WHERE company_id = ? AND date >= ? AND date < ? AND substr(date, 1, 10) BETWEEN ? AND ? "
    "GROUP BY payment_mode ORDER BY payment_mode";
const char* const kExpenseTotals =
    "SELECT c.name AS category_name, SUM(e.amount) AS total "
    "FROM expenses e LEFT JOIN expense_categories c ON c.id = e.category_id "
    "WHERE e.company_id = ? AND e.date >= ? AND e.date < ? AND substr(e.date, 1, 10) BETWEEN ? AND ? "
    "GROUP BY e.category_id ORDER BY category_name";
const char* const kPartsTexts =
    "SELECT parts_consumed FROM inward_entries "
    "WHERE company_id = ? AND created_at >= ? AND created_at < ? AND substr(created_at, 1, 10) BETWEEN ? AND ? "
    "AND parts_consumed IS NOT NULL AND parts_consumed != ''";
const char* const kOutstanding =
    "SELECT c.id AS client_id, c.name AS client_name, c.mobile AS mobile_no, b.total_invoiced, b.total_paid, "
    "b.total_invoiced - b.total_paid AS pending_amount "
    "FROM (SELECT client_id, SUM(total_amount) AS total_invoiced, SUM(paid_amount) AS total_paid FROM invoices "
    "WHERE company_id = ? AND is_deleted = 0 AND is_draft = 0 GROUP BY client_id) b "
    "JOIN clients c ON c.id = b.client_id WHERE c.company_id = ? AND c.is_deleted = 0 "
    "AND ROUND(b.total_invoiced * 100) > ROUND(b.total_paid * 100) ORDER BY pending_amount DESC, c.name, c.id";

// Times the bare statements, then the load, once per iteration, and reports both and their ratio.
void compare(benchmark::State& state, const std::vector<BareRead>& bare, const std::function<size_t()>& load)
{
    for (auto _ : state) {
        auto start = Clock::now();
        size_t bareRows = 0;
        for (const BareRead& read : bare)
            bareRows += bareQuery(g_reads.bare, read.sql, read.args);
        const double bareMs = millisecondsSince(start);
        start = Clock::now();
        const size_t rows = load();
        const double ms = millisecondsSince(start);
        state.SetIterationTime(ms / 1000.0);
        state.counters["ms"] = ms;
        state.counters["bare_ms"] = bareMs;
        state.counters["ratio"] = ms / bareMs;
        state.counters["rows"] = double(rows);
        state.counters["bare_rows"] = double(bareRows);
    }
}

void Daybook(benchmark::State& state)
{
    const data::ReportRepository repository;
    const QDate day = g_reads.lastDay;
    compare(state, {{kPaymentsWithClient, rangeArgs(day, day)}, {kExpensesWithCategory, rangeArgs(day, day)}}, [&] {
        const reports::Daybook daybook = QCoro::waitFor(reports::loadDaybook(repository, g_shop.companyId, day));
        return size_t(reports::daybookExportRows(daybook).size());
    });
}

void PaymentModes(benchmark::State& state, int days)
{
    const data::ReportRepository repository;
    const QDate first = g_reads.lastDay.addDays(1 - days);
    const QDate last = g_reads.lastDay;
    compare(state, {{kPaymentsWithClient, rangeArgs(first, last)}}, [&] {
        const QList<data::PaymentWithClient> payments =
            QCoro::waitFor(repository.paymentsWithClient(g_shop.companyId, first, last));
        benchmark::DoNotOptimize(reports::paymentModeTotals(payments).total);
        return size_t(payments.size());
    });
}

void ProfitLoss(benchmark::State& state, int days)
{
    const data::ReportRepository repository;
    const QDate first = g_reads.lastDay.addDays(1 - days);
    const QDate last = g_reads.lastDay;
    compare(state,
            {{kPaymentTotals, rangeArgs(first, last)},
             {kExpenseTotals, rangeArgs(first, last)},
             {kPartsTexts, rangeArgs(first, last)}},
            [&] {
                const reports::ProfitLoss figures =
                    QCoro::waitFor(reports::loadProfitLoss(repository, g_shop.companyId, first, last));
                benchmark::DoNotOptimize(figures.net());
                return size_t(figures.income.size() + figures.expenses.size());
            });
}

void ClientOutstanding(benchmark::State& state)
{
    const data::ReportRepository repository;
    const sqlite3_int64 company = g_shop.companyId;
    compare(state, {{kOutstanding, {company, company}}},
            [&] { return size_t(QCoro::waitFor(repository.clientOutstandingRows(company)).size()); });
}

// The section built and its hub drawn at the size the program opens in (its clients' load runs after).
void HubOpens(benchmark::State& state)
{
    for (auto _ : state) {
        const auto start = Clock::now();
        auto section = std::make_unique<reports::ReportsSection>(*g_shop.scope);
        section->resize(1200, 680);
        section->show();
        section->repaint();
        state.SetIterationTime(millisecondsSince(start) / 1000.0);
        QApplication::processEvents();
    }
}

const QStringList kExportHeaders{QStringLiteral("Date"),    QStringLiteral("Type"), QStringLiteral("Party"),
                                 QStringLiteral("Remarks"), QStringLiteral("Mode"), QStringLiteral("Amount")};

QList<QStringList> daybookShapedRows(int count)
{
    QList<QStringList> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i)
        rows.append({QStringLiteral("2026-12-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0')),
                     i % 3 == 0 ? QStringLiteral("Expense") : QStringLiteral("Payment"),
                     QStringLiteral("Client number %1").arg(i),
                     i % 5 == 0 ? QStringLiteral("Screen replaced, \"urgent\", paid at the counter")
                                : QStringLiteral("Payment for INV-%1").arg(i),
                     QStringLiteral("UPI (₹%1.0), Cash (₹250.0)").arg(i % 900),
                     QStringLiteral("%1.00").arg(i % 3 == 0 ? -(i % 700) : i % 9000)});
    return rows;
}

void ReportCsv(benchmark::State& state)
{
    const QList<QStringList> rows = daybookShapedRows(int(state.range(0)));
    for (auto _ : state) {
        reports::ExportProgress progress(rows.size());
        benchmark::DoNotOptimize(reports::reportCsvText(kExportHeaders, rows, progress).toUtf8());
    }
}

void ReportPdf(benchmark::State& state)
{
    reports::ReportDocument report;
    report.company.name = QStringLiteral("Bright Repairs");
    report.company.address = QStringLiteral("MG Road, Kochi, Kerala 682011");
    report.company.gstin = QStringLiteral("32ABCDE1234F1Z5");
    report.title = QStringLiteral("Daybook - 2026-12-14");
    report.headers = kExportHeaders;
    report.rows = daybookShapedRows(int(state.range(0)));
    report.generatedAt = QDateTime(QDate(2026, 12, 14), QTime(15, 5));
    for (auto _ : state) {
        reports::ExportProgress progress(report.rows.size());
        benchmark::DoNotOptimize(reports::reportPdf(report, progress));
    }
}

// Gives a third of the jobs their parts, finds the latest day with payments and opens the bare side.
QCoro::Task<void> prepareReads(QString folder)
{
    data::AppDatabase& database = data::AppDatabase::instance();
    const sqlite::Database db = co_await database.getDatabase();
    auto parts = db.execute(QStringLiteral("UPDATE inward_entries SET parts_consumed = "
                                           "'[{\"part\":\"Screen\",\"qty\":1,\"price\":450.0,\"isBillable\":false},"
                                           "{\"part\":\"Keyboard\",\"qty\":2,\"price\":150.0,\"isBillable\":true}]' "
                                           "WHERE company_id = ? AND id % 3 = 0"),
                            {g_shop.companyId});
    co_await parts;
    auto latest = data::rawQueryRows(
        database, QStringLiteral("SELECT MAX(date) AS day FROM payments WHERE company_id = ?"), {g_shop.companyId});
    const sqlite::Rows rows = co_await latest;
    g_reads.lastDay =
        rows.isEmpty() ? QDate()
                       : QDate::fromString(rows.first().value(QStringLiteral("day")).toString().left(10), Qt::ISODate);
    const QString path = QDir(folder).filePath(QStringLiteral("Larkmend/larkmend.db"));
    sqlite3_open_v2(path.toUtf8().constData(), &g_reads.bare, SQLITE_OPEN_READONLY, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    const int exitCode = bench::runShopBenchmarks(argc, argv, bench::ShopSize().scaled(kDefaultScale), 26, g_shop, [] {
        QCoro::waitFor(prepareReads(g_shop.folder));
        platform::pdf::setDocumentFontFolder(QStringLiteral(LARKMEND_DATA_DIR "/fonts"));
        platform::pdf::loadDocumentFonts();
        bench::registerTimed("Daybook/day", Daybook, 5);
        bench::registerTimed("PaymentModes/month", PaymentModes, 5, 30);
        bench::registerTimed("PaymentModes/year", PaymentModes, 5, 365);
        bench::registerTimed("ProfitLoss/month", ProfitLoss, 5, 30);
        bench::registerTimed("ProfitLoss/year", ProfitLoss, 5, 365);
        bench::registerTimed("ClientOutstanding", ClientOutstanding, 5);
        bench::registerTimed("HubOpens", HubOpens, 20);
        benchmark::RegisterBenchmark("ReportCsv", ReportCsv)->Arg(100000)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("ReportPdf", ReportPdf)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);
    });
    if (g_reads.bare)
        sqlite3_close(g_reads.bare);
    return exitCode;
}
