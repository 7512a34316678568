/*
 * Lays a filled ReturnNote out as PDF elements and renders them to bytes. returnNoteDocument
 * stacks the blocks built by the local helpers into the body of one page flow, with the page
 * header and footer as callbacks. The helpers only read the note; what differs between the two
 * kinds of note reaches them as field values, so empty strings and lists drop their lines and
 * boxedAmounts decides where the amounts go. buildReturnNotePdf runs layout and rendering together
 * on a worker.
 */
#include "inventory/return_note_document.h"

#include "documents/pdf_document_service.h"
#include "platform/pdf/pdf_elements.h"
#include "platform/pdf/pdf_table.h"

#include <memory>

namespace larkmend::inventory {

using namespace platform::pdf;
using billing::PdfDocumentService;
namespace DocumentColor = billing::DocumentColor;

namespace {

// Fixed width of the value part of an amount line. As the lines are aligned at their end, it makes
// the labels stop at one vertical edge however long the values are.
constexpr qreal kValueSlot = 110;

ElementPtr cell(const QString& content, const TextStyle& style, Qt::Alignment alignment)
{
    return padded(text(content, style, alignment), QMarginsF(4, 4, 4, 4));
}

// Header and body rows both come through here, so a heading follows the alignment of its column's
// values. The index fits alignments because both arrays hold seven entries; a column added to
// NoteRow needs its entry in columnShares and alignments too.
TableRow tableRow(const NoteRow& texts, const ReturnNote& note, const TextStyle& style, QColor fill = {})
{
    TableRow row{.cells = {}, .fill = fill};
    for (std::size_t i = 0; i < texts.size(); ++i)
        row.cells.push_back(cell(texts[i], style, note.alignments[i]));
    return row;
}

ElementPtr partyBlock(const ReturnNote& note)
{
    std::vector<ElementPtr> lines{
        text(note.partyHeading, {.size = 10, .bold = true, .color = DocumentColor::secondary}),
        text(note.partyName, {.size = 12, .bold = true})};
    for (const QString& line : note.partyLines)
        lines.push_back(text(line, {.size = 10}));
    if (!note.partyBoldLine.isEmpty())
        lines.push_back(text(note.partyBoldLine, {.size = 10, .bold = true}));
    if (!note.partyTrailLine.isEmpty())
        lines.push_back(text(note.partyTrailLine, {.size = 10}));
    return column(std::move(lines));
}

ElementPtr numberBlock(const ReturnNote& note)
{
    std::vector<ElementPtr> lines{text(note.numberLine, {.size = 12, .bold = true}, Qt::AlignRight),
                                  text(note.dateLine, {.size = 10}, Qt::AlignRight)};
    // The gap goes with the references, so a note without them ends right at the date.
    if (!note.references.isEmpty())
        lines.push_back(gap(4));
    for (const QString& reference : note.references)
        lines.push_back(text(reference, {.size = 10, .color = DocumentColor::secondary}, Qt::AlignRight));
    return column(std::move(lines), CrossAlign::End);
}

ElementPtr amountLine(const NoteAmount& amount, const TextStyle& labelStyle, const TextStyle& valueStyle)
{
    return row({RowItem::natural(text(amount.label, labelStyle)), RowItem::fixed(hspace(20), 20),
                RowItem::fixed(text(amount.value, valueStyle, Qt::AlignRight), kValueSlot)});
}

ElementPtr amountsBlock(const ReturnNote& note)
{
    const TextStyle plain{.size = 10};
    std::vector<ElementPtr> lines;
    for (const NoteAmount& amount : note.amounts)
        lines.push_back(amountLine(amount, plain, plain));
    lines.push_back(std::make_shared<Rule>(1, DocumentColor::signatureRule, 13, 200));
    lines.push_back(amountLine(note.finalAmount, {.size = note.finalSize, .bold = true},
                               {.size = note.finalSize, .bold = true, .color = note.accent}));
    ElementPtr amounts = column(std::move(lines), CrossAlign::End);
    if (!note.boxedAmounts)
        return amounts;
    const TableLines grid = PdfDocumentService::pdfGridBorder();
    // The box takes the grid's line width and colour and leaves out its top edge, because it
    // continues directly below the table's last row.
    return box(
        amounts,
        {.padding = QMarginsF(8, 8, 8, 8),
         .border = {.width = grid.width, .color = grid.color, .edges = Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge}});
}

ElementPtr itemsTable(const ReturnNote& note)
{
    std::vector<TableColumn> columns;
    for (const qreal share : note.columnShares)
        columns.push_back(TableColumn::share(share));
    auto shape = std::make_shared<Table::Shape>(Table::Shape{
        .columns = std::move(columns),
        .header = tableRow(kNoteHeaders, note, {.size = 9, .bold = true, .color = Qt::white}, note.accent),
        .lines = PdfDocumentService::pdfGridBorder(),
        .minRowHeight = note.minRowHeight,
    });
    std::vector<TableRow> body;
    body.reserve(note.rows.size());
    for (const NoteRow& each : note.rows)
        body.push_back(tableRow(each, note, {.size = 9}));
    // A boxed total closes the table, so it goes with its last row to whatever page that row lands on.
    return std::make_shared<Table>(std::move(shape), std::move(body), note.boxedAmounts ? amountsBlock(note) : nullptr);
}

} // namespace

std::vector<PageFlow> returnNoteDocument(const ReturnNote& note)
{
    const data::Company& company = note.company;
    ElementPtr header =
        PdfDocumentService::buildDocumentHeader(company, PdfDocumentService::decodeCompanyLogo(company), note.title);
    std::vector<ElementPtr> body{
        gap(20),
        row({RowItem::share(partyBlock(note), 1), RowItem::natural(numberBlock(note))}),
        gap(20),
        itemsTable(note),
    };
    // Boxed amounts already went into the table as its closing element, so adding them here as
    // well would print them twice.
    if (!note.boxedAmounts) {
        body.push_back(gap(16));
        body.push_back(amountsBlock(note));
    }
    // The optional alone decides: a value that is present but empty still prints the label in its
    // filled box.
    if (note.amountInWords) {
        body.push_back(gap(12));
        body.push_back(box(text(QStringLiteral("Amount in Words: ") + *note.amountInWords, {.size = 10, .bold = true}),
                           {.padding = QMarginsF(8, 8, 8, 8), .fill = note.wordsFill}));
    }
    if (!note.remarks.isEmpty()) {
        body.push_back(gap(12));
        body.push_back(text(QStringLiteral("Remarks:"), {.size = 10, .bold = true}));
        body.push_back(gap(4));
        body.push_back(text(note.remarks, {.size = 10, .color = DocumentColor::secondary}));
    }
    body.push_back(gap(30));
    body.push_back(PdfDocumentService::buildTermsAndSignature(company, note.terms));
    const qreal margin = billing::kDocumentMargin;
    // One header element is shared by the pages, while the footer is built per page because it
    // depends on page and count. The lambdas hold copies (the element pointer, the company), since
    // the returned flow may outlive the note passed in.
    return {PageFlow{
        .margins = QMarginsF(margin, margin, margin, margin),
        .header = [header](int, int) { return header; },
        .footer = [company](int page, int count) { return PdfDocumentService::buildPageFooter(company, page, count); },
        .body = std::move(body),
    }};
}

QCoro::Task<QByteArray> buildReturnNotePdf(ReturnNote note)
{
    // The lambda takes over the coroutine's own copy of the note, so the caller may change or drop
    // its note while the worker is still writing.
    QCoro::Task<QByteArray> building =
        buildOnWorker([note = std::move(note)] { return renderPdf(returnNoteDocument(note), note.documentName); });
    const QByteArray bytes = co_await building;
    co_return bytes;
}

} // namespace larkmend::inventory
