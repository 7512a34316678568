#pragma once

#include "data/billing_records.h"
#include "data/company_records.h"
#include "data/data_change.h"
#include "data/paged_list_state.h"
#include "data/payment_repository.h"
#include "data/record_id.h"
#include "platform/sqlite/row.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

namespace larkmend::data {

// The payments received, for the screens: one page of the company's payments with its search, and the clients who
// paid. Company-blind: each operation takes the company from its caller and the holder keeps what the
// last call loaded. A load that a newer load of the same list has overtaken is dropped. Failed loads keep the
// previous lists. Emits changed() whenever the loading flag or a list changes.
class PaymentsState : public QObject {
    Q_OBJECT
public:
    explicit PaymentsState(QObject* parent = nullptr);

    // The session's company: a new one starts the load of the payers and the page (not awaited), from the first page
    // without a search; the company already followed, or none (-1), loads nothing.
    void setCurrentCompany(qint64 companyId);

    // A client who paid the company, deleted ones too, as last loaded; none when the client is not among them.
    std::optional<Client> payer(qint64 clientId) const;
    bool isLoading() const { return m_loading.isLoading() || m_page->isLoading(); }
    const PagedList<Payment>& page() const { return m_page->list(); }
    // The page as the list screens bind to it: its loads, search and moves.
    PagedListState<Payment>& pagedPayments() { return *m_page; }

    // Reloads the page, from the first one when resetPage is set.
    QCoro::Task<void> fetchPaymentsPage(CompanyId companyId, bool resetPage = true);
    // Reloads the payers; a failed load keeps them and writes one console line.
    QCoro::Task<void> fetchPayers(CompanyId companyId);

    // Each stores; what it wrote follows in the payers and the page. True once both have caught up, false after a
    // failed store.
    QCoro::Task<bool> createPayment(Payment payment, QList<PaymentAdjustment> adjustments);
    QCoro::Task<bool> deletePayment(CompanyId companyId, Id<Payment> paymentId);
    QCoro::Task<bool> updatePayment(CompanyId companyId, Id<Payment> paymentId, QString paymentMode, QString date,
                                    QString remarks);

    // Reads for the payment screens (see PaymentRepository); failures reach the caller.
    QCoro::Task<sqlite::Rows> loadPaymentBreakup(CompanyId companyId, Id<Payment> paymentId) const;
    QCoro::Task<ClientDues> loadClientDues(CompanyId companyId, Id<Client> clientId) const;
    QCoro::Task<ClientAccountSums> sumClientAccount(CompanyId companyId, Id<Client> clientId) const;

signals:
    void changed();

private:
    // Reloads the payers of the company, then the page the list stands on.
    QCoro::Task<void> reloadPayersAndPage(CompanyId companyId);
    // Reads again the payments a write changed (this holder's own, or a bill paid as it was saved).
    QCoro::Task<void> followChange(DataChange change);
    // Reads the payers again when a write changed one of them.
    QCoro::Task<void> followPayers(DataChange change);
    // Loading while `write` stores; the lists follow the write.
    template<typename Write>
    QCoro::Task<bool> store(CompanyId companyId, Write write);

    FollowedCompany m_followedCompany;
    QList<Client> m_payers;
    LoadGeneration m_payersGeneration;
    LoadingCount m_loading;
    PagedListState<Payment>* m_page;
    LoadGeneration m_reloadGeneration;
};

} // namespace larkmend::data
