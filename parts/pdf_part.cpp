#include "platform/pdf_part.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QPdfView>

namespace larkmend::parts {

namespace {

// A document read from bytes it keeps: Qt PDF reads the pages from its buffer as they are needed.
class BufferedPdf : public QPdfDocument {
public:
    BufferedPdf(const QByteArray& pdf, QObject* parent)
        : QPdfDocument(parent)
        , m_pdf(pdf)
        , m_buffer(&m_pdf)
    {
        m_buffer.open(QIODevice::ReadOnly);
        load(&m_buffer);
    }

    // The document lets go of its buffer before the buffer goes.
    ~BufferedPdf() override { close(); }

private:
    QByteArray m_pdf;
    QBuffer m_buffer;
};

class BufferedPdfPages : public platform::PdfPages {
public:
    explicit BufferedPdfPages(const QByteArray& pdf)
        : m_document(pdf, nullptr)
    {
    }

    bool isReadable() const { return m_document.status() == QPdfDocument::Status::Ready && pageCount() > 0; }
    int pageCount() const override { return m_document.pageCount(); }
    QSizeF pagePointSize(int page) const override { return m_document.pagePointSize(page); }
    QImage render(int page, const QSize& size) override { return m_document.render(page, size); }

private:
    BufferedPdf m_document;
};

// The view lets go of its document before the document, its child, goes.
class PdfPagesView : public QPdfView {
public:
    PdfPagesView(const QByteArray& pdf, QWidget* parent)
        : QPdfView(parent)
    {
        setDocument(new BufferedPdf(pdf, this));
        setPageMode(QPdfView::PageMode::MultiPage);
        setZoomMode(QPdfView::ZoomMode::FitToWidth);
    }

    ~PdfPagesView() override { setDocument(nullptr); }
};

} // namespace

// PDF documents through Qt PDF.
class QtPdfPart : public QObject, public platform::PdfPart {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.larkmend.PdfPart/1")
    Q_INTERFACES(larkmend::platform::PdfPart)

public:
    std::unique_ptr<platform::PdfPages> readPdf(const QByteArray& pdf) const override
    {
        auto pages = std::make_unique<BufferedPdfPages>(pdf);
        if (!pages->isReadable())
            return nullptr;
        return pages;
    }

    QWidget* createPdfView(const QByteArray& pdf, QWidget* parent) const override
    {
        return new PdfPagesView(pdf, parent);
    }
};

} // namespace larkmend::parts

#include "pdf_part.moc"
