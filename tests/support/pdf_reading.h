#pragma once

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace larkmend::test {

// The text of each page of a PDF, as a reader extracts it; empty when the bytes are not a PDF.
QStringList pdfPageTexts(const QByteArray& pdf);

// The size of a page in points.
QSizeF pdfPageSize(const QByteArray& pdf, int page);

// The codes zbarimg reads on a page rendered at 300 dpi, one per line.
QStringList decodeCodesOnPage(const QByteArray& pdf, int page);

} // namespace larkmend::test
