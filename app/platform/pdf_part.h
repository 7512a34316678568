#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QWidget>
#include <QtPlugin>

#include <memory>

namespace larkmend::platform {

// A PDF document's pages as Qt PDF reads them. Used on the thread that read them.
class PdfPages {
public:
    virtual ~PdfPages() = default;

    virtual int pageCount() const = 0;
    virtual QSizeF pagePointSize(int page) const = 0;
    // The page drawn at `size` pixels, transparent where the page draws nothing.
    virtual QImage render(int page, const QSize& size) = 0;
};

// Reading and showing PDF documents: Qt PDF, in the application part "pdf_part".
class PdfPart {
public:
    virtual ~PdfPart() = default;

    // The pages of `pdf`; none when it cannot be read or has no page. Any thread.
    virtual std::unique_ptr<PdfPages> readPdf(const QByteArray& pdf) const = 0;
    // A view of `pdf`'s pages one under the other, fitted to the view's width, owned by `parent`.
    virtual QWidget* createPdfView(const QByteArray& pdf, QWidget* parent) const = 0;
};

// The PDF part, loaded on first use; throws AppError when it cannot be. UI thread only.
PdfPart& pdfPart();

} // namespace larkmend::platform

Q_DECLARE_INTERFACE(larkmend::platform::PdfPart, "org.larkmend.PdfPart/1")
