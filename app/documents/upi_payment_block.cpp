#include "documents/pdf_document_service.h"

#include "data/money.h"
#include "platform/pdf/pdf_qr_code.h"

#include <QRegularExpression>
#include <QUrl>

namespace larkmend::billing {

using namespace platform::pdf;

namespace {

// As a URI component: letters, digits and - _ . ! ~ * ' ( ) stay, every other UTF-8 byte becomes %XX.
QString uriComponent(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!*'()")));
}

// A UPI id of the plain form goes into the link as stored; anything else is encoded, so that a stored id can
// never add or override a parameter of the link.
QString upiIdComponent(const QString& upiId)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._-]+@[A-Za-z0-9.-]+$"));
    return plain.match(upiId).hasMatch() ? upiId : uriComponent(upiId);
}

} // namespace

QString PdfDocumentService::upiPaymentLink(const data::Company& company, double amount)
{
    return QStringLiteral("upi://pay?pa=") + upiIdComponent(company.upiId) + QStringLiteral("&pn=") +
           uriComponent(company.name) + QStringLiteral("&am=") + data::amountText(amount) + QStringLiteral("&cu=INR");
}

ElementPtr PdfDocumentService::buildUpiPaymentBlock(const data::Company& company, double amount)
{
    if (company.upiId.isEmpty())
        return nullptr;
    return column({text(QStringLiteral("Scan to Pay"), {.size = 10, .bold = true, .color = DocumentColor::blue},
                        Qt::AlignHCenter),
                   gap(4), std::make_shared<QrCode>(upiPaymentLink(company, amount), 60), gap(4),
                   text(QStringLiteral("UPI: ") + company.upiId, {.size = 8}, Qt::AlignHCenter)},
                  CrossAlign::Center);
}

} // namespace larkmend::billing
