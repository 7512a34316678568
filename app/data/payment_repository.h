#pragma once

#include "data/app_database.h"
#include "data/billing_records.h"
#include "data/company_records.h"
#include "data/record_id.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace larkmend::data {

// A bill that a payment can still settle, as stored.
struct OpenBill {
    qint64 invoiceId = 0;
    QString invoiceNumber;
    QString date;
    double totalAmount = 0.0;
    double paidAmount = 0.0;
};

// What a client owes before a payment: the opening balance of its row (0 when it has none) and its open bills.
struct ClientDues {
    double openingBalance = 0.0;
    QList<OpenBill> bills;
};

// The sums that make a client's balance: its live, final bills, its payments and its sales returns' refunds.
struct ClientAccountSums {
    double billed = 0.0;
    double paid = 0.0;
    double refunded = 0.0;
};

// The SQL of `payments` and `payment_adjustments`. A payment is reached by its id only within its own company,
// and its adjustments only settle that company's bills. An empty search text means no search; otherwise the
// client's name, the payment mode and the type are matched with LIKE.
class PaymentRepository {
public:
    explicit PaymentRepository(AppDatabase& database = AppDatabase::instance());

    // A page of 10, newest first.
    QCoro::Task<QList<Payment>> listPaymentsPage(CompanyId companyId, int offset, QString search) const;
    // The number of payments the same search lists, without limit and offset.
    QCoro::Task<qint64> countPayments(CompanyId companyId, QString search) const;
    // None when the company holds no such payment / client.
    QCoro::Task<std::optional<Payment>> findPayment(CompanyId companyId, Id<Payment> paymentId) const;
    QCoro::Task<std::optional<Client>> findPayer(CompanyId companyId, Id<Client> clientId) const;
    // Changes the mode, date and remarks only, so no bill balance moves. Returns the rows changed; a payment that
    // the company does not hold fails it.
    QCoro::Task<int> updatePaymentDetails(CompanyId companyId, Id<Payment> paymentId, QString paymentMode, QString date,
                                          QString remarks) const;
    // Rows of `amount_adjusted`, `invoice_number`, `date` and `total_amount`: one per bill the payment settled.
    QCoro::Task<sqlite::Rows> loadPaymentBreakup(CompanyId companyId, Id<Payment> paymentId) const;
    // The client's live, final bills (not deleted, not drafts) whose total exceeds what was paid on them, oldest
    // date first, with the client's opening balance, read in one job.
    QCoro::Task<ClientDues> loadClientDues(CompanyId companyId, Id<Client> clientId) const;
    QCoro::Task<ClientAccountSums> sumClientAccount(CompanyId companyId, Id<Client> clientId) const;
    // Every client of the company with a payment, deleted ones too: a payment keeps its payer's name.
    QCoro::Task<QList<Client>> listPayers(CompanyId companyId) const;
    // Stores the payment and sets each adjustment against its bill, raising the bill's paid amount, in one
    // transaction; returns the payment's id. A bill that is missing or of another company fails it whole.
    QCoro::Task<qint64> insertPaymentWithAdjustments(Payment payment, QList<PaymentAdjustment> adjustments) const;
    // Lowers each settled bill's paid amount by what the payment set against it and removes the payment with its
    // adjustments, in one transaction; a payment that the company does not hold fails it and changes nothing.
    QCoro::Task<void> deletePaymentWithReversal(CompanyId companyId, Id<Payment> paymentId) const;

private:
    AppDatabase& m_database;
};

} // namespace larkmend::data
