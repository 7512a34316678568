#pragma once

#include "data/business_repository.h"
#include "data/paged_list_state.h"
#include "data/records.h"
#include "ui/list_page_binder.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QPushButton;

namespace larkmend::data {
class BusinessDataState;
class ClientsState;
} // namespace larkmend::data

namespace larkmend::shell {
class AppScope;
class SessionState;
} // namespace larkmend::shell

namespace larkmend::ui {
class SummaryCards;
} // namespace larkmend::ui

namespace larkmend::billing {

// "Paid" once nothing is due, else "Partial" when something was paid, else "Unpaid".
QString invoicePaymentStatus(const data::Invoice& invoice);

// "Billing & Invoices": three summary cards over every bill the search finds, the search, ten bills a page (a
// table from 900 logical pixels, cards below) with edit, share, print and delete, and "Create New Bill".
class InvoiceListScreen : public QWidget {
    Q_OBJECT

public:
    explicit InvoiceListScreen(shell::AppScope& scope, QWidget* parent = nullptr);
    ~InvoiceListScreen() override;

    // The figures the cards show now.
    const data::InvoiceSummary& summary() const { return m_summary; }
    QString customerName(const data::Invoice& invoice) const;
    QCoro::Task<void> deleteInvoice(data::Invoice invoice, QPointer<QWidget> button);

private:
    void refresh();
    // The summary (one query) and the names of clients gone from the live list are read again when the bills,
    // the clients or the search changed.
    void summarizeWhenChanged();
    QCoro::Task<void> summarize(data::CompanyId companyId, QString search, QList<qint64> missingClients, QString key);
    void showSummary();
    QWidget* actionButtons(const data::Invoice& invoice, bool labelled);
    QWidget* invoiceCard(const data::Invoice& invoice);

    shell::AppScope& m_scope;
    shell::SessionState& m_session;
    data::BusinessDataState& m_businessData;
    data::ClientsState& m_clients;
    data::InvoiceSummary m_summary;
    QHash<qint64, QString> m_goneClientNames;
    QString m_summaryKey;
    // The fingerprint the shown figures were read for; while it differs from m_summaryKey they are being read.
    QString m_summaryShownKey;
    quint64 m_summaryGeneration = 0;
    ui::SummaryCards* m_cards;
    ui::SearchField* m_search;
    QPushButton* m_createButton;
    std::unique_ptr<ui::ListPageBinder<data::PagedListState<data::Invoice>, data::CompanyId>> m_binder;
    ui::RecordTableModel<data::Invoice>* m_model;
    ui::RecordListView* m_list;
};

} // namespace larkmend::billing
