#pragma once

#include "data/billing_records.h"
#include "data/company_records.h"
#include "platform/pdf/pdf_document.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QString>

#include <optional>
#include <vector>

class QWidget;

namespace larkmend::data {
class PaymentsState;
}

namespace larkmend::shell {
class PcSettings;
class SessionState;
} // namespace larkmend::shell

namespace larkmend::billing {

// What a payment receipt prints.
struct PaymentReceiptInput {
    data::Client client;
    data::Company company;
    data::Payment payment;
    // What the client still owes; none when it could not be read, and then the receipt leaves it out.
    std::optional<double> balance;
    // The date printed when the payment's date text is no date.
    QDate today;
};

// "PaymentReceipt_<id>.pdf".
QString paymentReceiptFileName(const data::Payment& payment);

// The A4 "PAYMENT RECEIPT": who paid, when, how much and by which modes, and what the client still owes, with the
// UPI code for it when the company has a UPI id.
std::vector<platform::pdf::PageFlow> paymentReceiptDocument(const PaymentReceiptInput& input);

// Reads what the client owes (its opening balance, live final bills, payments and refunds) and builds the receipt
// on a worker thread. A failed read leaves the balance out, with one console line.
QCoro::Task<QByteArray> buildPaymentReceiptPdf(const data::PaymentsState& payments, data::Client client,
                                               data::Company company, data::Payment payment);

// Builds the receipt under the progress dialog and offers it in the output dialog while the context is shown.
// A failed build says so in red.
QCoro::Task<void> exportPaymentReceipt(QWidget* context, const shell::SessionState& session,
                                       const shell::PcSettings& pcSettings, const data::PaymentsState& payments,
                                       data::Payment payment, data::Client client);

} // namespace larkmend::billing
