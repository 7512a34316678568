// The reports on a large shop: the reports section opened on its hub, as the shell builds it for "reports", and
// the exports' worker part: the CSV text of 100,000 rows and the PDF of 5,000 rows, in the shape of a daybook
// (date, type, party, remarks, mode and amount).
//
//     bench_reports [--shop=<folder built by generate_shop>] [benchmark flags]
//
// Without --shop a shop of a twentieth of the full size is built in a temporary folder first.

#include "bench_timing.h"
#include "large_shop_generator.h"
#include "shop_bench_program.h"

#include "platform/pdf/pdf_fonts.h"
#include "reports/export_progress.h"
#include "reports/report_csv.h"
#include "reports/report_pdf.h"
#include "reports/reports_section.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

using namespace larkmend;
using Clock = std::chrono::steady_clock;
using bench::millisecondsSince;

namespace {

constexpr double kDefaultScale = 0.05;

bench::LoggedInShop g_shop;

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

} // namespace

int main(int argc, char** argv)
{
    return bench::runShopBenchmarks(argc, argv, bench::ShopSize().scaled(kDefaultScale), 40, g_shop, [] {
        platform::pdf::setDocumentFontFolder(QStringLiteral(LARKMEND_DATA_DIR "/fonts"));
        platform::pdf::loadDocumentFonts();
        bench::registerTimed("HubOpens", HubOpens, 20);
        benchmark::RegisterBenchmark("ReportCsv", ReportCsv)->Arg(100000)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("ReportPdf", ReportPdf)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);
    });
}
