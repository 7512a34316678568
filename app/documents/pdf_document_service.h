#pragma once

#include "data/records.h"
#include "platform/pdf/pdf_document.h"
#include "platform/pdf/pdf_elements.h"
#include "platform/pdf/pdf_table.h"

#include <QDate>
#include <QImage>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace larkmend::billing {

namespace pdf = platform::pdf;

// Colours that carry meaning on documents; all other text is black.
namespace DocumentColor {
inline constexpr QColor blue{0x15, 0x65, 0xC0};
inline constexpr QColor slate{0x37, 0x47, 0x4F};
inline constexpr QColor lightBlue{0x90, 0xCA, 0xF9};
inline constexpr QColor secondary{0x61, 0x61, 0x61};
inline constexpr QColor footer{0x75, 0x75, 0x75};
inline constexpr QColor footerRule{0xE0, 0xE0, 0xE0};
inline constexpr QColor grid{0xBD, 0xBD, 0xBD};
inline constexpr QColor signatureRule{0x9E, 0x9E, 0x9E};
inline constexpr QColor paid{0x38, 0x8E, 0x3C};
inline constexpr QColor balance{0xD3, 0x2F, 0x2F};
inline constexpr QColor gstPaid{0x2E, 0x7D, 0x32};
inline constexpr QColor gstBalance{0xC6, 0x28, 0x28};
inline constexpr QColor gstHeaderFill{0xEE, 0xEE, 0xEE};
inline constexpr QColor gstTotalFill{0xF5, 0xF5, 0xF5};
} // namespace DocumentColor

// One row of the GST page's item table. Within one state the IGST fields are 0, between states the CGST and
// SGST fields; the caller fills every field.
struct GstLineRow {
    int serialNumber = 0;
    QString description;
    QString hsnSac;
    qint64 quantity = 0;
    double rate = 0;
    QString unit = QStringLiteral("Nos");
    double taxableValue = 0;
    double gstRate = 0;
    double cgstRate = 0;
    double cgstAmount = 0;
    double sgstRate = 0;
    double sgstAmount = 0;
    double igstRate = 0;
    double igstAmount = 0;
    double lineTotal = 0;
};

// One row of the HSN/SAC summary: the sums of the rows with one (code, rate) pair.
struct HsnSummaryGroup {
    QString hsnSac;
    double gstRate = 0;
    bool intraState = true;
    double taxableValue = 0;
    double cgstAmount = 0;
    double sgstAmount = 0;
    double igstAmount = 0;
};

// What the GST page prints besides its rows.
struct GstDocumentContent {
    data::Client client;
    data::Company company;
    QDate date;
    QString number;
    bool intraState = true;
    std::vector<GstLineRow> rows;
    double grandTotal = 0;
    bool showPayment = false;
    QString subtitle;
    QString declaration;
    QString title;
    std::optional<double> amountPaid;
    pdf::ElementPtr middle; // none when null
};

// The figures of the items table's totals box; the box computes only the tax halves and the balance.
struct ItemTotals {
    bool intraState = true;
    std::optional<double> amountPaid;
    double deliveryCharge = 0;
    double discountAmount = 0;
    double discountPercent = 0;
    double subtotal = 0;
    double taxAmount = 0;
    double taxPercent = 0;
    double grandTotal = 0;
};

using ItemTableRow = std::array<QString, 5>;

// The document kit: the recurring pieces every document of the application is made of. Stateless; the
// pieces are built and laid out on a worker thread.
class PdfDocumentService {
public:
    PdfDocumentService() = delete;

    // Company images (PNG or JPEG, Base64, a data-URL prefix allowed); none when empty or undecodable, with one
    // console line for the latter.
    static std::optional<QImage> decodeCompanyLogo(const data::Company& company);
    static std::optional<QImage> decodeCompanySignature(const data::Company& company);

    static pdf::ElementPtr buildDocumentHeader(const data::Company& company, const std::optional<QImage>& logo,
                                               const QString& title);
    static pdf::ElementPtr buildClientDetailsBlock(const data::Client& client, const QString& number, const QDate& date,
                                                   const QString& qrText = {});
    static pdf::ElementPtr buildItemsTableWithTotals(const std::vector<ItemTableRow>& rows, const ItemTableRow& headers,
                                                     const ItemTotals& totals);
    static pdf::ElementPtr buildTermsAndSignature(const data::Company& company, const QString& terms,
                                                  const QString& caption = QStringLiteral("Customer's Signature"),
                                                  pdf::ElementPtr middle = nullptr);
    static pdf::ElementPtr buildPageFooter(const data::Company& company, int page, int pageCount);
    static pdf::TableLines pdfGridBorder();

    // "₹ One Thousand One Hundred Eighty Only": the amount rounded to whole paise, in the Indian system.
    static QString amountInWords(double amount);
    // "Twelve Lakh Thirty Four Thousand Five Hundred Sixty Seven"; empty for 0.
    static QString numberToIndianWords(qint64 number);
    // The two-digit GST code of a state name, or empty.
    static QString gstStateCode(const QString& state);
    // The GST state test: a supply is within one state when either state is empty as stored, or when the two,
    // trimmed, are equal ignoring case. A state of spaces only is not empty: against a named state it is another.
    static bool isIntraStateSupply(const QString& sellerState, const QString& buyerState);
    static QString upiPaymentLink(const data::Company& company, double amount);
    // "Scan to Pay", the link's QR code and the UPI id; null when the company has no UPI id.
    static pdf::ElementPtr buildUpiPaymentBlock(const data::Company& company, double amount);

    // The framed GST page; it continues on further pages when its rows do not fit on one.
    static pdf::PageFlow buildGstDocumentPage(const GstDocumentContent& content);
    static std::vector<HsnSummaryGroup> hsnSummaryGroups(const std::vector<GstLineRow>& rows, bool intraState);
    static pdf::ElementPtr buildHsnSummaryTable(const std::vector<HsnSummaryGroup>& groups, bool intraState,
                                                const pdf::TextStyle& headerStyle, double taxableTotal,
                                                double cgstTotal, double sgstTotal, double igstTotal, double taxTotal);
    static pdf::ElementPtr pdfTableCell(const QString& text, const pdf::TextStyle& style = {.size = 7},
                                        Qt::Alignment alignment = Qt::AlignLeft);
    static pdf::ElementPtr pdfLabelValueRow(const QString& label, const QString& value,
                                            const pdf::TextStyle& valueStyle);
    static pdf::ElementPtr pdfThinRule();
};

// A4 with the format's 2-cm margins, as multi-page documents use.
inline constexpr qreal kDocumentMargin = 72.0 / 2.54 * 2.0;

// A number with the given decimals, ties away from zero ("12.5" with none prints 13).
QString decimalText(double value, int decimals);
// A rate with one decimal and "%" (9 prints 9.0%).
QString rateText(double percent);
// The local calendar day of a stored moment.
QDate documentDate(const data::DateTime& moment);

} // namespace larkmend::billing
