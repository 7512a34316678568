/*
 * Builds the parts a business document is put together from: header, client block, item table with
 * totals, terms with signature, and page footer. Each builder turns plain records into a tree of
 * layout elements and keeps no state, so they can be called in whatever order the page needs.
 * Numbers are formatted here too, through decimalText(), while money goes through the data layer's
 * rupee text. Missing optional data shortens a part instead of failing it, and a stored image that
 * can't be decoded is reported on the console and left out.
 */
#include "documents/pdf_document_service.h"

#include "data/money.h"
#include "platform/console.h"
#include "platform/pdf/pdf_qr_code.h"

#include <QLocale>

#include <cmath>

namespace larkmend::billing {

using namespace platform::pdf;

namespace {

// The kit's divider: a line across its place, centred in a band 16 pt high.
constexpr qreal kDividerBand = 16;

ElementPtr divider(qreal thickness, const QColor& color, std::optional<qreal> length = std::nullopt)
{
    return std::make_shared<Rule>(thickness, color, kDividerBand, length);
}

// One decoder for every company image: a data-URL prefix (up to the last comma) is dropped first.
std::optional<QImage> decodeCompanyImage(const QString& stored, const QString& failure)
{
    // No image stored is a normal case, so nothing is written to the console.
    if (stored.isEmpty())
        return std::nullopt;
    // Base64 has no comma in its alphabet, so the cut can't fall inside the data. Without a comma
    // the index is -1 and the whole text is taken.
    const qsizetype comma = stored.lastIndexOf(QLatin1Char(','));
    const QString data = comma >= 0 ? stored.mid(comma + 1) : stored;
    // By default Qt skips characters that are not Base64; with this option they make the decoding
    // fail, so a damaged text is reported. White space at the ends would count as such an error,
    // hence the trim.
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(data.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    QString error;
    QImage image;
    if (!decoded)
        error = QStringLiteral("invalid Base64 data");
    else if (image = QImage::fromData(*decoded); image.isNull())
        error = QStringLiteral("not a PNG or JPEG image");
    if (!error.isEmpty()) {
        // The failure text names the image concerned; the caller then gets the same empty result
        // as for no image.
        platform::consoleLine(failure + error);
        return std::nullopt;
    }
    return image;
}

// Empty fields are absent: their lines are left out, never printed empty.
void optionalLine(std::vector<ElementPtr>& into, const QString& value, const QString& prefix, const TextStyle& style)
{
    if (!value.isEmpty())
        into.push_back(text(prefix + value, style));
}

// A line of the totals box: the label, 20 pt, then the value right-aligned in a field 100 pt wide.
ElementPtr totalsLine(const QString& label, const TextStyle& labelStyle, const QString& value,
                      const TextStyle& valueStyle)
{
    return row({RowItem::natural(text(label, labelStyle)), RowItem::fixed(hspace(20), 20),
                RowItem::fixed(text(value, valueStyle, Qt::AlignRight), 100)},
               Qt::AlignVCenter);
}

// Stacks the lines from subtotal to balance. Discount, tax, delivery and payment appear only when
// their amount is positive, while the subtotal and the grand total are always there.
ElementPtr totalsBox(const ItemTotals& totals)
{
    const TextStyle small{.size = 10};
    std::vector<ElementPtr> lines;
    // Puts 4 pt before each line except the first, so lines that are left out leave no double gap.
    const auto add = [&lines](ElementPtr line) {
        if (!lines.empty())
            lines.push_back(gap(4));
        lines.push_back(std::move(line));
    };
    add(totalsLine(QStringLiteral("Subtotal: "), small, data::rupeeText(totals.subtotal), small));
    // The percentage is rounded to a whole number: 10 reads "Discount (10%): ".
    if (data::isPositiveAmount(totals.discountAmount))
        add(totalsLine(QStringLiteral("Discount (") + decimalText(totals.discountPercent, 0) + QStringLiteral("%): "),
                       small, QStringLiteral("- ") + data::rupeeText(totals.discountAmount), small));
    if (data::isPositiveAmount(totals.taxAmount)) {
        // Within one state the tax is shown as two equal halves: 18% on 1000 gives CGST (9.0%) and
        // SGST (9.0%) of 90 each. Between states it is one IGST line with the full 18.0% and 180.
        if (totals.intraState) {
            const QString half = decimalText(totals.taxPercent / 2, 1);
            const QString amount = data::rupeeText(totals.taxAmount / 2);
            add(totalsLine(QStringLiteral("CGST (") + half + QStringLiteral("%): "), small, amount, small));
            add(totalsLine(QStringLiteral("SGST (") + half + QStringLiteral("%): "), small, amount, small));
        } else {
            add(totalsLine(QStringLiteral("IGST (") + decimalText(totals.taxPercent, 1) + QStringLiteral("%): "), small,
                           data::rupeeText(totals.taxAmount), small));
        }
    }
    if (data::isPositiveAmount(totals.deliveryCharge))
        add(totalsLine(QStringLiteral("Delivery Charge: "), small, data::rupeeText(totals.deliveryCharge), small));
    lines.push_back(gap(6));
    // A band of 1 instead of the divider's 16, because the 6 pt gaps on both sides already give
    // the spacing.
    lines.push_back(std::make_shared<Rule>(1, DocumentColor::footerRule, 1, 200));
    lines.push_back(gap(6));
    // Added directly, not through add(), which would put another 4 pt under the rule's own gap.
    lines.push_back(totalsLine(QStringLiteral("Grand Total: "), {.size = 13, .bold = true},
                               data::rupeeText(totals.grandTotal),
                               {.size = 13, .bold = true, .color = DocumentColor::blue}));
    // An absent payment and one of zero are treated alike: neither line is shown. With 1000 in
    // total and 400 paid, the balance reads 600.
    if (totals.amountPaid && data::isPositiveAmount(*totals.amountPaid)) {
        const TextStyle paid{.size = 11, .color = DocumentColor::paid};
        const TextStyle balance{.size = 11, .bold = true, .color = DocumentColor::balance};
        add(totalsLine(QStringLiteral("Amount Paid: "), paid, data::rupeeText(*totals.amountPaid), paid));
        add(totalsLine(QStringLiteral("Balance Due: "), balance,
                       data::rupeeText(totals.grandTotal - *totals.amountPaid), balance));
    }
    // The border has no top edge: the box is handed to the items table, whose outer lines have the
    // same width and colour.
    return box(column(std::move(lines), CrossAlign::End),
               {.padding = QMarginsF(8, 8, 8, 8),
                .border = {.width = 0.5,
                           .color = DocumentColor::grid,
                           .edges = Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge}});
}

} // namespace

// Rounds half away from zero in integer arithmetic and keeps trailing zeros. Decimals must be 0 to
// 6, and the value must stay below about 9.2 million million so that its millionths fit a qint64.
// Infinity and NaN print as zero.
QString decimalText(double value, int decimals)
{
    if (!std::isfinite(value))
        value = 0;
    // Noise below a millionth is dropped first, so that 2.675 rounds as written.
    const qint64 micro = std::llround(value * 1e6);
    qint64 unit = 1;
    for (int i = decimals; i < 6; ++i)
        unit *= 10;
    // Half a unit is added before the division cuts off. 2.675 with 2 decimals is 2675000
    // millionths with a unit of 10000: 2680000 / 10000 gives 268, printed as 2.68.
    const qint64 magnitude = (std::llabs(micro) + unit / 2) / unit;
    qint64 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    QString result = QString::number(magnitude / scale);
    // The fraction is padded with zeros to its full width; otherwise 5.05, held as 505, would
    // print as 5.5.
    if (decimals > 0)
        result += QLatin1Char('.') + QStringLiteral("%1").arg(magnitude % scale, decimals, 10, QLatin1Char('0'));
    // The sign depends on the rounded result, so -0.04 with one decimal prints 0.0 and not -0.0.
    return micro < 0 && magnitude > 0 ? QLatin1Char('-') + result : result;
}

// One decimal is kept even for whole rates: 18 gives "18.0%".
QString rateText(double percent)
{
    return decimalText(percent, 1) + QLatin1Char('%');
}

// The day is taken after the change to local time: 20:00 UTC is already 01:30 of the next day at
// UTC+5:30. An invalid moment gives a null date.
QDate documentDate(const data::DateTime& moment)
{
    return moment.moment.isValid() ? moment.moment.toLocalTime().date() : QDate();
}

std::optional<QImage> PdfDocumentService::decodeCompanyLogo(const data::Company& company)
{
    return decodeCompanyImage(company.logoBase64, QStringLiteral("Error decoding logo for PDF: "));
}

std::optional<QImage> PdfDocumentService::decodeCompanySignature(const data::Company& company)
{
    return decodeCompanyImage(company.signatureBase64, QStringLiteral("Error decoding signature for PDF: "));
}

// The company's details take the width that the logo and title leave. The name has its line even
// when empty, unlike the address, phone, e-mail and GSTIN below it.
ElementPtr PdfDocumentService::buildDocumentHeader(const data::Company& company, const std::optional<QImage>& logo,
                                                   const QString& title)
{
    const TextStyle small{.size = 10};
    std::vector<ElementPtr> left{text(company.name, {.size = 24, .bold = true, .color = DocumentColor::blue}), gap(4)};
    optionalLine(left, company.address, {}, small);
    optionalLine(left, company.mobile, QStringLiteral("Phone: "), small);
    optionalLine(left, company.email, QStringLiteral("Email: "), small);
    optionalLine(left, company.gstin, QStringLiteral("GSTIN: "), {.size = 10, .bold = true});

    std::vector<ElementPtr> right;
    // The gap belongs to the logo: without one the title moves up to the top of its column.
    if (logo) {
        right.push_back(std::make_shared<Picture>(*logo, QSizeF(120, 60), Qt::AlignTop | Qt::AlignRight));
        right.push_back(gap(8));
    }
    right.push_back(text(title, {.size = 16, .bold = true, .color = DocumentColor::slate}, Qt::AlignRight));

    return column(
        {row({RowItem::share(column(std::move(left)), 1), RowItem::natural(column(std::move(right), CrossAlign::End))}),
         gap(10), divider(2, DocumentColor::lightBlue)});
}

ElementPtr PdfDocumentService::buildClientDetailsBlock(const data::Client& client, const QString& number,
                                                       const QDate& date, const QString& qrText)
{
    const TextStyle small{.size = 10};
    std::vector<ElementPtr> left{
        text(QStringLiteral("Client Details:"), {.bold = true, .color = DocumentColor::secondary}), gap(4),
        text(client.name, {.bold = true})};
    optionalLine(left, client.address, {}, small);
    optionalLine(left, client.mobile, QStringLiteral("Ph: "), small);

    // The C locale keeps the month names English whatever language the PC is set to.
    std::vector<ElementPtr> right{
        text(QStringLiteral("Doc No: ") + number, {.bold = true}, Qt::AlignRight),
        text(QStringLiteral("Date: ") + QLocale::c().toString(date, QStringLiteral("dd MMM yyyy")), {},
             Qt::AlignRight)};
    // An empty text means no QR code, and the gap above it goes too.
    if (!qrText.isEmpty()) {
        right.push_back(gap(10));
        right.push_back(std::make_shared<QrCode>(qrText, 40));
    }
    return row(
        {RowItem::share(column(std::move(left)), 1), RowItem::natural(column(std::move(right), CrossAlign::End))});
}

ElementPtr PdfDocumentService::buildItemsTableWithTotals(const std::vector<ItemTableRow>& rows,
                                                         const ItemTableRow& headers, const ItemTotals& totals)
{
    // One alignment for each column. The cells are indexed by the row's own size, so a row type
    // with more than five texts needs more entries here and more columns in the shape below.
    static const std::array<Qt::Alignment, 5> alignments{Qt::AlignHCenter, Qt::AlignLeft, Qt::AlignHCenter,
                                                         Qt::AlignRight, Qt::AlignRight};
    const auto cells = [](const ItemTableRow& texts, const TextStyle& style) {
        std::vector<ElementPtr> result;
        for (std::size_t i = 0; i < texts.size(); ++i)
            result.push_back(padded(text(texts[i], style, alignments[i]), QMarginsF(5, 5, 5, 5)));
        return result;
    };
    // The shares add up to 6.4, of which the second column has 3, a little under half.
    auto shape = std::make_shared<Table::Shape>(Table::Shape{
        .columns = {TableColumn::share(0.5), TableColumn::share(3), TableColumn::share(0.5), TableColumn::share(1.2),
                    TableColumn::share(1.2)},
        .header = TableRow{cells(headers, {.bold = true, .color = Qt::white}), DocumentColor::blue},
        .lines = pdfGridBorder(),
        .minRowHeight = 30,
    });
    std::vector<TableRow> body;
    body.reserve(rows.size());
    for (const ItemTableRow& texts : rows)
        body.push_back({cells(texts, {}), {}});
    return std::make_shared<Table>(std::move(shape), std::move(body), totalsBox(totals));
}

// Places terms and signature side by side at 2 to 1, or 2 to 1 to 1 when a middle element is
// given. A null middle also drops its 20 pt gap, so no empty column remains.
ElementPtr PdfDocumentService::buildTermsAndSignature(const data::Company& company, const QString& terms,
                                                      const QString& caption, ElementPtr middle)
{
    ElementPtr left = column({text(QStringLiteral("Terms & Conditions:"), {.size = 10, .bold = true}), gap(4),
                              text(terms.isEmpty() ? QStringLiteral("Standard terms and conditions apply.") : terms,
                                   {.size = 8, .color = DocumentColor::secondary}),
                              gap(40), divider(1, DocumentColor::signatureRule, 120), text(caption, {.size = 10})});
    const std::optional<QImage> signature = decodeCompanySignature(company);
    // Without a signature a spacer of the same 40 pt height holds its place, so the rule below
    // doesn't move up.
    ElementPtr mark = signature ? ElementPtr(std::make_shared<Picture>(*signature, QSizeF(120, 40), Qt::AlignCenter))
                                : ElementPtr(std::make_shared<Spacer>(0, 40));
    ElementPtr right = column({std::move(mark), divider(1, DocumentColor::signatureRule),
                               text(QStringLiteral("Authorized Signatory"), {.size = 10}, Qt::AlignHCenter)});

    std::vector<RowItem> items{RowItem::share(std::move(left), 2), RowItem::fixed(hspace(20), 20)};
    if (middle) {
        items.push_back(RowItem::share(column({std::move(middle)}, CrossAlign::Center), 1));
        items.push_back(RowItem::fixed(hspace(20), 20));
    }
    items.push_back(RowItem::share(std::move(right), 1));
    // Both outer columns end in a divider and a line of size 10, so aligning them at the bottom
    // brings the two rules level while each text fits on one line.
    return row(std::move(items), Qt::AlignBottom);
}

// The website takes the left corner, with a thank-you line in its place when the company has none.
// Page and count are printed just as given.
ElementPtr PdfDocumentService::buildPageFooter(const data::Company& company, int page, int pageCount)
{
    const TextStyle style{.size = 8, .color = DocumentColor::footer};
    const QString left = company.website.isEmpty() ? QStringLiteral("Thank you for your business!") : company.website;
    return column({divider(1, DocumentColor::footerRule), gap(4),
                   row({RowItem::natural(text(left, style)),
                        RowItem::natural(text(QStringLiteral("Page %1 of %2").arg(page).arg(pageCount), style))},
                       Qt::AlignTop, true)});
}

TableLines PdfDocumentService::pdfGridBorder()
{
    return {.width = 0.5, .color = DocumentColor::grid, .outer = true, .inner = true};
}

} // namespace larkmend::billing
