#include "billing/invoice_list_screen.h"

#include "billing/bill_editor_screen.h"
#include "billing/invoice_output.h"
#include "data/bills_state.h"
#include "data/business_data_state.h"
#include "data/clients_state.h"
#include "data/date_time_text.h"
#include "data/money.h"
#include "platform/console.h"
#include "shell/app_scope.h"
#include "shell/page_registry.h"
#include "shell/session_state.h"
#include "ui/icons.h"
#include "ui/list_page.h"
#include "ui/record_list_view.h"
#include "ui/record_table_model.h"
#include "ui/search_field.h"
#include "ui/summary_cards.h"
#include "ui/theme.h"
#include "ui/write_outcome.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace larkmend::billing {

namespace {

enum Column { ActionsColumn, DateColumn, NumberColumn, CustomerColumn, JobColumn, TotalColumn, PaidColumn, DueColumn };

// From this window width the bills are a table, below it cards.
constexpr int kTableWidth = 900;
constexpr QColor kOrange{245, 124, 0};

QWidget* makeInvoiceListScreen(shell::AppScope& scope)
{
    return new InvoiceListScreen(scope);
}

const bool registered = shell::registerPageScreen(shell::page::billing, &makeInvoiceListScreen);

QString dayText(const data::DateTime& date)
{
    return QLocale::c().toString(date.moment.toLocalTime().date(), QStringLiteral("dd MMM yyyy"));
}

double balanceDue(const data::Invoice& invoice)
{
    return invoice.totalAmount - invoice.paidAmount;
}

QColor dueColor(const data::Invoice& invoice)
{
    return data::isPositiveAmount(balanceDue(invoice)) ? ui::Theme::error : ui::Theme::mutedText;
}

QColor statusColor(const QString& status)
{
    if (status == QLatin1String("Paid"))
        return ui::Theme::success;
    return status == QLatin1String("Partial") ? kOrange : ui::Theme::error;
}

QLabel* mutedLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::mutedText)));
    return label;
}

// A caption over an amount in the card's strip.
QWidget* amountCell(const QString& caption, const QString& amount, const QColor& color)
{
    auto* cell = new QWidget;
    auto* layout = new QVBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* top = mutedLabel(caption);
    auto* value = new QLabel(amount);
    value->setFont(ui::boldFont(value->font()));
    value->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(color)));
    layout->addWidget(top);
    layout->addWidget(value);
    return cell;
}

// Tapping a card elsewhere than on its buttons edits the bill.
class TappableCard : public QFrame {
public:
    explicit TappableCard(std::function<void()> tapped)
        : m_tapped(std::move(tapped))
    {
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QFrame::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_tapped();
    }

private:
    std::function<void()> m_tapped;
};

} // namespace

QString invoicePaymentStatus(const data::Invoice& invoice)
{
    if (!data::isPositiveAmount(balanceDue(invoice)))
        return QStringLiteral("Paid");
    return data::isPositiveAmount(invoice.paidAmount) ? QStringLiteral("Partial") : QStringLiteral("Unpaid");
}

InvoiceListScreen::InvoiceListScreen(shell::AppScope& scope, QWidget* parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_session(scope.session())
    , m_businessData(scope.businessData())
    , m_clients(scope.clients())
    , m_cards(new ui::SummaryCards)
    , m_search(new ui::SearchField(QStringLiteral("Search by Invoice Number, Customer Name, or Job ID...")))
    , m_createButton(new QPushButton(ui::glyphIcon(ui::Glyph::Add, Qt::white), QStringLiteral("Create New Bill")))
{
    setObjectName(QStringLiteral("invoiceListScreen"));
    m_cards->addCard(QStringLiteral("Total Billed Amount"), ui::Glyph::ReceiptLong, ui::Theme::primary);
    m_cards->addCard(QStringLiteral("Total Paid Amount"), ui::Glyph::Payments, ui::Theme::success);
    m_cards->addCard(QStringLiteral("Total Outstanding"), ui::Glyph::AccountBalance, ui::Theme::error);
    m_cards->setSidewaysBelow(600);

    const auto rupees = [](double amount) { return QVariant(data::shownRupeeText(amount)); };
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    m_binder = std::make_unique<ui::ListPageBinder<data::PagedListState<data::Invoice>, data::CompanyId>>(
        scope.bills().pagedInvoices(), [this] { return m_session.currentCompanyId(); }, m_search,
        QList<ui::RecordColumn<data::Invoice>>{
            {.title = QStringLiteral("Actions"), .text = [](const data::Invoice&) { return QVariant(); }},
            {.title = QStringLiteral("Date"),
             .text = [](const data::Invoice& invoice) { return dayText(invoice.date); }},
            {.title = QStringLiteral("Invoice No"),
             .text = [](const data::Invoice& invoice) { return invoice.invoiceNumber; },
             .weight = QFont::Bold},
            {.title = QStringLiteral("Customer"),
             .text = [this](const data::Invoice& invoice) { return customerName(invoice); }},
            {.title = QStringLiteral("Job ID"),
             .text = [](const data::Invoice& invoice) { return invoice.jobId.value_or(QStringLiteral("-")); }},
            {.title = QStringLiteral("Total Amount"),
             .text = [rupees](const data::Invoice& invoice) { return rupees(invoice.totalAmount); },
             .alignment = right},
            {.title = QStringLiteral("Paid Amount"),
             .text = [rupees](const data::Invoice& invoice) { return rupees(invoice.paidAmount); },
             .alignment = right,
             .color = [](const data::Invoice&) { return QColor(ui::Theme::success); }},
            {.title = QStringLiteral("Balance Due"),
             .text = [rupees](const data::Invoice& invoice) { return rupees(balanceDue(invoice)); },
             .alignment = right,
             .color = [](const data::Invoice& invoice) { return dueColor(invoice); }},
        },
        kTableWidth, this);
    m_model = m_binder->model();
    m_list = m_binder->view();
    m_binder->setStartHook([this](data::CompanyId company) { m_clients.fetchAllClients(company); });
    m_list->table()->setObjectName(QStringLiteral("invoicesTable"));
    // The customer takes the width that is left; the amounts and the row actions never give way.
    ui::setListColumns(m_list->table(), {140, 110, 120, 0, 100, 120, 120, 120}, CustomerColumn,
                       {ActionsColumn, TotalColumn, PaidColumn, DueColumn});
    m_list->setEmptyState(ui::Glyph::ReceiptLong, QStringLiteral("No invoices found"),
                          QStringLiteral("Create a new bill or invoice to get started."));
    m_list->setCellWidgetFactory(ActionsColumn,
                                 [this](int row) { return actionButtons(m_model->recordAt(row), false); });
    m_list->setCardFactory([this](int row) { return invoiceCard(m_model->recordAt(row)); });

    connect(m_createButton, &QPushButton::clicked, this, [this] { openBillEditor(this, m_scope); });
    connect(m_search, &ui::SearchField::searchChanged, this, &InvoiceListScreen::summarizeWhenChanged);
    connect(&m_businessData, &data::BusinessDataState::changed, this, &InvoiceListScreen::refresh);
    connect(&m_businessData.bills(), &data::BillsState::changed, this, &InvoiceListScreen::refresh);
    connect(&m_clients, &data::ClientsState::changed, this, &InvoiceListScreen::refresh);
    connect(&m_session, &shell::SessionState::sessionChanged, this, &InvoiceListScreen::refresh);

    ui::layOutListPage(
        this,
        ui::listPageHeader(QStringLiteral("Billing & Invoices"),
                           QStringLiteral("Create invoices, view payment histories, print or share PDFs."),
                           {m_createButton}, this),
        {m_cards, m_search}, m_list);
    refresh();
}

InvoiceListScreen::~InvoiceListScreen() = default;

QString InvoiceListScreen::customerName(const data::Invoice& invoice) const
{
    for (const data::Client& client : m_clients.allClients())
        if (client.id == invoice.clientId)
            return client.name;
    return m_goneClientNames.value(invoice.clientId, QStringLiteral("Unknown Customer"));
}

void InvoiceListScreen::refresh()
{
    m_binder->refresh();
    summarizeWhenChanged();
    showSummary();
}

void InvoiceListScreen::showSummary()
{
    // A figure still being read shows as such, never as a false ₹0.00 beside rows already listed.
    if (m_summaryShownKey.isEmpty() || m_summaryShownKey != m_summaryKey) {
        for (int card = 0; card < 3; ++card)
            m_cards->setValue(card, QStringLiteral("…"));
        return;
    }
    m_cards->setValue(0, data::shownRupeeText(m_summary.billed));
    m_cards->setValue(1, data::shownRupeeText(m_summary.paid));
    m_cards->setValue(2, data::shownRupeeText(m_summary.billed - m_summary.paid));
}

void InvoiceListScreen::summarizeWhenChanged()
{
    const auto company = m_session.currentCompanyId();
    if (!company || m_businessData.isLoading())
        return;
    // A fingerprint of what the figures and names depend on: the bills, the clients and the search.
    size_t seed = qHash(company->value());
    seed = qHashMulti(seed, m_businessData.bills().pagedInvoices().list().searchQuery);
    for (const data::Invoice& invoice : m_businessData.allInvoices())
        seed = qHashMulti(seed, invoice.id.value_or(0), invoice.clientId, invoice.invoiceNumber, invoice.totalAmount,
                          invoice.paidAmount, invoice.jobId.value_or(QString()));
    QSet<qint64> live;
    for (const data::Client& client : m_clients.allClients()) {
        seed = qHashMulti(seed, client.id.value_or(0), client.name);
        live.insert(client.id.value_or(0));
    }
    QList<qint64> missing;
    for (const data::Invoice& invoice : m_businessData.bills().pagedInvoices().list().pageRows) {
        seed = qHashMulti(seed, invoice.id.value_or(0));
        if (!live.contains(invoice.clientId) && !missing.contains(invoice.clientId))
            missing << invoice.clientId;
    }
    const QString key = QString::number(seed);
    if (key == m_summaryKey)
        return;
    m_summaryKey = key;
    summarize(*company, m_businessData.bills().pagedInvoices().list().searchQuery, missing, key);
}

QCoro::Task<void> InvoiceListScreen::summarize(data::CompanyId companyId, QString search, QList<qint64> missingClients,
                                               QString key)
{
    QPointer<InvoiceListScreen> self(this);
    const quint64 ticket = ++m_summaryGeneration;
    data::InvoiceSummary summary;
    QHash<qint64, QString> names;
    try {
        const data::BusinessRepository repository;
        auto reading = repository.summarizeInvoices(companyId, std::move(search));
        summary = co_await reading;
        auto naming = repository.listClientNames(companyId, std::move(missingClients));
        names = co_await naming;
    } catch (...) {
        platform::consoleLine(QStringLiteral("Error summarizing invoices: ") +
                              ui::failureReason(std::current_exception()));
        co_return;
    }
    if (!self || ticket != m_summaryGeneration)
        co_return;
    m_summary = summary;
    m_summaryShownKey = key;
    const bool renamed = names != m_goneClientNames;
    m_goneClientNames = std::move(names);
    showSummary();
    if (renamed)
        m_model->reset();
}

QWidget* InvoiceListScreen::actionButtons(const data::Invoice& invoice, bool labelled)
{
    auto* actions = new QWidget;
    auto* layout = new QHBoxLayout(actions);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(0);
    const auto button = [&](ui::Glyph glyph, const QColor& color, const QString& tip, const QString& label,
                            const QString& name) {
        auto* tool = ui::glyphButton(glyph, color, labelled ? QString() : tip, actions);
        tool->setObjectName(name);
        if (labelled) {
            tool->setText(label);
            tool->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        }
        layout->addWidget(tool);
        return tool;
    };
    auto* edit = button(ui::Glyph::Edit, ui::Theme::primary, QStringLiteral("Edit Invoice"), QStringLiteral("Edit"),
                        QStringLiteral("edit"));
    connect(edit, &QToolButton::clicked, this, [this, invoice] { openBillEditor(this, m_scope, invoice); });
    auto* share = button(ui::Glyph::Share, ui::Theme::secondary, QStringLiteral("Share Invoice PDF"),
                         QStringLiteral("Share"), QStringLiteral("share"));
    connect(share, &QToolButton::clicked, this, [this, invoice] { shareInvoicePdf(this, m_scope, invoice); });
    auto* print = button(ui::Glyph::Print, ui::Theme::mutedText, QStringLiteral("Preview / Print PDF"),
                         QStringLiteral("Print"), QStringLiteral("print"));
    connect(print, &QToolButton::clicked, this, [this, invoice] { previewInvoicePdf(this, m_scope, invoice); });
    auto* remove = button(ui::Glyph::Delete, ui::Theme::error, QStringLiteral("Delete invoice record"),
                          QStringLiteral("Delete"), QStringLiteral("delete"));
    connect(remove, &QToolButton::clicked, this,
            [this, invoice, remove] { deleteInvoice(invoice, QPointer<QWidget>(remove)); });
    if (labelled)
        layout->insertStretch(0);
    layout->addStretch();
    return actions;
}

QWidget* InvoiceListScreen::invoiceCard(const data::Invoice& invoice)
{
    auto* card = new TappableCard([this, invoice] { openBillEditor(this, m_scope, invoice); });
    card->setProperty("card", true);
    card->setObjectName(QStringLiteral("invoiceCard"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 12, 12, 8);
    layout->setSpacing(6);

    auto* top = new QHBoxLayout;
    auto* icon = new QLabel;
    icon->setPixmap(ui::glyphIcon(ui::Glyph::ReceiptLong, ui::Theme::primary).pixmap(24, 24));
    top->addWidget(icon, 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    auto* number = new QLabel(invoice.invoiceNumber);
    number->setFont(ui::boldFont(number->font(), 1.1));
    number->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    names->addWidget(number);
    names->addWidget(mutedLabel(dayText(invoice.date)));
    top->addLayout(names, 1);
    const QString status = invoicePaymentStatus(invoice);
    auto* chip = new QLabel(status);
    chip->setObjectName(QStringLiteral("statusChip"));
    chip->setFont(ui::boldFont(chip->font(), 0.9));
    chip->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 10px; padding: 2px 10px; }")
                            .arg(ui::cssColor(statusColor(status)), ui::cssColor(statusColor(status), 36)));
    top->addWidget(chip, 0, Qt::AlignTop);
    layout->addLayout(top);

    auto* customer = new QLabel(customerName(invoice));
    customer->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(customer);
    if (invoice.jobId && !invoice.jobId->isEmpty())
        layout->addWidget(mutedLabel(QStringLiteral("Job ID: ") + *invoice.jobId));

    auto* strip = new QFrame;
    strip->setStyleSheet(
        QStringLiteral("QFrame { background: %1; border-radius: 8px; }").arg(ui::cssColor(ui::Theme::fieldFill)));
    auto* amounts = new QHBoxLayout(strip);
    amounts->setContentsMargins(10, 6, 10, 6);
    amounts->addWidget(amountCell(QStringLiteral("TOTAL"), data::shownRupeeText(invoice.totalAmount), ui::Theme::text));
    amounts->addWidget(
        amountCell(QStringLiteral("PAID"), data::shownRupeeText(invoice.paidAmount), ui::Theme::success));
    amounts->addWidget(amountCell(QStringLiteral("DUE"), data::shownRupeeText(balanceDue(invoice)), dueColor(invoice)));
    layout->addWidget(strip);
    layout->addWidget(actionButtons(invoice, true));
    return card;
}

QCoro::Task<void> InvoiceListScreen::deleteInvoice(data::Invoice invoice, QPointer<QWidget> button)
{
    const auto company = m_session.currentCompanyId();
    if (!company || !invoice.id)
        co_return;
    data::BusinessDataState* businessData = &m_businessData;
    const data::Id<data::Invoice> id(*invoice.id);
    const QString number = invoice.invoiceNumber;
    auto deleting =
        ui::confirmThenDelete(this, button, QStringLiteral("Delete Invoice Record"),
                              QStringLiteral("Are you sure you want to delete Invoice '%1'?\n"
                                             "This will revert any stock changes associated with this invoice.")
                                  .arg(number),
                              [businessData, id] { return businessData->deleteInvoice(id); },
                              {.success = QStringLiteral("Invoice '%1' deleted successfully.").arg(number),
                               .failure = QStringLiteral("Could not delete the invoice: ")});
    co_await deleting;
}

} // namespace larkmend::billing
