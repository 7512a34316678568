#pragma once

#include "data/billing_records.h"
#include "platform/sqlite/row.h"

#include <QCoroTask>
#include <QDialog>

class QStackedWidget;
class QVBoxLayout;

namespace larkmend::data {
class PaymentsState;
}

namespace larkmend::billing {

// "Payment Breakup": the payment's figures and the bills it settled, each with the bill's total and what this
// payment set against it. It reads the bills when it opens, showing a progress circle meanwhile and the error
// when the read fails.
class PaymentBreakupDialog : public QDialog {
    Q_OBJECT
public:
    PaymentBreakupDialog(const data::PaymentsState& payments, qint64 companyId, data::Payment payment,
                         QString clientName, QWidget* parent = nullptr);

    // Reads the bills and shows them; the constructor starts it.
    QCoro::Task<void> load();

private:
    void showRows(const sqlite::Rows& rows);
    void showFailure(const QString& error);

    const data::PaymentsState& m_payments;
    qint64 m_companyId;
    data::Payment m_payment;
    QStackedWidget* m_body;
};

} // namespace larkmend::billing
