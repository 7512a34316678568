#pragma once

#include "platform/pdf/pdf_element.h"

#include <QByteArray>
#include <QCoroTask>
#include <QMarginsF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <vector>

namespace larkmend::platform::pdf {

// The header or footer of a page, made for its number (from 1) and the document's page count.
using PageSlot = std::function<ElementPtr(int page, int pageCount)>;

// A run of A4 pages: the body blocks flow from page to page; a block that does not fit in the rest of a page
// starts on the next one, and a block that can be cut (a table) is cut there and continues. A block taller
// than a whole page that cannot be cut is placed at the top of a page of its own.
struct PageFlow {
    QMarginsF margins;
    PageSlot header; // none for no header
    PageSlot footer;
    std::vector<ElementPtr> body;
    // A frame of this width drawn round each page's header and body; none when 0.
    qreal frameWidth = 0;
    // The flow's pages turned on their side (A4 landscape) for tables too wide for upright pages.
    bool landscape = false;
};

// The size in points of a page of the flow.
QSizeF pageSize(const PageFlow& flow);

// Lays the flows out on A4 pages, one after another, and writes the PDF. The page count is known before the
// pages are painted (the layout runs until the count it assumed is the count it makes).
QByteArray renderPdf(const std::vector<PageFlow>& flows, const QString& title);

// Runs a document build (layout and serialisation) on a worker thread and resumes the caller with its bytes;
// a failure of the build is raised again in the caller. The document faces are registered first.
QCoro::Task<QByteArray> buildOnWorker(std::function<QByteArray()> build);

} // namespace larkmend::platform::pdf
