#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QPageLayout>
#include <QString>

#include <memory>

class QPrinter;

namespace larkmend::billing {

// A4 portrait with 2 cm margins on all four sides: the page of direct printing.
QPageLayout directPrintPageLayout();

// Prints the PDF's pages on the printer as it is set up, one sheet a page, each page scaled to fit the printable
// area. The pages are drawn on a worker thread. A printer that reports failure raises AppError with the reason.
QCoro::Task<void> printPdf(std::shared_ptr<QPrinter> printer, QByteArray pdf);

// Prints the PDF straight to the installed printer of that name (platform::Printers) on directPrintPageLayout(),
// the job named `jobName`. A printer that is not installed or reports failure raises AppError with the reason.
QCoro::Task<void> printPdfDirectly(QByteArray pdf, QString printerName, QString jobName);

} // namespace larkmend::billing
