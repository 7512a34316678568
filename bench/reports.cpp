// Exporting reports (the worker's part): the CSV text of 100,000 rows and the PDF of 5,000 rows, in the shape of
// a daybook (date, type, party, remarks, mode and amount).

#include "platform/pdf/pdf_element.h"
#include "platform/pdf/pdf_fonts.h"
#include "reports/export_progress.h"
#include "reports/report_csv.h"
#include "reports/report_pdf.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

using namespace larkmend;

namespace {

const QStringList kHeaders{QStringLiteral("Date"),    QStringLiteral("Type"), QStringLiteral("Party"),
                           QStringLiteral("Remarks"), QStringLiteral("Mode"), QStringLiteral("Amount")};

QList<QStringList> daybookRows(int count)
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
    const QList<QStringList> rows = daybookRows(int(state.range(0)));
    for (auto _ : state) {
        reports::ExportProgress progress(rows.size());
        benchmark::DoNotOptimize(reports::reportCsvText(kHeaders, rows, progress).toUtf8());
    }
}

void ReportPdf(benchmark::State& state)
{
    reports::ReportDocument report;
    report.company.name = QStringLiteral("Bright Repairs");
    report.company.address = QStringLiteral("MG Road, Kochi, Kerala 682011");
    report.company.gstin = QStringLiteral("32ABCDE1234F1Z5");
    report.title = QStringLiteral("Daybook - 2026-12-14");
    report.headers = kHeaders;
    report.rows = daybookRows(int(state.range(0)));
    report.generatedAt = QDateTime(QDate(2026, 12, 14), QTime(15, 5));
    for (auto _ : state) {
        reports::ExportProgress progress(report.rows.size());
        benchmark::DoNotOptimize(reports::reportPdf(report, progress));
    }
}

} // namespace

BENCHMARK(ReportCsv)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReportPdf)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    platform::pdf::setDocumentFontFolder(QStringLiteral(LARKMEND_DATA_DIR "/fonts"));
    platform::pdf::loadDocumentFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
