#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace larkmend::test {

// The text of each page of a PDF, as a reader extracts it; empty when the bytes are not a PDF.
QStringList pdfPageTexts(const QByteArray& pdf);

// The size of a page in points.
QSizeF pdfPageSize(const QByteArray& pdf, int page);

// A page drawn at `dpi`; a null image when the bytes are not a PDF.
QImage renderPdfPage(const QByteArray& pdf, int page, int dpi);

// The codes zbarimg reads on a page rendered at 300 dpi, one per line. zbarimg reports a one-dimensional code
// once however often the page repeats it, and guesses the character set of a QR code's bytes.
QStringList decodeCodesOnPage(const QByteArray& pdf, int page);

// The same for the part of the page in `area` (points from the page's top left), rendered at `dpi` as a printer
// of that resolution prints it: every edge on whole dots, nothing smoothed.
QStringList decodeCodesInArea(const QByteArray& pdf, int page, const QRectF& area, int dpi);

// zbarimg's output (with its options before the image) for an image drawn on white: each code's text on a line.
QByteArray scanImage(const QImage& image, QStringList options = {});

// The bytes of the one code on a page, read as UTF-8 as they stand (no character set guessed, so "₹" in a
// QR code reads back as "₹"); empty when no code is found. A page with several codes gives them run together.
QString decodeOnlyCodeOnPage(const QByteArray& pdf, int page);

} // namespace larkmend::test
