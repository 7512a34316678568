#pragma once

#include "data/company_records.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace larkmend::reports {

class ExportProgress;

// The export of every report page: the page hands over its title, headers and rows (numbers already formatted)
// and the user picks CSV or PDF. Without a company it shows "Company details missing." and stops; otherwise it
// opens the format chooser over the page and returns at once: the export runs from the chooser, and closing the
// chooser does nothing.
void exportReport(QWidget* context, std::optional<data::Company> company, QList<QStringList> rows, QStringList headers,
                  QString title);

// One export: it writes through the progress it is given and asks for a file as it goes.
using ExportAction = std::function<QCoro::Task<void>(std::shared_ptr<ExportProgress>)>;

// Exports of at least this many rows show how many rows are done and offer "Cancel".
inline constexpr qsizetype kLongExportRows = 1000;

// Runs the export behind the modal "Generating Export..." dialog, which only this run closes, whatever opened
// over it meanwhile. A failure goes to the console as "Export failed: <error>" and, while the page is shown, to a
// red message bar. A cancelled export closes the dialog at once and writes nothing.
QCoro::Task<void> runExportWithProgress(QWidget* context, qsizetype rows, ExportAction action);

// Builds the CSV text on a worker and asks where to save it ("Save Excel/CSV File", the file name stem +
// ".csv"). Cancelling the dialog writes nothing; a failing dialog or write only prints "Error saving CSV via
// file picker: <error>".
QCoro::Task<void> exportReportCsv(QWidget* context, QString title, QStringList headers, QList<QStringList> rows,
                                  std::shared_ptr<ExportProgress> progress);

// Lays the PDF out on a worker and hands it to the document kit's save dialog under the stem + ".pdf".
QCoro::Task<void> exportReportPdf(QWidget* context, data::Company company, QString title, QStringList headers,
                                  QList<QStringList> rows, std::shared_ptr<ExportProgress> progress);

// The exported file's name without its extension: the title with every space made "_", then "_" and the day as
// yyyyMMdd ("Daybook - 2026-12-14" on 14 Dec 2026 gives "Daybook_-_2026-12-14_20261214").
QString reportFileStem(const QString& title, const QDate& day);

} // namespace larkmend::reports
