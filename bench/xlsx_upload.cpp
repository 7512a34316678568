// The client upload of a 5,000-row spreadsheet: reading the workbook (unzipping and parsing its parts on a
// worker thread), loading the country's states and checking every row, as the upload runs it before its summary.
// The reading alone is timed beside it. The workbook is written once by the application's own writer, with
// shared strings as spreadsheet programs write them and one row in ten failing a check.
//
//     bench_xlsx_upload [benchmark flags]

#include "jobs/client_upload.h"
#include "platform/console.h"
#include "platform/xlsx/xlsx_sheet_reader.h"
#include "platform/xlsx/xlsx_writer.h"
#include "ui/country_states.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace larkmend;

namespace {

constexpr int kRows = 5000;

QByteArray uploadWorkbook()
{
    static const QByteArray bytes = [] {
        const QStringList states = ui::builtInIndianStates();
        const QStringList types = {"Dealer", "walk-in", "PREMIUM"};
        const QStringList sources = {"Google", "reference", "Self-findout", ""};
        xlsx::XlsxWriter writer;
        const int sheet = writer.addSheet("Clients");
        const QStringList headers = {"Name",    "Type",  "Mobile", "State",           "Email",
                                     "Address", "GSTIN", "DOB",    "Opening Balance", "Source"};
        for (int column = 0; column < headers.size(); ++column)
            writer.writeText(sheet, 1, column + 1, headers.at(column));
        for (int index = 0; index < kRows; ++index) {
            const int row = index + 2;
            const bool failing = index % 10 == 9;
            writer.writeText(sheet, row, 1, QStringLiteral("Client %1 Sharma").arg(index));
            writer.writeText(sheet, row, 2, types.at(index % types.size()));
            writer.writeText(sheet, row, 3, QStringLiteral("98%1").arg(index, failing ? 7 : 8, 10, QLatin1Char('0')));
            writer.writeText(sheet, row, 4, states.at(index % states.size()).toLower());
            writer.writeText(sheet, row, 5, QStringLiteral("client%1@example.com").arg(index));
            writer.writeText(sheet, row, 6, QStringLiteral("%1 MG Road, Ward %2").arg(index).arg(index % 40));
            writer.writeText(sheet, row, 7,
                             QStringLiteral("07AAAAA%1A1Z1").arg(index % 10000, 4, 10, QLatin1Char('0')));
            writer.writeText(sheet, row, 8,
                             QStringLiteral("19%1-0%2-1%3").arg(50 + index % 50).arg(1 + index % 9).arg(index % 10));
            writer.writeNumber(sheet, row, 9, (index % 100) * 25.5);
            writer.writeText(sheet, row, 10, sources.at(index % sources.size()));
        }
        return writer.finish();
    }();
    return bytes;
}

void ReadAndCheck5000Rows(benchmark::State& state)
{
    const QByteArray workbook = uploadWorkbook();
    qsizetype valid = 0;
    for (auto _ : state) {
        const jobs::ClientUploadCheck check = QCoro::waitFor(jobs::checkClientUpload(workbook, 1, "India"));
        valid = check.clients.size();
        if (valid + check.failures.size() != kRows) {
            state.SkipWithError("rows lost");
            return;
        }
    }
    state.counters["valid"] = double(valid);
    state.counters["workbook_kb"] = double(workbook.size()) / 1024;
    state.counters["rows_per_s"] = benchmark::Counter(double(kRows), benchmark::Counter::kIsIterationInvariantRate);
}

void Read5000Rows(benchmark::State& state)
{
    const QByteArray workbook = uploadWorkbook();
    for (auto _ : state) {
        const QList<xlsx::SheetRow> rows = QCoro::waitFor(xlsx::readSheetRows(workbook));
        if (rows.size() != kRows + 1) {
            state.SkipWithError("rows lost");
            return;
        }
    }
}

} // namespace

BENCHMARK(ReadAndCheck5000Rows)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Read5000Rows)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    platform::setConsoleSink([](const QString&) {}); // the benchmark's table is the only output
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
