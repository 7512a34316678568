/*
 * Builds the framed GST page as a tree of layout elements, from the seller's details down to the
 * signature. buildGstDocumentPage sums the rows once and feeds those totals to the item table, the
 * HSN/SAC summary and the tax in words, so the three agree. Both tables describe their columns in
 * a GstColumn list, from which gstTableShape makes the header and gstRow the body cells. Optional
 * parts travel as null elements or empty strings, which the small helpers drop or leave as blank
 * cells.
 */
#include "documents/pdf_document_service.h"

#include "data/money.h"

#include <QLocale>
#include <QRegularExpression>

#include <map>
#include <utility>

namespace larkmend::billing {

using namespace platform::pdf;

namespace {

const TextStyle kBody{.size = 7};
const TextStyle kBold{.size = 7, .bold = true};
constexpr qreal kPageMargin = 20;

// The grid of the GST tables: black lines between rows and columns, the page's frame round them.
TableLines innerLines()
{
    return {.width = 0.5, .color = Qt::black, .outer = false, .inner = true};
}

// Width, header and alignment are kept together so that a column's header and body cells line up.
// The position in the list is what ties a column to its text in gstRow.
struct GstColumn {
    TableColumn width;
    QString header;
    Qt::Alignment alignment;
};

std::shared_ptr<Table::Shape> gstTableShape(const std::vector<GstColumn>& columns, const TextStyle& headerStyle)
{
    auto shape = std::make_shared<Table::Shape>();
    shape->lines = innerLines();
    // The header row starts without cells; the loop adds one for each column, in the same order as
    // the widths.
    shape->header = TableRow{{}, DocumentColor::gstHeaderFill};
    for (const GstColumn& column : columns) {
        shape->columns.push_back(column.width);
        shape->header->cells.push_back(PdfDocumentService::pdfTableCell(column.header, headerStyle, column.alignment));
    }
    return shape;
}

TableRow gstRow(const std::vector<GstColumn>& columns, const QStringList& texts, const TextStyle& style,
                const QColor& fill = {})
{
    TableRow row{{}, fill};
    // Texts are matched to columns by position. value() gives an empty string past the end of the
    // list, so a short list leaves blank cells on the right, and surplus texts are ignored.
    for (std::size_t i = 0; i < columns.size(); ++i)
        row.cells.push_back(PdfDocumentService::pdfTableCell(texts.value(qsizetype(i)), style, columns[i].alignment));
    return row;
}

// A table of one row whose cells are divided by black lines, without an outer edge.
ElementPtr dividedRow(std::vector<TableColumn> columns, std::vector<ElementPtr> cells)
{
    auto shape = std::make_shared<Table::Shape>(
        Table::Shape{.columns = std::move(columns), .lines = innerLines(), .cellAlignment = Qt::AlignTop});
    return std::make_shared<Table>(std::move(shape), std::vector<TableRow>{{std::move(cells), {}}});
}

// Null for an empty state, which addElement then skips. "Kerala" prints as "State Name: Kerala,
// Code: 32"; a name without a known code prints alone.
ElementPtr stateLine(const QString& state)
{
    if (state.isEmpty())
        return nullptr;
    const QString code = PdfDocumentService::gstStateCode(state);
    return text(QStringLiteral("State Name: ") + state +
                    (code.isEmpty() ? QString() : QStringLiteral(", Code: ") + code),
                kBody);
}

// An empty value adds nothing, so a missing field leaves neither a bare label such as "Phone: "
// nor a gap.
void addLine(std::vector<ElementPtr>& into, const QString& value, const QString& prefix = {})
{
    if (!value.isEmpty())
        into.push_back(text(prefix + value, kBody));
}

void addElement(std::vector<ElementPtr>& into, ElementPtr element)
{
    if (element)
        into.push_back(std::move(element));
}

ElementPtr sellerAndDocumentBox(const GstDocumentContent& content)
{
    const data::Company& company = content.company;
    // The name is put in unconditionally; each line after it disappears when its field is empty.
    std::vector<ElementPtr> seller{text(company.name, {.size = 10, .bold = true})};
    addLine(seller, company.address);
    addLine(seller, company.gstin, QStringLiteral("GSTIN/UIN: "));
    addElement(seller, stateLine(company.state));
    addLine(seller, company.email, QStringLiteral("Email: "));
    addLine(seller, company.mobile, QStringLiteral("Phone: "));

    // Matches the whole word in exactly this case: "Quotation" anywhere in the title selects the
    // quotation label, and any other title gets the invoice label. Being static, the pattern is
    // built only on first use.
    static const QRegularExpression quotation(QStringLiteral("\\bQuotation\\b"));
    const QString numberLabel =
        quotation.match(content.title).hasMatch() ? QStringLiteral("Quotation No.") : QStringLiteral("Invoice No.");
    // The C locale keeps the month abbreviation English, such as "Mar", whatever the language of
    // the machine.
    ElementPtr document = column(
        {PdfDocumentService::pdfLabelValueRow(numberLabel, content.number, kBold),
         PdfDocumentService::pdfLabelValueRow(
             QStringLiteral("Dated"), QLocale::c().toString(content.date, QStringLiteral("dd-MMM-yyyy")), kBold)});
    const QMarginsF padding(6, 6, 6, 6);
    return dividedRow({TableColumn::share(1), TableColumn::share(1)},
                      {padded(column(std::move(seller)), padding), padded(document, padding)});
}

ElementPtr buyerBox(const data::Client& client)
{
    std::vector<ElementPtr> buyer{text(QStringLiteral("Buyer:"), kBold), text(client.name, {.size = 9, .bold = true})};
    addLine(buyer, client.address);
    addLine(buyer, client.gstin, QStringLiteral("GSTIN/UIN: "));
    addElement(buyer, stateLine(client.state));
    addLine(buyer, client.mobile, QStringLiteral("Phone: "));
    // The null second cell leaves the right half blank while keeping the two equal columns, so the
    // dividing line falls where it does in the seller's box.
    return dividedRow({TableColumn::share(1), TableColumn::share(1)},
                      {padded(column(std::move(buyer)), QMarginsF(6, 6, 6, 6)), nullptr});
}

struct GstTotals {
    qint64 quantity = 0;
    double taxable = 0;
    double cgst = 0;
    double sgst = 0;
    double igst = 0;
    double tax = 0;
};

// Adds up the figures as the rows carry them; no tax is recalculated from the rates. With no rows
// every total is 0.
GstTotals totalsOf(const std::vector<GstLineRow>& rows, bool intraState)
{
    GstTotals totals;
    for (const GstLineRow& row : rows) {
        totals.quantity += row.quantity;
        totals.taxable += row.taxableValue;
        totals.cgst += row.cgstAmount;
        totals.sgst += row.sgstAmount;
        totals.igst += row.igstAmount;
    }
    // Only the taxes that apply to this kind of supply count, in step with the columns the tables
    // show.
    totals.tax = intraState ? totals.cgst + totals.sgst : totals.igst;
    return totals;
}

// The column list, the row texts and the total texts must keep the same order and count: seven
// common columns, then five more within one state (12 in all) or three between states (10 in all).
// A column added in one place has to be added in the other two, or the later texts move under the
// wrong header.
ElementPtr itemTable(const std::vector<GstLineRow>& rows, bool intraState, const GstTotals& totals)
{
    const Qt::Alignment centre = Qt::AlignHCenter;
    const Qt::Alignment right = Qt::AlignRight;
    std::vector<GstColumn> columns{
        {TableColumn::fixed(16), QStringLiteral("SI"), centre},
        {TableColumn::share(1), QStringLiteral("Description of Goods"), Qt::AlignLeft},
        {TableColumn::fixed(40), QStringLiteral("HSN/SAC"), centre},
        {TableColumn::fixed(24), QStringLiteral("Qty"), centre},
        {TableColumn::fixed(40), QStringLiteral("Rate"), right},
        {TableColumn::fixed(20), QStringLiteral("per"), centre},
        {TableColumn::fixed(55), QStringLiteral("Taxable\nValue"), right},
    };
    // The fixed widths add up to 389 within one state and 325 between states; the description
    // column shares out whatever is left.
    if (intraState) {
        columns.push_back({TableColumn::fixed(30), QStringLiteral("CGST\nRate"), centre});
        columns.push_back({TableColumn::fixed(42), QStringLiteral("CGST\nAmt"), right});
        columns.push_back({TableColumn::fixed(30), QStringLiteral("SGST\nRate"), centre});
        columns.push_back({TableColumn::fixed(42), QStringLiteral("SGST\nAmt"), right});
        columns.push_back({TableColumn::fixed(50), QStringLiteral("Total"), right});
    } else {
        columns.push_back({TableColumn::fixed(30), QStringLiteral("IGST\nRate"), centre});
        columns.push_back({TableColumn::fixed(50), QStringLiteral("IGST\nAmt"), right});
        columns.push_back({TableColumn::fixed(50), QStringLiteral("Total"), right});
    }

    std::vector<TableRow> body;
    body.reserve(rows.size() + 1);
    for (const GstLineRow& row : rows) {
        // The test looks at the row's full GST rate, not at the value passed in, so an untaxed row
        // leaves its rate cells blank while its amounts are still printed.
        const auto rate = [&row](double value) { return row.gstRate > 0 ? rateText(value) : QString(); };
        QStringList texts{QString::number(row.serialNumber),
                          row.description,
                          row.hsnSac,
                          QString::number(row.quantity),
                          data::amountText(row.rate),
                          row.unit,
                          data::amountText(row.taxableValue)};
        if (intraState)
            texts << rate(row.cgstRate) << data::amountText(row.cgstAmount) << rate(row.sgstRate)
                  << data::amountText(row.sgstAmount);
        else
            texts << rate(row.igstRate) << data::amountText(row.igstAmount);
        texts << data::amountText(row.lineTotal);
        body.push_back(gstRow(columns, texts, kBody));
    }
    // The empty strings hold the places of columns that have no meaningful sum, such as the unit
    // price, the unit and the tax rates.
    QStringList total{
        QString(), QStringLiteral("Total"),         QString(), QString::number(totals.quantity), QString(),
        QString(), data::amountText(totals.taxable)};
    if (intraState)
        total << QString() << data::amountText(totals.cgst) << QString() << data::amountText(totals.sgst);
    else
        total << QString() << data::amountText(totals.igst);
    // The last figure is the taxable sum plus the tax sum, for example 1000 + 180 = 1180; the
    // rows' lineTotal values are not added up.
    total << data::amountText(totals.taxable + totals.tax);
    TableRow totalRow = gstRow(columns, total, kBold, DocumentColor::gstTotalFill);
    // gstRow used the description column's left alignment; this cell is made again so that the
    // word stands at the right, next to the figures.
    totalRow.cells[1] = PdfDocumentService::pdfTableCell(QStringLiteral("Total"), kBold, right);
    body.push_back(std::move(totalRow));
    auto shape = gstTableShape(columns, kBold);
    // The last two rows are the final item and the total. A bill without items has the total row
    // alone.
    shape->keepLastRows = 2;
    return std::make_shared<Table>(std::move(shape), std::move(body));
}

ElementPtr titleRow(const GstDocumentContent& content)
{
    // Title and subtitle are layers of one stack, not lines of a column: one is centred and the
    // other right-aligned in the same row.
    std::vector<ElementPtr> layers{text(content.title, {.size = 14, .bold = true}, Qt::AlignHCenter)};
    if (!content.subtitle.isEmpty())
        layers.push_back(text(content.subtitle, kBody, Qt::AlignRight));
    return padded(std::make_shared<Stack>(std::move(layers)), QMarginsF(8, 4, 8, 4));
}

ElementPtr declarationRow(const GstDocumentContent& content)
{
    const QMarginsF padding(6, 6, 6, 6);
    // The default wording speaks of an invoice, so a document of another kind needs to bring its
    // own declaration.
    const QString declaration =
        content.declaration.isEmpty()
            ? QStringLiteral("We declare that this invoice shows the actual price of the goods described and that all "
                             "particulars are true and correct.")
            : content.declaration;
    ElementPtr left =
        padded(column({text(QStringLiteral("Declaration:"), kBold), gap(2), text(declaration, kBody)}), padding);
    // Without middle content the cell stays null and blank, but its column remains, so the
    // signature keeps its place.
    ElementPtr middle = content.middle ? padded(column({content.middle}, CrossAlign::Center), padding) : nullptr;
    const std::optional<QImage> signature = PdfDocumentService::decodeCompanySignature(content.company);
    // The spacer is as high as the picture, 30, so the block has the same height with or without a
    // signature and leaves room to sign by hand. Both branches are converted to ElementPtr because
    // pointers to two different element types have no common type here.
    ElementPtr mark = signature ? ElementPtr(std::make_shared<Picture>(*signature, QSizeF(120, 30), Qt::AlignRight))
                                : ElementPtr(std::make_shared<Spacer>(0, 30));
    ElementPtr right =
        padded(column({text(QStringLiteral("for ") + content.company.name, kBody, Qt::AlignRight), std::move(mark),
                       text(QStringLiteral("Authorized Signatory"), kBody, Qt::AlignRight)}),
               padding);
    // Shares of 2, 1 and 1 give the declaration half the width and the other two cells a quarter
    // each.
    return dividedRow({TableColumn::share(2), TableColumn::share(1), TableColumn::share(1)},
                      {std::move(left), std::move(middle), std::move(right)});
}

} // namespace

ElementPtr PdfDocumentService::pdfTableCell(const QString& value, const TextStyle& style, Qt::Alignment alignment)
{
    // Only the horizontal part of the alignment reaches the text; vertical flags are masked off.
    // An empty value still makes a padded element.
    return padded(text(value, style, alignment & Qt::AlignHorizontal_Mask), QMarginsF(2, 3, 2, 3));
}

ElementPtr PdfDocumentService::pdfLabelValueRow(const QString& label, const QString& value, const TextStyle& valueStyle)
{
    // The fixed label width of 65 puts the colons of successive rows under each other; the value
    // takes the remaining width.
    return padded(row({RowItem::fixed(text(label, kBody), 65), RowItem::natural(text(QStringLiteral(": "), kBody)),
                       RowItem::share(text(value, valueStyle), 1)}),
                  QMarginsF(0, 1, 0, 1));
}

ElementPtr PdfDocumentService::pdfThinRule()
{
    return std::make_shared<Rule>(0.5, Qt::black);
}

// Groups appear in the order in which their (code, rate) pair first occurs. Rows of one code with
// 1000 at 18 %, 500 at 12 % and 200 at 18 % give two groups, 1200 and then 500. Rates are compared
// exactly, so only equal stored values are merged.
std::vector<HsnSummaryGroup> PdfDocumentService::hsnSummaryGroups(const std::vector<GstLineRow>& rows, bool intraState)
{
    std::vector<HsnSummaryGroup> groups;
    std::map<std::pair<QString, double>, std::size_t> index;
    for (const GstLineRow& row : rows) {
        // groups.size() is the position the push_back below will fill. For a pair seen before,
        // try_emplace keeps the earlier position and adds nothing.
        const auto [it, added] = index.try_emplace({row.hsnSac, row.gstRate}, groups.size());
        if (added)
            groups.push_back({.hsnSac = row.hsnSac, .gstRate = row.gstRate, .intraState = intraState});
        // Taken after the push_back, since a growing vector may move its elements and leave an
        // earlier reference dangling.
        HsnSummaryGroup& group = groups[it->second];
        group.taxableValue += row.taxableValue;
        group.cgstAmount += row.cgstAmount;
        group.sgstAmount += row.sgstAmount;
        group.igstAmount += row.igstAmount;
    }
    return groups;
}

// The totals come from the caller instead of being summed from the groups, so the last row shows
// the same figures as the item table. As there, columns, texts and totals have to keep one order:
// seven columns within one state, five between states.
ElementPtr PdfDocumentService::buildHsnSummaryTable(const std::vector<HsnSummaryGroup>& groups, bool intraState,
                                                    const TextStyle& headerStyle, double taxableTotal, double cgstTotal,
                                                    double sgstTotal, double igstTotal, double taxTotal)
{
    const Qt::Alignment centre = Qt::AlignHCenter;
    const Qt::Alignment right = Qt::AlignRight;
    std::vector<GstColumn> columns{{TableColumn::share(1), QStringLiteral("HSN/SAC"), centre}};
    if (intraState) {
        columns.push_back({TableColumn::fixed(70), QStringLiteral("Taxable Value"), right});
        columns.push_back({TableColumn::fixed(30), QStringLiteral("CGST\nRate"), centre});
        columns.push_back({TableColumn::fixed(55), QStringLiteral("CGST\nAmt"), right});
        columns.push_back({TableColumn::fixed(30), QStringLiteral("SGST\nRate"), centre});
        columns.push_back({TableColumn::fixed(55), QStringLiteral("SGST\nAmt"), right});
        columns.push_back({TableColumn::fixed(65), QStringLiteral("Total Tax\nAmount"), right});
    } else {
        columns.push_back({TableColumn::fixed(80), QStringLiteral("Taxable Value"), right});
        columns.push_back({TableColumn::fixed(35), QStringLiteral("IGST\nRate"), centre});
        columns.push_back({TableColumn::fixed(65), QStringLiteral("IGST\nAmt"), right});
        columns.push_back({TableColumn::fixed(75), QStringLiteral("Total Tax\nAmount"), right});
    }
    std::vector<TableRow> body;
    for (const HsnSummaryGroup& group : groups) {
        QStringList texts{group.hsnSac.isEmpty() ? QStringLiteral("-") : group.hsnSac,
                          data::amountText(group.taxableValue)};
        // CGST and SGST each show half the group's rate, so 18 prints as 9.0% twice. Between
        // states the IGST amount is printed twice on purpose: once under its own header and once
        // as the total tax, being the only tax there. Unlike the item table, a rate of 0 is
        // printed here.
        if (intraState)
            texts << rateText(group.gstRate / 2) << data::amountText(group.cgstAmount) << rateText(group.gstRate / 2)
                  << data::amountText(group.sgstAmount) << data::amountText(group.cgstAmount + group.sgstAmount);
        else
            texts << rateText(group.gstRate) << data::amountText(group.igstAmount)
                  << data::amountText(group.igstAmount);
        body.push_back(gstRow(columns, texts, kBody));
    }
    QStringList total{QStringLiteral("Total"), data::amountText(taxableTotal)};
    if (intraState)
        total << QString() << data::amountText(cgstTotal) << QString() << data::amountText(sgstTotal);
    else
        total << QString() << data::amountText(igstTotal);
    total << data::amountText(taxTotal);
    TableRow totalRow = gstRow(columns, total, headerStyle, DocumentColor::gstTotalFill);
    // The first column is centred, so its cell is replaced to set the word at the right.
    totalRow.cells[0] = pdfTableCell(QStringLiteral("Total"), headerStyle, right);
    body.push_back(std::move(totalRow));
    return std::make_shared<Table>(gstTableShape(columns, headerStyle), std::move(body));
}

PageFlow PdfDocumentService::buildGstDocumentPage(const GstDocumentContent& content)
{
    // Calculated once, before any element is built, because the item table, the summary and the
    // tax in words all use it.
    const GstTotals totals = totalsOf(content.rows, content.intraState);
    const auto rule = [] { return pdfThinRule(); };

    std::vector<ElementPtr> body{sellerAndDocumentBox(content),
                                 rule(),
                                 buyerBox(content.client),
                                 rule(),
                                 itemTable(content.rows, content.intraState, totals),
                                 rule()};
    // The words are made from the caller's grandTotal, not from the row sums, so the caller must
    // supply a figure that matches the rows.
    body.push_back(padded(column({text(QStringLiteral("Amount Chargeable (in words):"), kBody),
                                  text(amountInWords(content.grandTotal), {.size = 8, .bold = true})}),
                          QMarginsF(6, 4, 6, 4)));
    body.push_back(rule());
    body.push_back(buildHsnSummaryTable(hsnSummaryGroups(content.rows, content.intraState), content.intraState, kBold,
                                        totals.taxable, totals.cgst, totals.sgst, totals.igst, totals.tax));
    body.push_back(rule());
    body.push_back(padded(row({RowItem::natural(text(QStringLiteral("Tax Amount (in words): "), kBody)),
                               RowItem::share(text(amountInWords(totals.tax), kBold), 1)}),
                          QMarginsF(6, 3, 6, 3)));
    body.push_back(rule());
    // All three conditions are needed: the document asks for the payment line, an amount is known,
    // and it counts as positive. With a grand total of 1180 and 500 paid, the line shows a balance
    // of 680; otherwise both the line and its rule are left out.
    if (content.showPayment && content.amountPaid && data::isPositiveAmount(*content.amountPaid)) {
        const double paid = *content.amountPaid;
        body.push_back(padded(
            row({RowItem::natural(text(QStringLiteral("Amount Paid: ₹ ") + data::amountText(paid),
                                       {.size = 8, .bold = true, .color = DocumentColor::gstPaid})),
                 RowItem::natural(text(QStringLiteral("Balance Due: ₹ ") + data::amountText(content.grandTotal - paid),
                                       {.size = 8, .bold = true, .color = DocumentColor::gstBalance}))},
                Qt::AlignTop, true),
            QMarginsF(6, 4, 6, 4)));
        body.push_back(rule());
    }
    body.push_back(declarationRow(content));
    body.push_back(rule());
    body.push_back(padded(text(QStringLiteral("This is a Computer Generated Invoice"),
                               {.size = 7, .color = DocumentColor::footer}, Qt::AlignHCenter),
                          QMarginsF(0, 3, 0, 3)));

    // The title row heads every page, so a continued page still says what it is.
    ElementPtr title = column({titleRow(content), pdfThinRule()});
    // The lambda's own copy of the pointer keeps the title alive after this function returns, and
    // every page is given that same element.
    return PageFlow{.margins = QMarginsF(kPageMargin, kPageMargin, kPageMargin, kPageMargin),
                    .header = [title](int, int) { return title; },
                    .body = std::move(body),
                    .frameWidth = 0.5};
}

} // namespace larkmend::billing
