/*
 * Turns one payment into a PDF receipt and offers it in the output dialog. The export runs the
 * build under a progress dialog; the build first awaits the client's account sums, then lays out
 * and renders the page on a worker thread. Everything the layout needs travels in one
 * PaymentReceiptInput, so the worker reads neither session nor widgets. The two failures differ:
 * without the sums the receipt is still made but omits the balance, while a failed build gives a
 * message and no document.
 */
#include "billing/payment_receipt_document.h"

#include "billing/payment_rules.h"
#include "data/date_time_text.h"
#include "data/money.h"
#include "data/payments_state.h"
#include "documents/document_file_name.h"
#include "documents/document_output.h"
#include "documents/pdf_document_service.h"
#include "documents/pdf_progress.h"
#include "platform/app_error.h"
#include "platform/console.h"
#include "platform/pdf/pdf_elements.h"
#include "shell/session_state.h"
#include "ui/message_bar.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace larkmend::billing {

using namespace platform::pdf;

namespace {

// The width of the signature column at the foot of the receipt.
constexpr qreal kSignatureWidth = 150;

// The stored moment is turned into local time before its date is taken, so the printed day can
// differ from the stored one: 20:00 UTC is 01:30 on the next day at +05:30. Text that does not
// parse gives the date passed as today.
QDate receiptDate(const QString& stored, const QDate& today)
{
    const std::optional<data::DateTime> moment = data::parseDateTimeText(stored.trimmed());
    return moment ? moment->moment.toLocalTime().date() : today;
}

// The separator ", " decides the form: without it the mode is one bold line, with it a heading is
// followed by one line per part.
ElementPtr modeBlock(const QString& paymentMode)
{
    if (!paymentMode.contains(QStringLiteral(", ")))
        return text(singleModeLine(paymentMode), {.size = 11, .bold = true}, Qt::AlignRight);
    std::vector<ElementPtr> lines{text(QStringLiteral("Payment Modes:"), {.size = 10, .bold = true}, Qt::AlignRight)};
    for (const data::ModePart& part : data::modeParts(paymentMode)) {
        std::vector<RowItem> items{RowItem::natural(text(part.mode + QLatin1Char(':'), {.size = 10}))};
        // A part without an amount prints just its mode and colon, with no spacer after it.
        if (!part.amount.isEmpty()) {
            items.push_back(RowItem::fixed(hspace(8), 8));
            items.push_back(RowItem::natural(text(part.amount, {.size = 10, .bold = true})));
        }
        lines.push_back(row(std::move(items)));
    }
    // The part rows are only as wide as their content, so the column has to push them to the right
    // edge, in line with the right-aligned heading.
    return column(std::move(lines), CrossAlign::End);
}

// Both sides have a share of 1 and so split the width equally, whatever the length of the client's
// name.
ElementPtr receivedRow(const PaymentReceiptInput& input)
{
    const QString date = receiptDate(input.payment.date, input.today).toString(QStringLiteral("dd MMM yyyy"));
    ElementPtr from = column({text(QStringLiteral("Received From:"), {.size = 10, .color = DocumentColor::secondary}),
                              gap(4), text(input.client.name, {.size = 16, .bold = true})});
    ElementPtr when = column({text(QStringLiteral("Date: ") + date, {.size = 11}, Qt::AlignRight), gap(6),
                              modeBlock(input.payment.paymentMode)},
                             CrossAlign::End);
    return row({RowItem::share(std::move(from), 1), RowItem::share(std::move(when), 1)});
}

ElementPtr amountBox(double amount)
{
    return box(text(QStringLiteral("AMOUNT RECEIVED: ₹") + data::amountText(amount),
                    {.size = 18, .bold = true, .color = DocumentColor::blue}, Qt::AlignHCenter),
               BoxStyle{.padding = QMarginsF(16, 14, 16, 14),
                        .fill = QColor(0xE3, 0xF2, 0xFD),
                        .border = {.width = 1.5,
                                   .color = DocumentColor::blue,
                                   .edges = Qt::TopEdge | Qt::BottomEdge | Qt::LeftEdge | Qt::RightEdge}});
}

// There are three outcomes. An unknown balance gives an empty column, which still fills its share
// of the row beside the signature; a balance that is not positive gives one line in the paid
// colour; a positive one gives the line in the balance colour and, where it can be built, the UPI
// block.
ElementPtr payableBlock(const PaymentReceiptInput& input)
{
    std::vector<ElementPtr> lines;
    if (input.balance) {
        const double balance = *input.balance;
        const bool due = data::isPositiveAmount(balance);
        const QColor color = due ? DocumentColor::balance : DocumentColor::paid;
        lines.push_back(text(totalPayableText(balance), {.size = 14, .bold = true, .color = color}));
        if (due) {
            // The code is made out for the balance still owed, not for the amount just received.
            // When no block comes back, the gap is left out with it.
            if (ElementPtr upi = PdfDocumentService::buildUpiPaymentBlock(input.company, balance)) {
                lines.push_back(gap(10));
                lines.push_back(column({std::move(upi)}, CrossAlign::Start));
            }
        }
    }
    return column(std::move(lines), CrossAlign::Stretch);
}

ElementPtr signatureBlock(const data::Company& company)
{
    const std::optional<QImage> signature = PdfDocumentService::decodeCompanySignature(company);
    // The gap has the same height of 35 as the picture, so the rule and the caption stay in place
    // with or without a signature.
    ElementPtr mark =
        signature ? ElementPtr(std::make_shared<Picture>(*signature, QSizeF(120, 35), Qt::AlignCenter)) : gap(35);
    return column({std::move(mark), std::make_shared<Rule>(1, Qt::black, 1), gap(4),
                   text(QStringLiteral("Authorized Signatory"), {.size = 10}, Qt::AlignHCenter)});
}

} // namespace

// Id 42 gives "PaymentReceipt_42.pdf"; a payment without an id leaves the number out and gives
// "PaymentReceipt_.pdf".
QString paymentReceiptFileName(const data::Payment& payment)
{
    return safeDocumentFileName(QStringLiteral("PaymentReceipt_") +
                                (payment.id ? QString::number(*payment.id) : QString()) + QStringLiteral(".pdf"));
}

std::vector<PageFlow> paymentReceiptDocument(const PaymentReceiptInput& input)
{
    const data::Company& company = input.company;
    std::vector<ElementPtr> body{
        PdfDocumentService::buildDocumentHeader(company, PdfDocumentService::decodeCompanyLogo(company),
                                                QStringLiteral("PAYMENT RECEIPT")),
        gap(24),
        receivedRow(input),
        gap(24),
        amountBox(input.payment.amount),
    };
    // Empty remarks drop their gap too, so the foot of the receipt moves up.
    if (!input.payment.remarks.isEmpty()) {
        body.push_back(gap(14));
        body.push_back(
            text(QStringLiteral("Remarks: ") + input.payment.remarks, {.size = 11, .color = DocumentColor::secondary}));
    }
    body.push_back(gap(36));
    // Aligned at the bottom because the left side grows with the UPI block: the signature then
    // stays level with its lower end.
    body.push_back(
        row({RowItem::share(payableBlock(input), 1), RowItem::fixed(signatureBlock(company), kSignatureWidth)},
            Qt::AlignBottom));
    const qreal margin = kDocumentMargin;
    return {PageFlow{
        .margins = QMarginsF(margin, margin, margin, margin), .header = {}, .footer = {}, .body = std::move(body)}};
}

// Client, company and payment are taken by value to last through the waits. The payments holder is
// only referenced and must outlive the reading of the sums.
QCoro::Task<QByteArray> buildPaymentReceiptPdf(const data::PaymentsState& payments, data::Client client,
                                               data::Company company, data::Payment payment)
{
    // The balance starts empty and is set only after the sums have arrived, so an exception on the
    // way leaves it empty rather than zero, which would read as nothing owed.
    PaymentReceiptInput input{.client = std::move(client),
                              .company = std::move(company),
                              .payment = std::move(payment),
                              .balance = std::nullopt,
                              .today = QDate::currentDate()};
    try {
        const qint64 companyId = input.company.id.value_or(0);
        auto summing = payments.sumClientAccount(companyId, data::Id<data::Client>(input.client.id.value_or(0)));
        const data::ClientAccountSums sums = co_await summing;
        input.balance = outstandingBalance(input.client.openingBalance, sums);
    } catch (...) {
        // A receipt without the balance beats a receipt that says nothing is owed.
        platform::consoleLine(QStringLiteral("Error calculating balance for slip: ") +
                              platform::describeError(std::current_exception()));
    }
    // The input moves into the worker's function, which then owns all it reads; nothing here may
    // use it afterwards.
    QCoro::Task<QByteArray> building = buildOnWorker([input = std::move(input)] {
        return renderPdf(paymentReceiptDocument(input), QStringLiteral("Payment Receipt"));
    });
    const QByteArray bytes = co_await building;
    co_return bytes;
}

QCoro::Task<void> exportPaymentReceipt(QWidget* context, const shell::SessionState& session,
                                       const shell::PcSettings& pcSettings, const data::PaymentsState& payments,
                                       data::Payment payment, data::Client client)
{
    const QPointer<QWidget> page(context);
    const std::optional<data::Company>& current = session.currentCompany();
    if (!current)
        co_return;
    // The name is made now because the payment is moved away into the build below.
    const QString fileName = paymentReceiptFileName(payment);
    std::optional<QByteArray> document;
    try {
        // The company is copied out of the session before the first wait, so a later change of
        // company cannot alter this receipt. The function hands copies on to the build, which
        // therefore does not depend on the captured values staying alive.
        QCoro::Task<QByteArray> building = runWithPdfProgress(
            context, [&payments, client = std::move(client), company = *current, payment = std::move(payment)] {
                return buildPaymentReceiptPdf(payments, client, company, payment);
            });
        const QByteArray bytes = co_await building;
        // Set only on success; after a failure it stays empty, and the test below then ends the
        // export without an output dialog.
        document = bytes;
    } catch (...) {
        const QString error = platform::describeError(std::current_exception());
        platform::consoleLine(QStringLiteral("Error generating payment receipt: ") + error);
        ui::showMessage(page, QStringLiteral("Failed to generate receipt: ") + error, ui::Tone::Failure);
    }
    // The output dialog opens only while the page that asked is still shown.
    if (!page || !document || !page->isVisible())
        co_return;
    showDocumentOutputDialog(page, pcSettings, fileName, *document, QStringLiteral("Payment Receipt"));
}

} // namespace larkmend::billing
