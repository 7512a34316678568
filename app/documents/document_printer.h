#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QPageLayout>
#include <QString>

#include <memory>

class QPrinter;
class QWidget;

namespace larkmend::billing {

// A4 portrait with 2 cm margins on all four sides: the page of direct printing.
QPageLayout directPrintPageLayout();

// Prints the PDF's pages on the printer as it is set up, one sheet a page, each page scaled to fit the printable
// area. The pages are drawn on a worker thread. A printer that reports failure raises AppError with the reason.
QCoro::Task<void> printPdf(std::shared_ptr<QPrinter> printer, QByteArray pdf);

// Prints the PDF straight to the installed printer of that name (platform::Printers) on directPrintPageLayout(),
// the job named `jobName`. A printer that is not installed or reports failure raises AppError with the reason.
QCoro::Task<void> printPdfDirectly(QByteArray pdf, QString printerName, QString jobName);

// Waits for the print job. When it fails, writes `consolePrefix` + the error to the console and, while the screen
// is shown, shows "Print failed: " + the error in red; the failure goes no further.
QCoro::Task<void> reportPrintFailure(QWidget* screen, QCoro::Task<void> printing, QString consolePrefix);

} // namespace larkmend::billing
