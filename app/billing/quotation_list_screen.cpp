/*
 * Lists stored quotations page by page, as table rows or cards, under two summary figures, with
 * buttons that act on a single quotation. The constructor builds the columns and hands them to the
 * list binder; on each redraw the binder's callback asks for the page's client names, asks for new
 * figures if needed and writes the cards. A quotation holds just its client's id, so names come
 * from a separate lookup whose changes cause another redraw. Each button keeps its own copy of its
 * quotation and passes it to the editor, the output functions or the delete.
 */
#include "billing/quotation_list_screen.h"

#include "billing/client_document_list.h"
#include "billing/quotation_editor_screen.h"
#include "billing/quotation_output.h"
#include "data/business_data_state.h"
#include "data/data_change.h"
#include "data/date_time_text.h"
#include "data/money.h"
#include "data/quotations_state.h"
#include "parties/page_client_names.h"
#include "shell/app_scope.h"
#include "shell/page_registry.h"
#include "shell/session_state.h"
#include "ui/icons.h"
#include "ui/list_page.h"
#include "ui/navigator.h"
#include "ui/page_parts.h"
#include "ui/record_list_view.h"
#include "ui/record_table_model.h"
#include "ui/search_field.h"
#include "ui/summary_cards.h"
#include "ui/theme.h"
#include "ui/write_outcome.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace larkmend::billing {

namespace {

// The values are column positions. The total stays last because its column is appended after the
// shared ones, and the five widths given to setListColumns follow this order, with the 0 at
// position 3 for the customer.
enum QuotationListColumn {
    QuotationActionsColumn,
    QuotationDateColumn,
    QuotationNumberColumn,
    QuotationCustomerColumn,
    QuotationTotalColumn
};

// From this window width the quotations are a table, below it cards.
constexpr int kTableWidth = 900;
constexpr QColor kEstimatesCardColor{245, 124, 0};

// Initialising this constant makes the registration call at program start, so the page's screen
// can be created without anything calling a function here.
const bool quotationListScreenRegistered =
    shell::registerPageScreen(shell::page::quotations, &shell::makeScreen<QuotationListScreen>);

} // namespace

// The figures' callback reaches m_cards, which is created after m_figures, so it must not run
// before the member list is done. The cards and the search field start without a parent and are
// placed later by layOut.
QuotationListScreen::QuotationListScreen(shell::AppScope& scope, QWidget* parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_session(scope.session())
    , m_businessData(scope.businessData())
    , m_clientNames(new jobs::PageClientNames(this))
    , m_figures(new ui::ListFigures<data::QuotationSummary>(
          QStringLiteral("Error summarizing quotations: "), [this](const data::QuotationSummary&) { showSummary(); },
          this))
    , m_cards(new ui::SummaryCards)
    , m_search(new ui::SearchField(QStringLiteral("Search by Quotation Number or Customer Name...")))
{
    setObjectName(QStringLiteral("quotationListScreen"));
    m_cards->addCard(QStringLiteral("Total Estimated Value"), ui::Glyph::RequestQuote, ui::Theme::primary);
    m_cards->addCard(QStringLiteral("Total Estimates Sent"), ui::Glyph::Description, kEstimatesCardColor);
    m_cards->setMaxColumns(2);

    // The customer column asks customerName each time instead of reading a field, so a name that
    // arrives after the page was first drawn is picked up when the rows are drawn again.
    QList<ui::RecordColumn<data::Quotation>> columns = clientDocumentColumns<data::Quotation>(
        QStringLiteral("Quotation No"), &data::Quotation::quotationNumber,
        [this](const data::Quotation& quotation) { return customerName(quotation); });
    columns.append(
        {.title = QStringLiteral("Total Estimate"),
         .text = [](const data::Quotation& quotation) { return data::shownRupeeText(quotation.totalAmount); },
         .alignment = Qt::AlignRight | Qt::AlignVCenter});
    // Made in the body, not in the member list, because the total column has to be appended first.
    // The columns are moved into the binder, so later changes to the local list would have no
    // effect.
    m_binder = std::make_unique<shell::ListBinder<data::Quotation>>(scope.quotations().pagedQuotations(), m_session,
                                                                    m_search, std::move(columns), kTableWidth, this);
    auto* create = new QPushButton(ui::glyphIcon(ui::Glyph::Add, Qt::white), QStringLiteral("Create Quotation"));
    connect(create, &QPushButton::clicked, this, [this] { openEditor(std::nullopt); });
    m_binder->layOut(ui::listPageHeader(QStringLiteral("Quotations & Estimates"),
                                        QStringLiteral("Create cost estimates, view history, and convert to invoices."),
                                        {create}, this),
                     {m_cards, m_search});
    ui::RecordListView* list = m_binder->view();
    list->table()->setObjectName(QStringLiteral("quotationsTable"));
    ui::setListColumns(list->table(), {170, 120, 170, 0, 150}, QuotationCustomerColumn);
    list->setEmptyState(ui::Glyph::RequestQuote, QStringLiteral("No quotations found"),
                        QStringLiteral("Create a new quotation to get started."));
    // Table rows and cards share actionButtons, so both follow the same rule for billed
    // quotations; only the table's buttons get tooltips.
    m_binder->setRowWidgets(
        QuotationActionsColumn, [this](const data::Quotation& quotation) { return actionButtons(quotation, true); },
        [this](const data::Quotation& quotation) { return quotationCard(quotation); });
    // The cards are written at once with the figures held now. When a summary read finishes later,
    // the callback given to m_figures writes them again.
    m_binder->setRedraw([this] {
        nameClients();
        summarizeWhenChanged();
        showSummary();
    });
    // The client names are watched as well as the business data, so a finished name lookup redraws
    // the rows. The first refresh comes last, when the row widgets and the redraw callback are in
    // place.
    m_binder->redrawWhenChanged(m_businessData, *m_clientNames);
    m_binder->refresh();
}

const data::QuotationSummary& QuotationListScreen::summary() const
{
    return m_figures->figures();
}

QString QuotationListScreen::customerName(const data::Quotation& quotation) const
{
    return m_clientNames->name(quotation.clientId, QStringLiteral("Unknown"));
}

void QuotationListScreen::nameClients()
{
    const std::optional<data::CompanyId> company = m_session.currentCompanyId();
    if (!company)
        return;
    QList<qint64> clientIds;
    // Ids are passed in row order with repeats kept: three quotations of one client on the page
    // give its id three times.
    for (const data::Quotation& quotation : m_businessData.quotations().pagedQuotations().list().pageRows)
        clientIds.append(quotation.clientId);
    m_clientNames->showPage(*company, clientIds);
}

void QuotationListScreen::showSummary()
{
    // The positions 0 and 1 are the order of the addCard calls in the constructor; changing one
    // without the other puts a figure under the wrong title.
    m_cards->setValue(0, data::shownRupeeText(summary().totalValue));
    m_cards->setValue(1, QString::number(summary().count) + QStringLiteral(" quotes"));
}

// Runs on every redraw, so the query must depend on the fingerprint and not on the call. With no
// company open, or while the business data is loading, nothing is asked and the earlier figures
// stay.
void QuotationListScreen::summarizeWhenChanged()
{
    const auto company = m_session.currentCompanyId();
    if (!company || m_businessData.isLoading())
        return;
    // A fingerprint of what the figures depend on: the quotations and the clients' names as of their last change,
    // and the search.
    const QString& search = m_businessData.quotations().pagedQuotations().list().searchQuery;
    // The company's hash is the starting seed, so equal searches in two companies are told apart.
    // The clients' generation counts because the search also covers customer names: renaming a
    // client can change which quotations are found although no quotation changed.
    const size_t seed = qHashMulti(qHash(company->value()), search, m_businessData.quotations().generation(),
                                   data::DataChanges::instance().generation(data::ChangedTable::Clients));
    data::QuotationsState* quotations = &m_businessData.quotations();
    // Although `search` is a reference here, capturing it by value copies the text, so the read
    // uses the search its fingerprint was made from even if the user types on. The quotations
    // state is held as a pointer and has to outlive the read.
    m_figures->readFor(seed,
                       [quotations, company = *company, search] { return quotations->summarize(company, search); });
}

// The returned widget has no parent; whoever places it takes it over. The buttons act on the
// quotation as it was when drawn, so a change such as billing reaches them only when the row is
// built again.
QWidget* QuotationListScreen::actionButtons(const data::Quotation& quotation, bool withTips)
{
    auto* actions = new QWidget;
    auto* layout = new QHBoxLayout(actions);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(0);
    auto tip = [withTips](const char* text) { return withTips ? QString::fromUtf8(text) : QString(); };
    if (!quotation.isBilled) {
        auto* edit = ui::glyphButton(ui::Glyph::Edit, ui::Theme::primary, tip("Edit Quotation"), actions);
        edit->setObjectName(QStringLiteral("edit"));
        connect(edit, &QToolButton::clicked, this, [this, quotation] { openEditor(quotation); });
        layout->addWidget(edit);
    }
    auto* share = ui::glyphButton(ui::Glyph::Share, ui::Theme::secondary, tip("Share Quotation PDF"), actions);
    share->setObjectName(QStringLiteral("share"));
    connect(share, &QToolButton::clicked, this, [this, quotation] { shareQuotationPdf(this, m_scope, quotation); });
    layout->addWidget(share);
    auto* print = ui::glyphButton(ui::Glyph::Print, ui::Theme::mutedText, tip("Preview / Print PDF"), actions);
    print->setObjectName(QStringLiteral("print"));
    connect(print, &QToolButton::clicked, this, [this, quotation] { previewQuotationPdf(this, m_scope, quotation); });
    layout->addWidget(print);
    if (!quotation.isBilled) {
        auto* remove = ui::glyphButton(ui::Glyph::Delete, ui::Theme::error, tip("Delete quotation record"), actions);
        remove->setObjectName(QStringLiteral("delete"));
        // The button goes along as a QPointer because a redraw can destroy it while the
        // confirmation is open. The coroutine takes both arguments by value, since it goes on
        // after this click handler has returned.
        connect(remove, &QToolButton::clicked, this,
                [this, quotation, remove] { deleteQuotation(quotation, QPointer<QWidget>(remove)); });
        layout->addWidget(remove);
    }
    layout->addStretch();
    return actions;
}

QWidget* QuotationListScreen::quotationCard(const data::Quotation& quotation)
{
    auto* card = new QFrame;
    card->setProperty("card", true);
    card->setObjectName(QStringLiteral("quotationCard"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 12, 8, 8);
    layout->setSpacing(4);
    auto* top = new QHBoxLayout;
    auto* number = new QLabel(quotation.quotationNumber);
    number->setFont(ui::boldFont(number->font(), 1.1));
    // Ignoring the label's own width lets a long number be cut off instead of forcing the card
    // wider than a narrow window; the stretch of 1 gives it the space the date leaves.
    number->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(number, 1);
    top->addWidget(ui::mutedLabel(ui::shownDay(quotation.date.moment), nullptr));
    layout->addLayout(top);
    layout->addWidget(new QLabel(QStringLiteral("Customer: ") + customerName(quotation)));
    auto* bottom = new QHBoxLayout;
    auto* estimate = new QLabel(QStringLiteral("Estimate: ") + data::shownRupeeText(quotation.totalAmount));
    estimate->setFont(ui::boldFont(estimate->font()));
    bottom->addWidget(estimate, 1);
    bottom->addWidget(actionButtons(quotation, false));
    layout->addLayout(bottom);
    return card;
}

// Without a quotation the editor starts a new one, as "Create Quotation" does. Nothing happens
// when no navigator is found for this widget.
void QuotationListScreen::openEditor(std::optional<data::Quotation> quotation)
{
    if (ui::Navigator* navigator = ui::Navigator::of(this))
        navigator->push(new QuotationEditorScreen(m_scope, std::move(quotation)));
}

QCoro::Task<void> QuotationListScreen::deleteQuotation(data::Quotation quotation, QPointer<QWidget> button)
{
    const auto company = m_session.currentCompanyId();
    // A quotation without an id was never stored, so there is nothing to delete and the user is
    // not asked.
    if (!company || !quotation.id)
        co_return;
    // The delete callback holds the state and the id instead of `this`, so the write itself does
    // not go through the page's members after the confirmation.
    data::BusinessDataState* businessData = &m_businessData;
    const data::Id<data::Quotation> id(*quotation.id);
    const QString number = quotation.quotationNumber;
    auto deleting = ui::confirmThenDelete(
        this, button, QStringLiteral("Delete Quotation Record"),
        QStringLiteral("Are you sure you want to delete Quotation '%1'?\nThis action cannot be undone.").arg(number),
        [businessData, id] { return businessData->deleteQuotation(id); },
        {.success = QStringLiteral("Quotation '%1' deleted successfully.").arg(number),
         .failure = QStringLiteral("Could not delete the quotation: ")});
    co_await deleting;
}

} // namespace larkmend::billing
