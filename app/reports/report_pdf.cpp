/*
 * Lays a report out as a PDF: a company header and a numbered footer on the pages, and one table
 * as the body. cells() turns the values into table cells and measures them in the same pass, and
 * reportPdf derives the column shares from those widths before it renders. Rows are counted on the
 * progress as their cells are built, and the rendering comes after that.
 */
#include "reports/report_pdf.h"

#include "documents/pdf_document_service.h"
#include "reports/export_progress.h"

#include <QLocale>

#include <algorithm>

namespace larkmend::reports {

using namespace platform::pdf;
namespace DocumentColor = billing::DocumentColor;
using billing::PdfDocumentService;

namespace {

constexpr qreal kMargin = 32;
constexpr QSizeF kLogoBox{80, 40};
constexpr qreal kCellPadding = 5;
constexpr qreal kMinRowHeight = 24;
constexpr QColor kTitleColor{0x42, 0x42, 0x42};
// No column takes more than this part of the width, however long its texts: a column of remarks must leave
// the amounts room.
constexpr qreal kWidestColumnPart = 0.4;
constexpr qreal kNarrowestColumn = 36;

const TextStyle kHeaderStyle{.size = 9, .bold = true, .color = Qt::white};
const TextStyle kBodyStyle{.size = 8};
const TextStyle kFooterStyle{.size = 8, .color = DocumentColor::footer};

ElementPtr cell(const QString& value, const TextStyle& style)
{
    return box(text(value, style), {.padding = QMarginsF(kCellPadding, kCellPadding, kCellPadding, kCellPadding)});
}

ElementPtr pageHeader(const data::Company& company, const std::optional<QImage>& logo, const QString& title)
{
    // The name always stands here, while an empty address or GSTIN adds no line, so the header
    // leaves no blank space for it.
    std::vector<ElementPtr> left{text(company.name, {.size = 20, .bold = true, .color = DocumentColor::blue})};
    if (!company.address.isEmpty())
        left.push_back(text(company.address, {.size = 10}));
    if (!company.gstin.isEmpty())
        left.push_back(text(QStringLiteral("GSTIN: ") + company.gstin, {.size = 10, .bold = true}));
    std::vector<ElementPtr> right;
    if (logo) {
        right.push_back(std::make_shared<Picture>(*logo, kLogoBox, Qt::AlignRight | Qt::AlignVCenter));
        right.push_back(gap(8));
    }
    right.push_back(text(title.toUpper(), {.size = 14, .bold = true, .color = kTitleColor}, Qt::AlignRight));
    // Both halves get an equal share of the width, so a long company name wraps in its own half
    // instead of pushing the title aside.
    return column({row({RowItem::share(column(std::move(left)), 1),
                        RowItem::share(column(std::move(right), CrossAlign::End), 1)}),
                   gap(10), std::make_shared<Rule>(1, DocumentColor::lightBlue, 1)});
}

ElementPtr pageFooter(const QString& companyName, int page, int pageCount)
{
    return column({std::make_shared<Rule>(0.5, DocumentColor::footerRule, 0.5), gap(4),
                   row({RowItem::share(text(companyName, kFooterStyle), 1),
                        RowItem::natural(text(QStringLiteral("Page %1 of %2").arg(page).arg(pageCount), kFooterStyle,
                                              Qt::AlignRight))})});
}

// The table's rows, one cell per header (a short row is filled with empty cells), and each column's widest
// text, which decides its share of the width.
struct Cells {
    TableRow header;
    std::vector<TableRow> rows;
    std::vector<qreal> widest;
};

Cells cells(const ReportDocument& report, ExportProgress& progress)
{
    // The headers alone set the number of columns: values beyond them in a longer row are not
    // printed.
    const qsizetype columns = report.headers.size();
    Cells built;
    built.header.fill = DocumentColor::blue;
    for (const QString& header : report.headers) {
        built.header.cells.push_back(cell(header, kHeaderStyle));
        // The width starts from the header's cell, padding included, so a column of short values
        // is still measured by its heading.
        built.widest.push_back(built.header.cells.back()->naturalWidth());
    }
    built.rows.reserve(std::size_t(report.rows.size()));
    for (const QStringList& values : report.rows) {
        TableRow row;
        row.cells.reserve(std::size_t(columns));
        for (qsizetype i = 0; i < columns; ++i) {
            // value(i) gives an empty string past the end of a short row, where operator[] would
            // be out of range.
            row.cells.push_back(cell(values.value(i), kBodyStyle));
            built.widest[std::size_t(i)] = std::max(built.widest[std::size_t(i)], row.cells.back()->naturalWidth());
        }
        built.rows.push_back(std::move(row));
        // All rows are counted before rendering starts, so the dialog can already show the full
        // count while the PDF is still being made.
        progress.rowDone();
    }
    return built;
}

} // namespace

QString reportGeneratedText(const QDateTime& moment)
{
    // The fixed locale keeps English month names and AM/PM whatever the system's language: 14 Dec
    // 2026 at 15:05 gives "14 Dec 2026, 03:05 PM".
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(moment, QStringLiteral("dd MMM yyyy, hh:mm AP"));
}

QByteArray reportPdf(const ReportDocument& report, ExportProgress& progress)
{
    PageFlow flow;
    flow.margins = QMarginsF(kMargin, kMargin, kMargin, kMargin);
    // Set before the width is read, since pageSize works from the flow.
    flow.landscape = report.headers.size() > kPortraitColumnLimit;
    const qreal width = pageSize(flow).width() - 2 * kMargin;

    ElementPtr header = pageHeader(report.company, PdfDocumentService::decodeCompanyLogo(report.company), report.title);
    // One header element serves all pages, as nothing in it depends on the page; the footer is
    // built anew for its page number.
    flow.header = [header](int, int) { return header; };
    flow.footer = [name = report.company.name](int page, int pageCount) { return pageFooter(name, page, pageCount); };

    Cells content = cells(report, progress);
    auto shape = std::make_shared<Table::Shape>();
    // The measured widths become shares, held within limits. On a width of 500 the cap is 200, so
    // a text 300 wide counts as 200 and one 20 wide as 36. The inner max keeps the upper limit
    // from falling below the lower one, which std::clamp requires.
    for (const qreal widest : content.widest)
        shape->columns.push_back(TableColumn::share(
            std::clamp(widest, kNarrowestColumn, std::max(kNarrowestColumn, width * kWidestColumnPart))));
    shape->header = std::move(content.header);
    shape->lines = PdfDocumentService::pdfGridBorder();
    shape->minRowHeight = kMinRowHeight;
    shape->cellAlignment = Qt::AlignVCenter;

    flow.body = {gap(20),
                 text(QStringLiteral("Report Generated: ") + reportGeneratedText(report.generatedAt),
                      {.size = 10, .color = DocumentColor::secondary}),
                 gap(10), std::make_shared<Table>(std::move(shape), std::move(content.rows))};
    // The last check before rendering, which is not given the progress; a Cancel during it is
    // noticed by exportReportPdf afterwards.
    progress.throwIfCancelled();
    return renderPdf({flow}, report.title);
}

} // namespace larkmend::reports
