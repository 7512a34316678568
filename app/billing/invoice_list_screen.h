#pragma once

#include "data/records.h"
#include "shell/app_scope.h"
#include "shell/list_binder.h"
#include "ui/list_figures.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace larkmend::ui {
class SummaryCards;
} // namespace larkmend::ui

namespace larkmend::billing {

struct InvoiceFigures;

// "Paid" once nothing is due, else "Partial" when something was paid, else "Unpaid".
QString invoicePaymentStatus(const data::Invoice& invoice);

// "Billing & Invoices": three summary cards over every bill the search finds, the search, ten bills a page (a
// table from 900 logical pixels, cards below) with edit, share, print and delete, and "Create New Bill".
class InvoiceListScreen : public QWidget {
    Q_OBJECT

public:
    explicit InvoiceListScreen(shell::AppScope& scope, QWidget* parent = nullptr);

    QCoro::Task<void> deleteInvoice(data::Invoice invoice, QPointer<QWidget> button);

private:
    // The live client's name, else the name read of a client gone from the live list.
    QString customerName(const data::Invoice& invoice) const;
    // The summary and the names of the page's clients (a query each) are read again when the bills, the clients,
    // the search or the page's rows changed.
    void summarizeWhenChanged();
    void showSummary();
    QWidget* actionButtons(const data::Invoice& invoice, bool labelled);
    QWidget* invoiceCard(const data::Invoice& invoice);

    shell::AppScope& m_scope;
    shell::SessionState& m_session;
    data::BusinessDataState& m_businessData;
    data::ClientsState& m_clients;
    ui::ListFigures<InvoiceFigures>* m_figures;
    ui::SummaryCards* m_cards;
    ui::SearchField* m_search;
    std::unique_ptr<shell::ListBinder<data::Invoice>> m_binder;
};

} // namespace larkmend::billing
