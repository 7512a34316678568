/*
 * Turns a PDF into page images, paints them onto a printer off the calling thread and carries the
 * outcome back through coroutines. printPdfDirectly opens and sets up the printer, then hands it
 * to printPdf, which runs printPages in the thread pool and turns a non-empty reason into an
 * AppError. reportPrintFailure stands at the outer end: it awaits a print task and turns the
 * exception into a console line and an on-screen message.
 */
#include "documents/document_printer.h"

#include "platform/app_error.h"
#include "platform/console.h"
#include "platform/pdf_part.h"
#include "platform/printers.h"
#include "ui/message_bar.h"

#include <QCoroFuture>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <memory>

namespace larkmend::billing {

namespace {

// Pages are drawn as images; more than this resolution only makes the job larger, not sharper on paper.
constexpr int kMaxRenderDpi = 300;
constexpr qreal kPointsPerInch = 72.0;

// Empty when the printer took every page, else why not. Runs on a worker thread.
QString printPages(QPrinter& printer, const platform::PdfPart& pdfPart, const QByteArray& pdf)
{
    const std::unique_ptr<platform::PdfPages> document = pdfPart.readPdf(pdf);
    if (!document)
        return QStringLiteral("the document could not be read");

    QPainter painter;
    if (!painter.begin(&printer))
        return QStringLiteral("the printer could not start the job");
    // Only the image resolution is capped; the area below stays in the printer's own pixels. On a
    // 600 dpi printer, a page of 595 x 842 points is rendered at 300 dpi as 2479 x 3508 pixels,
    // and the painter enlarges that image to fit the area.
    const int dpi = std::min(printer.resolution(), kMaxRenderDpi);
    const QRectF area = printer.pageLayout().paintRectPixels(printer.resolution());
    for (int page = 0; page < document->pageCount(); ++page) {
        // begin() has already opened the first page, so a new one is asked for only between pages;
        // asking on page 0 as well would put a blank sheet in front.
        if (page > 0 && !printer.newPage()) {
            painter.end();
            return QStringLiteral("the printer refused page %1").arg(page + 1);
        }
        const QSizeF points = document->pagePointSize(page);
        const QSize pixels = (points * dpi / kPointsPerInch).toSize();
        // Drawn on white: some printer drivers print a transparent background black.
        QImage image(pixels, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter(&image).drawImage(0, 0, document->render(page, pixels));
        QSizeF fitted = points;
        fitted.scale(area.size(), Qt::KeepAspectRatio);
        // The painter's origin is the printable area's corner; centre the page within it.
        const QRectF target(QPointF((area.width() - fitted.width()) / 2, (area.height() - fitted.height()) / 2),
                            fitted);
        painter.drawImage(target, image);
    }
    // end() comes first because it finishes the job; the state read after it covers errors raised
    // up to that point.
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        return QStringLiteral("the printer reported an error");
    return {};
}

} // namespace

QPageLayout directPrintPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                       QPageLayout::Millimeter);
}

QCoro::Task<void> printPdf(std::shared_ptr<QPrinter> printer, QByteArray pdf)
{
    const platform::PdfPart* pdfPart = &platform::pdfPart();
    // The lambda holds its own copies of the shared pointer and the bytes, so both live until the
    // worker is done with them.
    QFuture<QString> printing =
        QtConcurrent::run([printer, pdfPart, pdf] { return printPages(*printer, *pdfPart, pdf); });
    const QString failure = co_await printing;
    if (!failure.isEmpty())
        throw platform::AppError(failure);
}

QCoro::Task<void> printPdfDirectly(QByteArray pdf, QString printerName, QString jobName)
{
    std::shared_ptr<QPrinter> printer = platform::Printers::instance().open(printerName);
    if (!printer)
        throw platform::AppError(QStringLiteral("the printer \"%1\" is not installed").arg(printerName));
    printer->setDocName(jobName);
    printer->setFullPage(false);
    if (!printer->setPageLayout(directPrintPageLayout()))
        throw platform::AppError(QStringLiteral("the printer \"%1\" cannot print on A4").arg(printerName));
    // All printer settings are made before this call, because from here the worker thread uses the
    // printer.
    auto printing = printPdf(printer, pdf);
    co_await printing;
}

QCoro::Task<void> reportPrintFailure(QWidget* screen, QCoro::Task<void> printing, QString consolePrefix)
{
    // The widget may be destroyed while the job is awaited; the QPointer then reads null and only
    // the console line is written.
    const QPointer<QWidget> shown(screen);
    QString failure;
    try {
        co_await printing;
    } catch (const std::exception& error) {
        failure = platform::describeError(error);
    }
    if (failure.isEmpty())
        co_return;
    platform::consoleLine(consolePrefix + failure);
    if (shown)
        ui::showMessage(shown, QStringLiteral("Print failed: ") + failure, ui::Tone::Failure);
}

} // namespace larkmend::billing
