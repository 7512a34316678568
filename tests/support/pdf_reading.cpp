/*
 * Reads PDFs back for tests, as text, page sizes, images or decoded bar codes. Each entry point
 * writes the bytes to a temporary folder and loads them through openPdf(). The code readers go on
 * through scanPage(), which renders a page, and scanImage(), which hands the picture to the
 * zbarimg program. Failures come back as empty values, not as errors.
 */
#include "pdf_reading.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace larkmend::test {

namespace {

// QPdfDocument reads a file at once; a device it reads in the background.
std::unique_ptr<QPdfDocument> openPdf(const QByteArray& pdf, QTemporaryDir& dir)
{
    // The document is loaded from a file in the caller's folder, so callers declare the folder
    // first: locals are destroyed in reverse order, and the document goes before its file does.
    const QString path = dir.filePath(QStringLiteral("document.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
        return nullptr;
    // Closing flushes buffered bytes; without it the load below could meet a truncated file.
    file.close();
    auto document = std::make_unique<QPdfDocument>();
    if (document->load(path) != QPdfDocument::Error::None)
        return nullptr;
    return document;
}

} // namespace

QStringList pdfPageTexts(const QByteArray& pdf)
{
    QTemporaryDir dir;
    const std::unique_ptr<QPdfDocument> document = openPdf(pdf, dir);
    QStringList pages;
    if (!document)
        return pages;
    // A page without text still adds an entry, so the list index stays equal to the page number.
    for (int page = 0; page < document->pageCount(); ++page)
        pages << document->getAllText(page).text();
    return pages;
}

QSizeF pdfPageSize(const QByteArray& pdf, int page)
{
    QTemporaryDir dir;
    const std::unique_ptr<QPdfDocument> document = openPdf(pdf, dir);
    return document ? document->pagePointSize(page) : QSizeF();
}

QImage renderPdfPage(const QByteArray& pdf, int page, int dpi)
{
    QTemporaryDir dir;
    const std::unique_ptr<QPdfDocument> document = openPdf(pdf, dir);
    // A point is 1/72 inch, so an A4 page of 595 x 842 points at 300 dpi becomes 2479 x 3508
    // pixels.
    return document ? document->render(page, (document->pagePointSize(page) * dpi / 72.0).toSize()) : QImage();
}

namespace {

// zbarimg's output for the page rendered at 300 dpi (or the area at `dpi`, aliased), with its options before the
// image.
QByteArray scanPage(const QByteArray& pdf, int page, QStringList options, const QRectF& area = {}, int dpi = 300)
{
    QTemporaryDir dir;
    const std::unique_ptr<QPdfDocument> document = openPdf(pdf, dir);
    if (!document)
        return {};
    const QSizeF points = document->pagePointSize(page);
    const qreal scale = dpi / 72.0;
    QImage image;
    // The default area is empty and means the whole page, drawn with the usual smoothing.
    if (area.isEmpty()) {
        image = document->render(page, (points * scale).toSize());
    } else {
        QPdfDocumentRenderOptions render;
        render.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::PathAliased |
                              QPdfDocumentRenderOptions::RenderFlag::TextAliased);
        render.setScaledSize((points * scale).toSize());
        // The clip is in pixels of the scaled page and is widened outwards to whole ones. At 203
        // dpi an area from x = 10 that is 100 points wide spans 28.19 to 310.14, giving pixels 28
        // to 311, a width of 283.
        const QRect clip = QRectF(area.topLeft() * scale, area.size() * scale).toAlignedRect();
        render.setScaledClipRect(clip);
        image = document->render(page, clip.size(), render);
    }
    return scanImage(image, std::move(options));
}

} // namespace

QByteArray scanImage(const QImage& image, QStringList options)
{
    QTemporaryDir dir;
    // A rendered page can have a transparent background; painting it over white gives the codes
    // the light ground they need.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
    }
    const QString png = dir.filePath(QStringLiteral("page.png"));
    if (!flat.save(png))
        return {};
    QProcess zbar;
    // --raw leaves out the code type before each text and -q the status lines, so the output holds
    // only the codes' contents.
    zbar.start(QStringLiteral("zbarimg"), options << QStringLiteral("--raw") << QStringLiteral("-q") << png);
    // False when zbarimg cannot be started as well as after 30 seconds, so a machine without the
    // program gives the same empty result as a page without codes.
    if (!zbar.waitForFinished(30000))
        return {};
    return zbar.readAllStandardOutput();
}

QStringList decodeCodesOnPage(const QByteArray& pdf, int page)
{
    return QString::fromUtf8(scanPage(pdf, page, {})).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList decodeCodesInArea(const QByteArray& pdf, int page, const QRectF& area, int dpi)
{
    return QString::fromUtf8(scanPage(pdf, page, {}, area, dpi)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString decodeOnlyCodeOnPage(const QByteArray& pdf, int page)
{
    return QString::fromUtf8(scanPage(pdf, page, {QStringLiteral("-Sbinary")}));
}

} // namespace larkmend::test
