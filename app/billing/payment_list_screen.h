#pragma once

#include "data/billing_records.h"
#include "data/company_records.h"
#include "data/paged_list_state.h"
#include "data/record_id.h"
#include "shell/app_scope.h"
#include "shell/list_binder.h"
#include "ui/busy_rows.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

class QPushButton;

namespace larkmend::billing {

// "Payments Received": the company's payments ten a page, newest first, with a search by client, mode or type; a
// table on wide windows and cards on narrow ones. Per payment: the bills it settled, its edit, its delete (which
// gives back to the bills what it had settled) and its receipt. "Add Payment" opens the entry dialog. A payment
// keeps its client's name after the client was deleted. The page and the search live in the payments holder.
class PaymentListScreen : public QWidget {
    Q_OBJECT
public:
    explicit PaymentListScreen(shell::AppScope& scope, QWidget* parent = nullptr);
    ~PaymentListScreen() override;

    ui::RecordListView* listView() const { return m_list; }

    // The first page again, with the payers' names.
    QCoro::Task<void> refreshPaymentsList();
    QCoro::Task<void> addPayment();
    QCoro::Task<void> viewBreakup(data::Payment payment);
    QCoro::Task<void> editPayment(data::Payment payment);
    QCoro::Task<void> deletePayment(data::Payment payment);
    QCoro::Task<void> printReceipt(data::Payment payment);

private:
    void refresh();
    QString clientName(const data::Payment& payment) const;
    QWidget* actionButtons(const data::Payment& payment, bool withTooltips);
    QWidget* paymentCard(const data::Payment& payment);

    shell::AppScope& m_scope;
    shell::SessionState& m_session;
    shell::PcSettings& m_pcSettings;
    data::PaymentsState& m_payments;
    ui::SearchField* m_search;
    QPushButton* m_addButton;
    // Payments being written: their buttons stay disabled until the write has finished.
    ui::BusyRows m_busyPayments;
    std::unique_ptr<shell::ListBinder<data::Payment>> m_binder;
    ui::RecordTableModel<data::Payment>* m_model;
    ui::RecordListView* m_list;
};

} // namespace larkmend::billing
