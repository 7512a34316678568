/*
 * Shows one page of bills as table rows or cards, with three totals above them. The list binder
 * drives it: its redraw hashes the bills, clients, search and page rows, and a new hash starts one
 * read of the totals and the page's client names. Both land in `m_figures`, which the summary
 * cards and `customerName` share. When a read brings a different name for a listed client, the
 * rows are drawn again. Row buttons and card taps hand a copy of the bill to the editor, the PDF
 * functions or the delete coroutine.
 */
#include "billing/invoice_list_screen.h"

#include "billing/bill_editor_screen.h"
#include "billing/client_document_list.h"
#include "billing/invoice_output.h"
#include "data/bills_state.h"
#include "data/business_data_state.h"
#include "data/business_repository.h"
#include "data/clients_state.h"
#include "data/data_change.h"
#include "data/date_time_text.h"
#include "data/money.h"
#include "shell/app_scope.h"
#include "shell/page_registry.h"
#include "shell/session_state.h"
#include "ui/icons.h"
#include "ui/list_page.h"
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
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace larkmend::billing {

// The header only forward-declares this type for its `m_figures` pointer, so it has to be defined
// outside the unnamed namespace below; inside it, it would be a different type.
struct InvoiceFigures {
    data::InvoiceSummary summary;
    // The stored names of the clients of the page's bills, by id, deleted clients included.
    QHash<qint64, QString> clientNames;
};

namespace {

// The values are the table's column indexes, so their order must match the order in which the
// constructor assembles the columns and lists their widths.
enum InvoiceListColumn {
    InvoiceActionsColumn,
    InvoiceDateColumn,
    InvoiceNumberColumn,
    InvoiceCustomerColumn,
    InvoiceJobColumn,
    InvoiceTotalColumn,
    InvoicePaidColumn,
    InvoiceDueColumn
};

// From this window width the bills are a table, below it cards.
constexpr int kTableWidth = 900;
constexpr QColor kPartialColor{245, 124, 0};

// Initialising this constant is what registers the screen under its page key; nothing else here
// does, so the object file has to be linked in for the page to exist.
const bool invoiceListScreenRegistered =
    shell::registerPageScreen(shell::page::billing, &shell::makeScreen<InvoiceListScreen>);

double balanceDue(const data::Invoice& invoice)
{
    // Negative for an overpaid bill: a total of 500 with 600 paid gives -100.
    return invoice.totalAmount - invoice.paidAmount;
}

QColor dueColor(const data::Invoice& invoice)
{
    // Only an amount still owed is shown in the error colour; a settled or overpaid bill gets the
    // muted one.
    return data::isPositiveAmount(balanceDue(invoice)) ? ui::Theme::error : ui::Theme::mutedText;
}

QColor statusColor(const QString& status)
{
    // Compares with the exact words `invoicePaymentStatus` returns. Anything other than "Paid" and
    // "Partial" takes the error colour, so a reworded or added status has to be changed in both
    // places.
    if (status == QLatin1String("Paid"))
        return ui::Theme::success;
    return status == QLatin1String("Partial") ? kPartialColor : ui::Theme::error;
}

// A caption over an amount in the card's strip.
QWidget* amountCell(const QString& caption, const QString& amount, const QColor& color)
{
    // Built without a parent; the layout the caller adds the cell to gives it one, and with that
    // an owner.
    auto* cell = new QWidget;
    auto* layout = new QVBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* top = ui::mutedLabel(caption, nullptr);
    auto* value = new QLabel(amount);
    value->setFont(ui::boldFont(value->font()));
    value->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(color)));
    layout->addWidget(top);
    layout->addWidget(value);
    return cell;
}

// The figures over every bill the search finds, and the names of the clients of the page's bills.
QCoro::Task<InvoiceFigures> readInvoiceFigures(data::CompanyId companyId, QString search, QList<qint64> pageClients)
{
    // The parameters are taken by value because the coroutine suspends at both queries and can
    // outlast its caller's variables. The queries run one after the other, and the figures are
    // returned only when both are in, so totals and names are replaced together.
    const data::BusinessRepository repository;
    InvoiceFigures figures;
    auto reading = repository.summarizeInvoices(companyId, std::move(search));
    figures.summary = co_await reading;
    auto naming = repository.listClientNames(companyId, std::move(pageClients));
    figures.clientNames = co_await naming;
    co_return figures;
}

// Tapping a card elsewhere than on its buttons edits the bill.
class TappableCard : public QFrame {
public:
    explicit TappableCard(std::function<void()> tapped)
        : m_tapped(std::move(tapped))
    {
    }

protected:
    // The labels and the strip on the card don't handle mouse events, so clicks on them reach the
    // card, while the tool buttons consume theirs. That is how a tap on Delete does not open the
    // editor as well.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QFrame::mouseReleaseEvent(event);
        // The release goes to the widget that was pressed even if the pointer has left it, so the
        // position is tested: sliding off the card before letting go cancels the tap. The callback
        // comes last, after the base class has finished with the event.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_tapped();
    }

private:
    std::function<void()> m_tapped;
};

} // namespace

QString invoicePaymentStatus(const data::Invoice& invoice)
{
    // The balance is tested before the paid amount, so a bill with a total of 0 counts as "Paid"
    // though nothing was paid. A total of 1000 with 400 paid leaves 600 due and gives "Partial";
    // with 0 paid it gives "Unpaid".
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
    , m_figures(new ui::ListFigures<InvoiceFigures>(
          QStringLiteral("Error summarizing invoices: "),
          [this](const InvoiceFigures& before) {
              // `m_binder` is still null while this initialiser runs. The callback may use it
              // because `readFor` is called only from the binder's redraw, by which time the
              // binder exists.
              showSummary();
              // The rows name their clients anew when a name changed.
              const QList<data::Invoice>& rows = m_businessData.bills().pagedInvoices().list().pageRows;
              // Compares the previous name with the newly read one. On the first read the old side
              // is a null string, so a name that has arrived counts as changed and replaces
              // "Unknown Customer". A client missing from both reads compares equal and causes no
              // reset.
              const auto renamed = [this, &before](const data::Invoice& invoice) {
                  return before.clientNames.value(invoice.clientId) !=
                         m_figures->figures().clientNames.value(invoice.clientId);
              };
              if (std::any_of(rows.begin(), rows.end(), renamed))
                  m_binder->model()->reset();
          },
          this))
    , m_cards(new ui::SummaryCards)
    , m_search(new ui::SearchField(QStringLiteral("Search by Invoice Number, Customer Name, or Job ID...")))
{
    setObjectName(QStringLiteral("invoiceListScreen"));
    // The order in which the cards are added fixes their indexes: `showSummary` writes billed to
    // 0, paid to 1 and outstanding to 2.
    m_cards->addCard(QStringLiteral("Total Billed Amount"), ui::Glyph::ReceiptLong, ui::Theme::primary);
    m_cards->addCard(QStringLiteral("Total Paid Amount"), ui::Glyph::Payments, ui::Theme::success);
    m_cards->addCard(QStringLiteral("Total Outstanding"), ui::Glyph::AccountBalance, ui::Theme::error);
    m_cards->setSidewaysBelow(600);

    const auto rupees = [](double amount) { return QVariant(data::shownRupeeText(amount)); };
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // `clientDocumentColumns` has to supply the first four columns of the enum, actions to
    // customer, because the four appended next must land on indexes 4 to 7. The customer text is
    // looked up through `this` each time it is asked for, so it follows newly read names.
    QList<ui::RecordColumn<data::Invoice>> columns =
        clientDocumentColumns<data::Invoice>(QStringLiteral("Invoice No"), &data::Invoice::invoiceNumber,
                                             [this](const data::Invoice& invoice) { return customerName(invoice); });
    columns << QList<ui::RecordColumn<data::Invoice>>{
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
    };
    m_binder = std::make_unique<shell::ListBinder<data::Invoice>>(scope.bills().pagedInvoices(), m_session, m_search,
                                                                  std::move(columns), kTableWidth, this);
    // The figures and the rows' client names are read with the page; a write of the bills or the clients reads
    // them anew.
    m_binder->setRedraw([this] {
        // This comes before `showSummary` so that the cards are drawn after the check for changed
        // data: if a new read was started, they show the ellipsis instead of the totals of the
        // previous search.
        summarizeWhenChanged();
        showSummary();
    });
    m_binder->redrawWhenChanged(m_businessData, m_clients);
    m_binder->redrawWhenChanged(m_businessData.bills());
    // The same buttons serve both layouts: icons with tooltips in the table, captions under the
    // icons in the cards.
    m_binder->setRowWidgets(
        InvoiceActionsColumn, [this](const data::Invoice& invoice) { return actionButtons(invoice, false); },
        [this](const data::Invoice& invoice) { return invoiceCard(invoice); });
    QTableView* table = m_binder->view()->table();
    table->setObjectName(QStringLiteral("invoicesTable"));
    // The customer takes the width that is left; the amounts and the row actions never give way.
    ui::setListColumns(table, {140, 110, 120, 0, 100, 120, 120, 120}, InvoiceCustomerColumn,
                       {InvoiceActionsColumn, InvoiceTotalColumn, InvoicePaidColumn, InvoiceDueColumn});
    m_binder->view()->setEmptyState(ui::Glyph::ReceiptLong, QStringLiteral("No invoices found"),
                                    QStringLiteral("Create a new bill or invoice to get started."));

    auto* create = new QPushButton(ui::glyphIcon(ui::Glyph::Add, Qt::white), QStringLiteral("Create New Bill"));
    connect(create, &QPushButton::clicked, this, [this] { openBillEditor(this, m_scope); });
    m_binder->layOut(ui::listPageHeader(QStringLiteral("Billing & Invoices"),
                                        QStringLiteral("Create invoices, view payment histories, print or share PDFs."),
                                        {create}, this),
                     {m_cards, m_search});
    // Comes last, so that the redraw, the row widgets, the columns and the layout are all in place
    // when the first page is asked for.
    m_binder->refresh();
}

QString InvoiceListScreen::customerName(const data::Invoice& invoice) const
{
    // The fallback also covers the time before the first read has finished, when the hash is still
    // empty.
    return m_figures->figures().clientNames.value(invoice.clientId, QStringLiteral("Unknown Customer"));
}

void InvoiceListScreen::showSummary()
{
    // A figure still being read shows as such, never as a false ₹0.00 beside rows already listed.
    if (!m_figures->isCurrent()) {
        // The loop covers the three cards added in the constructor; a fourth card would need the
        // bound raised.
        for (int card = 0; card < 3; ++card)
            m_cards->setValue(card, QStringLiteral("…"));
        return;
    }
    // Outstanding is derived from the other two figures, so the three cards agree: 1000 billed and
    // 400 paid shows 600.
    const data::InvoiceSummary& summary = m_figures->figures().summary;
    m_cards->setValue(0, data::shownRupeeText(summary.billed));
    m_cards->setValue(1, data::shownRupeeText(summary.paid));
    m_cards->setValue(2, data::shownRupeeText(summary.billed - summary.paid));
}

void InvoiceListScreen::summarizeWhenChanged()
{
    // Without an open company there is nothing to query, and while the business data is loading
    // the rows are not settled. Neither case starts a read; the next redraw tries again.
    const auto company = m_session.currentCompanyId();
    if (!company || m_businessData.isLoading())
        return;
    // A fingerprint of what the figures and names depend on: the bills and the clients as of their last change,
    // the search and the page's rows.
    const data::PagedList<data::Invoice>& page = m_businessData.bills().pagedInvoices().list();
    // Each value is folded into the seed, so a change in one of them gives a new hash. The row ids
    // matter when only the page is turned: search and generations stay the same, but other bills,
    // and perhaps other clients, are listed.
    size_t seed = qHashMulti(qHash(company->value()), page.searchQuery, m_businessData.bills().generation(),
                             data::DataChanges::instance().generation(data::ChangedTable::Clients));
    QList<qint64> pageClients;
    for (const data::Invoice& invoice : page.pageRows) {
        seed = qHashMulti(seed, invoice.id.value_or(0), invoice.clientId);
        // Each client is asked for once: bills of clients 5, 5 and 8 give the list 5, 8.
        if (!pageClients.contains(invoice.clientId))
            pageClients << invoice.clientId;
    }
    // The lambda captures copies and passes them on as by-value parameters, so the running
    // coroutine depends neither on the lambda nor on `page`, a reference into live state that can
    // change during the read.
    m_figures->readFor(seed, [company = *company, search = page.searchQuery, pageClients] {
        return readInvoiceFigures(company, search, pageClients);
    });
}

QWidget* InvoiceListScreen::actionButtons(const data::Invoice& invoice, bool labelled)
{
    auto* actions = new QWidget;
    auto* layout = new QHBoxLayout(actions);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(0);
    const auto button = [&](ui::Glyph glyph, const QColor& color, const QString& tip, const QString& label,
                            const QString& name) {
        // A labelled button gets no tooltip, since its caption already tells what it does.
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
    // The handlers capture the bill by value, so a click acts on the bill as it was when the row
    // was built, even if the list has been replaced since. With `this` as context the connection
    // ends with the screen.
    connect(edit, &QToolButton::clicked, this, [this, invoice] { openBillEditor(this, m_scope, invoice); });
    auto* share = button(ui::Glyph::Share, ui::Theme::secondary, QStringLiteral("Share Invoice PDF"),
                         QStringLiteral("Share"), QStringLiteral("share"));
    connect(share, &QToolButton::clicked, this, [this, invoice] { shareInvoicePdf(this, m_scope, invoice); });
    auto* print = button(ui::Glyph::Print, ui::Theme::mutedText, QStringLiteral("Preview / Print PDF"),
                         QStringLiteral("Print"), QStringLiteral("print"));
    connect(print, &QToolButton::clicked, this, [this, invoice] { previewInvoicePdf(this, m_scope, invoice); });
    auto* remove = button(ui::Glyph::Delete, ui::Theme::error, QStringLiteral("Delete invoice record"),
                          QStringLiteral("Delete"), QStringLiteral("delete"));
    // The raw pointer is valid when the click arrives, since the button itself sends it. It is
    // passed on as a `QPointer` because the confirmation and the delete take time, in which a
    // redraw may destroy the button.
    connect(remove, &QToolButton::clicked, this,
            [this, invoice, remove] { deleteInvoice(invoice, QPointer<QWidget>(remove)); });
    // With a stretch on both sides the card's buttons are centred; in the table only the trailing
    // one is added, which keeps them to the left.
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
    // An ignored width lets the label shrink below its text, so a long invoice number cannot force
    // the card wider than the list.
    number->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    names->addWidget(number);
    names->addWidget(ui::mutedLabel(ui::shownDay(invoice.date.moment), nullptr));
    top->addLayout(names, 1);
    const QString status = invoicePaymentStatus(invoice);
    auto* chip = new QLabel(status);
    chip->setObjectName(QStringLiteral("statusChip"));
    chip->setFont(ui::boldFont(chip->font(), 0.9));
    // Text and background come from the same status colour, so the chip needs no colours of its
    // own.
    chip->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 10px; padding: 2px 10px; }")
                            .arg(ui::cssColor(statusColor(status)), ui::cssColor(statusColor(status), 36)));
    top->addWidget(chip, 0, Qt::AlignTop);
    layout->addLayout(top);

    auto* customer = new QLabel(customerName(invoice));
    customer->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(customer);
    // A missing and an empty job ID are treated alike: the line is left out.
    if (invoice.jobId && !invoice.jobId->isEmpty())
        layout->addWidget(ui::mutedLabel(QStringLiteral("Job ID: ") + *invoice.jobId, nullptr));

    auto* strip = new QFrame;
    // QLabel derives from QFrame, so this selector also matches the labels inside the strip and
    // gives them the same fill.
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

// The bill is taken by value because the coroutine outlives the click handler that started it.
QCoro::Task<void> InvoiceListScreen::deleteInvoice(data::Invoice invoice, QPointer<QWidget> button)
{
    const auto company = m_session.currentCompanyId();
    // A bill without an id was never stored, so there is nothing to delete.
    if (!company || !invoice.id)
        co_return;
    // The delete callback captures this pointer and the id instead of `this`, so it does not touch
    // the screen when it runs after the confirmation.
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
