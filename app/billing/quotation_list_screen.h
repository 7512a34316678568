#pragma once

#include "data/business_repository.h"
#include "data/paged_list_state.h"
#include "data/records.h"
#include "ui/list_page_binder.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QPushButton;
class QToolButton;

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

// "Quotations & Estimates": two summary cards over every quotation the search finds, the search, ten quotations
// a page (a table from 900 logical pixels, cards below) with edit, share, print and delete, and "Create
// Quotation". A billed quotation offers only share and print.
class QuotationListScreen : public QWidget {
    Q_OBJECT
public:
    explicit QuotationListScreen(shell::AppScope& scope, QWidget* parent = nullptr);
    ~QuotationListScreen() override;

    // The figures the cards show now.
    const data::QuotationSummary& summary() const { return m_summary; }

    void openEditor(std::optional<data::Quotation> quotation);
    QCoro::Task<void> deleteQuotation(data::Quotation quotation, QPointer<QWidget> button);

private:
    void refresh();
    // The summary is read again (one query) when the quotations, the clients or the search changed.
    void summarizeWhenChanged();
    QCoro::Task<void> summarize(data::CompanyId companyId, QString search);
    QString customerName(const data::Quotation& quotation) const;
    QWidget* actionButtons(const data::Quotation& quotation, bool withTips);
    QWidget* quotationCard(const data::Quotation& quotation);

    shell::AppScope& m_scope;
    shell::SessionState& m_session;
    data::BusinessDataState& m_businessData;
    data::ClientsState& m_clients;
    data::QuotationSummary m_summary;
    // What the summary was read for, so a notification that changed none of it reads nothing.
    QString m_summaryKey;
    quint64 m_summaryGeneration = 0;

    ui::SummaryCards* m_cards;
    ui::SearchField* m_search;
    QPushButton* m_createButton;
    std::unique_ptr<ui::ListPageBinder<data::PagedListState<data::Quotation>, data::CompanyId>> m_binder;
    ui::RecordTableModel<data::Quotation>* m_model;
    ui::RecordListView* m_list;
};

} // namespace larkmend::billing
