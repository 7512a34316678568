#pragma once

#include "billing/payment_rules.h"

#include <QCoroTask>
#include <QDialog>

#include <optional>

class QBoxLayout;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

namespace larkmend::data {
class PaymentsState;
} // namespace larkmend::data

namespace larkmend::shell {
class AppScope;
class NavigationState;
class SessionState;
} // namespace larkmend::shell

namespace larkmend::ui {
class ClientSelectorField;
class DateTextField;
class TextField;
} // namespace larkmend::ui

namespace larkmend::billing {

// "Add Payment": money received from a client, split over modes, and set bill by bill against the client's open
// bills; what is not set against a bill stays on the client's account as an advance. The client may be given
// (a repair job's client) or picked from every live client of the company. Saving stores the payment with its
// adjustments in one go, celebrates and closes the dialog with Accepted; closing it otherwise saves nothing.
// On a window wider than 800 the entry and the bills stand side by side, otherwise one above the other.
class PaymentEntryDialog : public QDialog {
    Q_OBJECT
public:
    PaymentEntryDialog(shell::AppScope& scope, std::optional<qint64> clientId, QWidget* parent = nullptr);

    const PaymentEntry& entry() const { return m_entry; }
    double pendingTotal() const { return m_pendingTotal; }
    AdjustmentTotals totals() const { return adjustmentTotals(m_entry.breakdown, m_entry.dues); }
    bool isWide() const { return m_wide; }

    ui::ClientSelectorField* clientField() const { return m_client; }
    ui::DateTextField* dateField() const { return m_date; }
    QPushButton* saveButton() const { return m_save; }
    QTableWidget* duesTable() const { return m_dues; }

    // Makes the client the chosen one and loads its open bills, which drops every adjustment entered.
    QCoro::Task<void> chooseClient(qint64 clientId);
    void addMode();
    // The breakdown line at `index`.
    void removeMode(int index);
    void setMode(int index, const QString& mode);
    void setModeAmount(int index, const QString& text);
    // The due row at `index`: the amount typed, clamped to 0 .. the bill's pending amount.
    void setAdjustment(int index, const QString& text);
    // Loads the chosen client's bills again, so nothing is adjusted; nothing without a client.
    QCoro::Task<void> clearAll();
    QCoro::Task<void> savePayment();
    // Side by side for a window wider than 800, stacked otherwise; and the dialog's size for that window.
    void arrangeFor(int windowWidth, int windowHeight);

private:
    QCoro::Task<void> loadClientDues(qint64 clientId);
    void showBreakdown();
    void showDues();
    void showTotals();

    shell::SessionState& m_session;
    shell::NavigationState& m_navigation;
    data::PaymentsState& m_payments;

    PaymentEntry m_entry;
    double m_pendingTotal = 0.0;
    int m_nextRowId = 1;
    quint64 m_duesGeneration = 0;
    bool m_saving = false;
    bool m_wide = false;

    QBoxLayout* m_panes;
    QFrame* m_divider;
    ui::ClientSelectorField* m_client;
    ui::TextField* m_pendingDues;
    ui::DateTextField* m_date;
    QVBoxLayout* m_breakdownRows;
    ui::TextField* m_totalPaying;
    QPlainTextEdit* m_remarks;
    QTableWidget* m_dues;
    QLabel* m_adjustedTotal;
    QLabel* m_advance;
    QLabel* m_advanceNote;
    QLabel* m_noBills;
    QPushButton* m_save;
};

// Opens "Add Payment" over the parent for the client given (none: the user picks one) and waits until it has
// closed: true when a payment was saved. A click outside does not close it.
QCoro::Task<bool> recordPayment(QWidget* parent, shell::AppScope& scope, std::optional<qint64> clientId);

} // namespace larkmend::billing
