#pragma once

#include "data/business_repository.h"
#include "shell/app_scope.h"
#include "shell/list_binder.h"
#include "ui/list_figures.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace larkmend::jobs {
class PageClientNames;
}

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

    // The figures the cards show now.
    const data::QuotationSummary& summary() const;

    void openEditor(std::optional<data::Quotation> quotation);
    QCoro::Task<void> deleteQuotation(data::Quotation quotation, QPointer<QWidget> button);

private:
    // The summary is read again (one query) when the quotations or the search changed.
    void summarizeWhenChanged();
    // Reads the names of the page's clients that were not read yet.
    void nameClients();
    void showSummary();
    QString customerName(const data::Quotation& quotation) const;
    QWidget* actionButtons(const data::Quotation& quotation, bool withTips);
    QWidget* quotationCard(const data::Quotation& quotation);

    shell::AppScope& m_scope;
    shell::SessionState& m_session;
    data::BusinessDataState& m_businessData;
    jobs::PageClientNames* m_clientNames;
    ui::ListFigures<data::QuotationSummary>* m_figures;
    ui::SummaryCards* m_cards;
    ui::SearchField* m_search;
    std::unique_ptr<shell::ListBinder<data::Quotation>> m_binder;
};

} // namespace larkmend::billing
