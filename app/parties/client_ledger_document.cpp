/*
 * Lays out a client's statement as a printable ledger and turns it into PDF bytes.
 * clientLedgerDocument() assembles one PageFlow from a page header and footer, the client's
 * details, a six-column table and a signature block; buildClientLedgerPdf() runs that layout and
 * the rendering in a worker job. The helpers before them build the pieces. Column widths, titles
 * and row texts are matched by position alone, so a change to one of the three has to be made in
 * the others too.
 */
#include "parties/client_ledger_document.h"

#include "data/money.h"
#include "documents/pdf_document_service.h"
#include "platform/pdf/pdf_elements.h"
#include "platform/pdf/pdf_table.h"

#include <memory>

namespace larkmend::jobs {

using namespace platform::pdf;
namespace DocumentColor = billing::DocumentColor;
using billing::PdfDocumentService;

namespace {

constexpr qreal kRowHeight = 24;
const QColor kHeaderFill{0xEE, 0xEE, 0xEE};

// An amount that does not count as positive becomes a dash, so a row that carries just a debit
// reads "-" under credit.
QString rupeesOrDash(double amount)
{
    return data::isPositiveAmount(amount) ? data::rupeeText(amount) : QStringLiteral("-");
}

ElementPtr cell(const QString& content, const TextStyle& style, Qt::Alignment alignment)
{
    return padded(text(content, style, alignment), QMarginsF(3, 4, 3, 4));
}

// Texts 0 to 2 (date, type, reference) align left, 3 to 5 (debit, credit, balance) right. A new
// column must keep to that split or change it here. Body rows pass no fill and so get an invalid
// QColor.
TableRow tableRow(const std::array<QString, 6>& texts, const TextStyle& style, QColor fill = {})
{
    TableRow row{.cells = {}, .fill = fill};
    for (std::size_t i = 0; i < texts.size(); ++i)
        row.cells.push_back(cell(texts[i], style, i < 3 ? Qt::AlignLeft : Qt::AlignRight));
    return row;
}

// A balance that is not positive, such as -200 after an overpayment, is printed in the paid
// colour.
ElementPtr outstandingLine(double outstandingBalance)
{
    const QColor color = data::isPositiveAmount(outstandingBalance) ? DocumentColor::balance : DocumentColor::paid;
    return column(
        {
            gap(20),
            row({RowItem::natural(text(QStringLiteral("Total Outstanding Balance: "), {.size = 14, .bold = true})),
                 RowItem::natural(
                     text(data::rupeeText(outstandingBalance), {.size = 14, .bold = true, .color = color}))}),
        },
        CrossAlign::End);
}

// Without a decoded signature a gap of 40 stands in for the picture, which is 40 high as well, so
// the caption keeps its place either way.
ElementPtr signatureBlock(const data::Company& company)
{
    const std::optional<QImage> signature = PdfDocumentService::decodeCompanySignature(company);
    ElementPtr mark =
        signature ? ElementPtr(std::make_shared<Picture>(*signature, QSizeF(120, 40), Qt::AlignCenter)) : gap(40);
    return column({std::make_shared<Box>(
                      column({std::move(mark), std::make_shared<Rule>(1, DocumentColor::signatureRule, 1, 120), gap(2),
                              text(QStringLiteral("Authorized Signatory"), {.size = 10}, Qt::AlignHCenter)}),
                      BoxStyle{.width = 120})},
                  CrossAlign::End);
}

} // namespace

// The name is copied first because replace() changes the string it is called on. Two spaces in a
// row give two underscores.
QString clientLedgerFileName(const data::Client& client)
{
    return QStringLiteral("Ledger_") + QString(client.name).replace(QLatin1Char(' '), QLatin1Char('_')) +
           QStringLiteral(".pdf");
}

std::vector<PageFlow> clientLedgerDocument(const data::Client& client, const data::Company& company,
                                           const QList<StatementRow>& rows, double outstandingBalance, QDate date)
{
    auto shape = std::make_shared<Table::Shape>(Table::Shape{
        .columns = {TableColumn::share(125), TableColumn::share(120), TableColumn::share(62), TableColumn::share(58),
                    TableColumn::share(60), TableColumn::share(57)},
        .header =
            tableRow({QStringLiteral("Date"), QStringLiteral("Type"), QStringLiteral("Ref No"),
                      QStringLiteral("Debit (Bill)"), QStringLiteral("Credit (Payment)"), QStringLiteral("Balance")},
                     {.size = 10, .bold = true}, kHeaderFill),
        .lines = PdfDocumentService::pdfGridBorder(),
        .minRowHeight = kRowHeight,
    });
    std::vector<TableRow> body;
    body.reserve(rows.size());
    const TextStyle rowStyle{.size = 9};
    // Debit and credit may turn into dashes, but the running balance is printed as a figure even
    // at zero or below.
    for (const StatementRow& each : rows)
        body.push_back(tableRow({each.date, each.type, each.ref, rupeesOrDash(each.debit), rupeesOrDash(each.credit),
                                 data::rupeeText(each.balance)},
                                rowStyle));
    // The total goes with the table as its trailer, so it is never parted from the last row.
    auto table = std::make_shared<Table>(std::move(shape), std::move(body), outstandingLine(outstandingBalance));

    // Built once: the header callback hands out this same element whenever it is called. The
    // footer is built per call, as it takes the page number and count, and its callback holds a
    // copy of the company because the returned flow can outlive the reference passed in.
    ElementPtr header = PdfDocumentService::buildDocumentHeader(company, PdfDocumentService::decodeCompanyLogo(company),
                                                                QStringLiteral("CLIENT LEDGER"));
    const qreal margin = billing::kDocumentMargin;
    return {PageFlow{
        .margins = QMarginsF(margin, margin, margin, margin),
        .header = [header](int, int) { return header; },
        .footer = [company](int page, int count) { return PdfDocumentService::buildPageFooter(company, page, count); },
        .body = {gap(20), PdfDocumentService::buildClientDetailsBlock(client, QStringLiteral("LEDGER"), date), gap(20),
                 std::move(table), gap(40), signatureBlock(company)},
    }};
}

QCoro::Task<QByteArray> buildClientLedgerPdf(data::Client client, data::Company company, QList<StatementRow> rows,
                                             double outstandingBalance)
{
    // Read before the job goes to the worker, so the ledger carries the day the export was asked
    // for even if the work runs past midnight.
    const QDate today = QDate::currentDate();
    // The job takes the records over by move and owns them while it runs. The parameters are left
    // moved-from, so nothing after this may read them.
    QCoro::Task<QByteArray> building = buildOnWorker(
        [client = std::move(client), company = std::move(company), rows = std::move(rows), outstandingBalance, today] {
            return renderPdf(clientLedgerDocument(client, company, rows, outstandingBalance, today),
                             QStringLiteral("Client Ledger ") + client.name);
        });
    const QByteArray bytes = co_await building;
    co_return bytes;
}

} // namespace larkmend::jobs
