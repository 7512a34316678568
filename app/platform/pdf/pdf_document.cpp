/*
 * Turns flows of elements into the bytes of an A4 PDF in two stages. Pagination first gives every
 * element a page and a rectangle, repeating the whole layout while the page count that headers and
 * footers were told proves wrong. Rendering then walks the finished pages in order, painting the
 * elements and drawing the frame over them, without measuring anything again.
 */
#include "platform/pdf/pdf_document.h"

#include "platform/background_task.h"
#include "platform/pdf/pdf_fonts.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace larkmend::platform::pdf {

namespace {

struct Placed {
    ElementPtr element;
    QRectF rect;
};

struct Page {
    std::vector<Placed> items;
    bool landscape = false;
    QRectF frame; // empty when the flow has no frame
    qreal frameWidth = 0;
};

// Lays flows out one after another into a single list of pages. Each flow starts on a new page,
// while page numbers run on across flows.
class Paginator {
public:
    explicit Paginator(int assumedCount)
        : m_assumedCount(assumedCount)
    {
    }

    void addFlow(const PageFlow& flow)
    {
        m_flow = &flow;
        startPage();
        m_continued = false;
        for (const ElementPtr& block : flow.body)
            place(block);
        finishPage();
    }

    // Callable only on an rvalue, because it empties the paginator.
    std::vector<Page> pages() && { return std::move(m_pages); }

private:
    qreal width() const { return pageSize(*m_flow).width() - m_flow->margins.left() - m_flow->margins.right(); }
    // Counts the page just added, so the first is number 1; startPage therefore appends the page
    // before it asks for the header.
    int pageNumber() const { return int(m_pages.size()); }

    void startPage()
    {
        m_pages.emplace_back();
        m_pages.back().landscape = m_flow->landscape;
        const QMarginsF& margins = m_flow->margins;
        m_top = margins.top();
        m_y = m_top;
        m_bottom = pageSize(*m_flow).height() - margins.bottom();
        if (m_flow->header) {
            const ElementPtr header = m_flow->header(pageNumber(), m_assumedCount);
            const qreal height = header->heightFor(width());
            m_pages.back().items.push_back({header, QRectF(margins.left(), m_y, width(), height)});
            m_y += height;
        }
        if (m_flow->footer) {
            const ElementPtr footer = m_flow->footer(pageNumber(), m_assumedCount);
            const qreal height = footer->heightFor(width());
            // The footer takes its height from the body's room: with a lower limit of 800 and a
            // footer of 30, the body ends and the footer starts at 770.
            m_bottom -= height;
            m_pages.back().items.push_back({footer, QRectF(margins.left(), m_bottom, width(), height)});
        }
        // While m_y still equals m_bodyStart, no body space has been used on this page; place
        // relies on this before it breaks a page.
        m_bodyStart = m_y;
        m_contentBottom = m_y;
    }

    void finishPage()
    {
        Page& page = m_pages.back();
        // The frame closes under the last block: a gap that ended the page is not part of it.
        if (m_flow->frameWidth > 0) {
            page.frameWidth = m_flow->frameWidth;
            // The frame runs from the top margin, so it takes in the header: a top of 40 and
            // content ending at 300 make it 260 high.
            page.frame = QRectF(m_flow->margins.left(), m_top, width(), m_contentBottom - m_top);
        }
    }

    void newPage()
    {
        finishPage();
        startPage();
        // Set only after a break within a flow; addFlow clears it, so a gap that opens a flow
        // keeps its space.
        m_continued = true;
    }

    void put(const ElementPtr& element, qreal height)
    {
        m_pages.back().items.push_back({element, QRectF(m_flow->margins.left(), m_y, width(), height)});
        m_y += height;
        m_contentBottom = m_y;
    }

    void place(ElementPtr block)
    {
        // A gap adds no item and leaves m_contentBottom alone. It is cut to the room left: a gap
        // of 25 with 10 remaining takes 10.
        if (block->isGap()) {
            // A gap that a page break brought to the top of a page is dropped; elsewhere it holds its space.
            if (!m_continued || m_y > m_bodyStart)
                m_y = std::min(m_bottom, m_y + block->heightFor(width()));
            return;
        }
        while (true) {
            const qreal height = block->heightFor(width());
            const qreal room = m_bottom - m_y;
            // The small tolerance lets a block that exactly fills the room fit despite rounding in
            // the sums.
            if (height <= room + 1e-6) {
                put(block, height);
                return;
            }
            // A split fills this page with the head and loops with the tail, which may be split
            // again; the loop relies on tails getting shorter.
            if (const std::optional<Element::Parts> parts = block->splitAt(width(), room)) {
                put(parts->head, parts->head->heightFor(width()));
                newPage();
                block = parts->tail;
                continue;
            }
            // Breaking an unused page would only bring the same room again, without end.
            if (m_y > m_bodyStart) {
                newPage();
                continue;
            }
            // Taller than a whole page and not to be cut: it stands alone on its page.
            put(block, height);
            return;
        }
    }

    int m_assumedCount;
    const PageFlow* m_flow = nullptr;
    std::vector<Page> m_pages;
    qreal m_top = 0;
    qreal m_y = 0;
    qreal m_bodyStart = 0;
    qreal m_contentBottom = 0;
    bool m_continued = false;
    qreal m_bottom = 0;
};

std::vector<Page> paginate(const std::vector<PageFlow>& flows)
{
    // The header and footer may depend on the page count: lay out again until the count holds.
    int assumed = 1;
    for (int attempt = 0;; ++attempt) {
        Paginator paginator(assumed);
        for (const PageFlow& flow : flows)
            paginator.addFlow(flow);
        std::vector<Page> pages = std::move(paginator).pages();
        // If a pass assuming 1 page yields 3, the next assumes 3 and is returned if it yields 3
        // again. Attempts 0 to 3 allow four passes; the last is returned even when the count still
        // differs.
        if (int(pages.size()) == assumed || attempt == 3)
            return pages;
        assumed = int(pages.size());
    }
}

QPageLayout::Orientation orientation(const Page& page)
{
    return page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
}

} // namespace

QSizeF pageSize(const PageFlow& flow)
{
    return flow.landscape ? QSizeF(kA4Height, kA4Width) : QSizeF(kA4Width, kA4Height);
}

QByteArray renderPdf(const std::vector<PageFlow>& flows, const QString& title)
{
    const std::vector<Page> pages = paginate(flows);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block destroys the painter and then the writer, which completes the PDF,
        // before the bytes are returned.
        QPdfWriter writer(&buffer);
        writer.setResolution(kDeviceDpi);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // The first page begins with the painter, so its orientation must be set before that.
        if (!pages.empty())
            writer.setPageOrientation(orientation(pages.front()));
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Larkmend"));
        QPainter painter(&writer);
        Canvas canvas(painter);
        for (std::size_t i = 0; i < pages.size(); ++i) {
            if (i > 0) {
                // The next page's orientation is set before it is started.
                writer.setPageOrientation(orientation(pages[i]));
                writer.newPage();
            }
            for (const Placed& placed : pages[i].items)
                placed.element->paint(canvas, placed.rect);
            if (pages[i].frameWidth > 0) {
                const qreal half = pages[i].frameWidth / 2;
                // Moving the lines in by half their width keeps strokes centred on them within the
                // frame: a width of 2 moves each side by 1.
                const QRectF frame = pages[i].frame.adjusted(half, half, -half, -half);
                canvas.line(frame.topLeft(), frame.topRight(), pages[i].frameWidth, Qt::black);
                canvas.line(frame.bottomLeft(), frame.bottomRight(), pages[i].frameWidth, Qt::black);
                canvas.line(frame.topLeft(), frame.bottomLeft(), pages[i].frameWidth, Qt::black);
                canvas.line(frame.topRight(), frame.bottomRight(), pages[i].frameWidth, Qt::black);
            }
        }
    }
    return bytes;
}

QCoro::Task<QByteArray> buildOnWorker(std::function<QByteArray()> build)
{
    // Runs on the calling thread before the work is handed over, so the fonts are requested ahead
    // of any layout.
    loadDocumentFonts();
    return runInBackground<QByteArray>(std::move(build));
}

} // namespace larkmend::platform::pdf
