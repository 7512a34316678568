/*
 * Lists the payments of the current company as table rows or cards and runs the actions on each of
 * them. The list binder joins the paged payments, the search field and the view; columns and cards
 * are drawn from the records, while client names are looked up apart in the payments holder. A
 * button starts a coroutine that keeps its own copy of the payment and tests a QPointer after a
 * wait before it touches the screen again. Edit and delete mark the payment's id in
 * m_busyPayments, which bars a second write to it. The holder's changed signal leads back to
 * refresh().
 */
#include "billing/payment_list_screen.h"

#include "billing/payment_breakup_dialog.h"
#include "billing/payment_edit_dialog.h"
#include "billing/payment_entry_dialog.h"
#include "billing/payment_receipt_document.h"
#include "billing/payment_rules.h"
#include "data/money.h"
#include "data/payments_state.h"
#include "shell/app_scope.h"
#include "shell/page_registry.h"
#include "shell/session_state.h"
#include "ui/busy_rows.h"
#include "ui/chip_delegate.h"
#include "ui/confirm_dialog.h"
#include "ui/elided_label.h"
#include "ui/icons.h"
#include "ui/list_page.h"
#include "ui/message_bar.h"
#include "ui/record_list_view.h"
#include "ui/record_table_model.h"
#include "ui/search_field.h"
#include "ui/show_dialog.h"
#include "ui/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace larkmend::billing {

namespace {

// The width from which the payments show as a table.
constexpr int kPaymentTableWidth = 600;

// The values are column indexes and must keep the order of the column list in the constructor. The
// button factory, the chip delegate and the column widths all address columns through them, so a
// column added in one place only would shift these onto the wrong ones.
enum PaymentListColumn {
    PaymentActionColumn,
    PaymentDateColumn,
    PaymentClientColumn,
    PaymentAmountColumn,
    PaymentModeColumn,
    PaymentTypeColumn,
    PaymentRemarksColumn
};

// Only an advance gets the primary colour; any other text, an empty one included, falls to the
// success colour.
QColor typeColor(const QString& type)
{
    return type == PaymentType::advance ? ui::Theme::primary : ui::Theme::success;
}

// The variable exists for its initialiser: registering the screen happens as a side effect of
// static initialisation, with no call from elsewhere in this code.
const bool paymentListScreenRegistered =
    shell::registerPageScreen(shell::page::payments, &shell::makeScreen<PaymentListScreen>);

} // namespace

// The binder is created in the body, not in the initialiser list, because it needs the columns,
// and one of these captures this to look up names. m_model and m_list are taken from the binder,
// so nothing may use them before that point.
PaymentListScreen::PaymentListScreen(shell::AppScope& scope, QWidget* parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_session(scope.session())
    , m_pcSettings(scope.pcSettings())
    , m_payments(scope.payments())
    , m_search(new ui::SearchField(QStringLiteral("Search by Client Name, Mode, or Type..."), this))
    , m_addButton(new QPushButton(ui::glyphIcon(ui::Glyph::Add, ui::Theme::card), QStringLiteral("Add Payment"), this))
{
    setObjectName(QStringLiteral("paymentListScreen"));
    // One entry per value of PaymentListColumn, in the same order. The Action entry returns an
    // empty value because its cells are filled with buttons by the cell widget factory below.
    const QList<ui::RecordColumn<data::Payment>> columns{
        {.title = QStringLiteral("Action"), .text = [](const data::Payment&) { return QVariant(); }},
        {.title = QStringLiteral("Date"), .text = [](const data::Payment& payment) { return payment.date; }},
        {.title = QStringLiteral("Client"),
         .text = [this](const data::Payment& payment) { return clientName(payment); },
         .weight = QFont::Bold},
        {.title = QStringLiteral("Amount (₹)"),
         .text = [](const data::Payment& payment) { return data::amountText(payment.amount); },
         .alignment = Qt::AlignRight | Qt::AlignVCenter,
         .weight = QFont::Bold,
         .color = [](const data::Payment&) { return ui::Theme::success; }},
        {.title = QStringLiteral("Mode"), .text = [](const data::Payment& payment) { return payment.paymentMode; }},
        {.title = QStringLiteral("Type"),
         .text = [](const data::Payment& payment) { return payment.type; },
         .color = [](const data::Payment& payment) { return typeColor(payment.type); }},
        {.title = QStringLiteral("Remarks"), .text = [](const data::Payment& payment) { return payment.remarks; }},
    };
    m_binder = std::make_unique<shell::ListBinder<data::Payment>>(m_payments.pagedPayments(), m_session, m_search,
                                                                  columns, kPaymentTableWidth, this);
    m_model = m_binder->model();
    m_list = m_binder->view();
    // The names are requested for the company handed to the hook and the task is not awaited. Rows
    // can therefore appear before their names and show "Unknown Client" until the holder reports a
    // change.
    m_binder->setStartHook([this](data::CompanyId company) { m_payments.fetchPayers(company); });
    // The record is looked up by row when the factory runs, and the buttons then keep a copy of
    // it. They go on acting on that payment even if the row later holds another one.
    m_list->setCellWidgetFactory(PaymentActionColumn,
                                 [this](int row) { return actionButtons(m_model->recordAt(row), true); });
    m_list->setCardFactory([this](int row) { return paymentCard(m_model->recordAt(row)); });
    QTableView* table = m_list->table();
    table->setObjectName(QStringLiteral("paymentsTable"));
    table->setItemDelegateForColumn(PaymentTypeColumn, new ui::ChipDelegate(table));
    // The seven widths follow the order of PaymentListColumn; the 0 falls on Remarks, the column
    // named right after the list.
    ui::setListColumns(table, {150, 110, 180, 110, 220, 150, 0}, PaymentRemarksColumn,
                       {PaymentActionColumn, PaymentDateColumn, PaymentAmountColumn});

    connect(m_addButton, &QPushButton::clicked, this, [this] { addPayment(); });
    // The payers' names come apart from the page.
    connect(&m_payments, &data::PaymentsState::changed, this, [this] {
        // A name that arrives changes no payment record, so the model is reset to have the Client
        // cells read again through clientName().
        m_model->reset();
        refresh();
    });

    m_binder->layOut(ui::listPageHeader(QStringLiteral("Payments Received"), QString(), {m_addButton}, this),
                     {m_search});
    // The first fill comes last because refresh() uses both m_list and m_binder.
    refresh();
}

PaymentListScreen::~PaymentListScreen() = default;

// Finds the name by the payment's client id at the moment of the call. "Unknown Client" covers
// both a payer not loaded yet and one the holder cannot find, so the same payment may give
// different results over time.
QString PaymentListScreen::clientName(const data::Payment& payment) const
{
    const std::optional<data::Client> client = m_payments.payer(payment.clientId);
    return client ? client->name : QStringLiteral("Unknown Client");
}

// Chooses the empty text by the query stored with the page, not by what stands in the search
// field, so the words match the result on show.
void PaymentListScreen::refresh()
{
    const data::PagedList<data::Payment>& page = m_payments.page();
    m_list->setEmptyState(ui::Glyph::Payments,
                          page.searchQuery.isEmpty() ? QStringLiteral("No Payments Recorded Yet.")
                                                     : QStringLiteral("No payments matching your search."),
                          QString());
    m_binder->refresh();
}

// Fetches the page and then the names, one after the other. The company id is copied before the
// first wait, so both requests concern the same company even if the session moves to another
// meanwhile. Without a company it does nothing.
QCoro::Task<void> PaymentListScreen::refreshPaymentsList()
{
    const std::optional<data::CompanyId> company = m_session.currentCompanyId();
    if (!company)
        co_return;
    QPointer<PaymentListScreen> self(this);
    auto fetching = m_payments.fetchPaymentsPage(*company, true);
    co_await fetching;
    // The screen may have been destroyed during the wait, and m_payments is reached through it, so
    // this test must precede the second fetch.
    if (!self)
        co_return;
    auto naming = m_payments.fetchPayers(*company);
    co_await naming;
}

// Builds the four buttons for a table cell or, without most tooltips, for a card. The widget is
// made without a parent, so the caller has to place it somewhere that takes it over.
QWidget* PaymentListScreen::actionButtons(const data::Payment& payment, bool withTooltips)
{
    auto* actions = new QWidget;
    auto* breakup = ui::glyphButton(ui::Glyph::Visibility, ui::Theme::primary,
                                    withTooltips ? QStringLiteral("View Breakup") : QString(), actions);
    auto* edit = ui::glyphButton(ui::Glyph::Edit, ui::Theme::secondary,
                                 withTooltips ? QStringLiteral("Edit Payment") : QString(), actions);
    auto* remove = ui::glyphButton(ui::Glyph::Delete, ui::Theme::error,
                                   withTooltips ? QStringLiteral("Delete Payment") : QString(), actions);
    auto* receipt = ui::glyphButton(ui::Glyph::PictureAsPdf, ui::Theme::mutedText,
                                    withTooltips ? QStringLiteral("Payment Receipt") : QString(), actions);
    breakup->setObjectName(QStringLiteral("viewBreakup"));
    edit->setObjectName(QStringLiteral("editPayment"));
    remove->setObjectName(QStringLiteral("deletePayment"));
    receipt->setObjectName(QStringLiteral("paymentReceipt"));
    // The breakup has no tooltip of its own to lose on a card: it keeps its name.
    breakup->setToolTip(QStringLiteral("View Breakup"));
    // The busy state is read once, while the buttons are built. A payment without an id never
    // counts as busy, but the edit and delete handlers return at once for it. Breakup and receipt
    // stay enabled since they write nothing.
    const bool busy = payment.id && m_busyPayments.contains(*payment.id);
    edit->setEnabled(!busy);
    remove->setEnabled(!busy);
    // Each handler captures the payment by value, because the reference passed in need not outlive
    // this call while a click can come much later.
    connect(breakup, &QToolButton::clicked, this, [this, payment] { viewBreakup(payment); });
    connect(edit, &QToolButton::clicked, this, [this, payment] { editPayment(payment); });
    connect(remove, &QToolButton::clicked, this, [this, payment] { deletePayment(payment); });
    connect(receipt, &QToolButton::clicked, this, [this, payment] { printReceipt(payment); });
    auto* layout = new QHBoxLayout(actions);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(2);
    for (QToolButton* button : {breakup, edit, remove, receipt})
        layout->addWidget(button);
    return actions;
}

// The narrow-window counterpart of a table row, built from the same name lookup and the same
// buttons. The amount takes the stretch in the last line, which pushes the buttons to the right
// edge.
QWidget* PaymentListScreen::paymentCard(const data::Payment& payment)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("paymentCard"));
    card->setProperty("card", true);
    auto* name = new ui::ElidedLabel(card);
    name->setText(clientName(payment));
    name->setFont(ui::boldFont(name->font(), 1.1));
    auto* details = new QLabel(payment.date + QStringLiteral(" | Mode: ") + payment.paymentMode +
                                   QStringLiteral(" | Type: ") + payment.type,
                               card);
    details->setWordWrap(true);
    details->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::mutedText)));
    auto* amount = new QLabel(paymentAmountText(payment.amount), card);
    amount->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(ui::cssColor(ui::Theme::success)));
    auto* last = new QHBoxLayout;
    last->addWidget(amount, 1);
    last->addWidget(actionButtons(payment, false));

    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 12, 12, 8);
    layout->setSpacing(6);
    layout->addWidget(name);
    layout->addWidget(details);
    layout->addLayout(last);
    return card;
}

QCoro::Task<void> PaymentListScreen::addPayment()
{
    // The disabled button doubles as the mark that an entry dialog is open, so a direct call to
    // this public method is turned away as well as a second click.
    if (!m_session.currentCompanyId() || !m_addButton->isEnabled())
        co_return;
    QPointer<PaymentListScreen> self(this);
    m_addButton->setEnabled(false);
    auto recording = recordPayment(this, m_scope, std::nullopt);
    co_await recording;
    if (!self)
        co_return;
    m_addButton->setEnabled(true);
    // Saved or not, the list starts again from its first page.
    auto refreshing = refreshPaymentsList();
    co_await refreshing;
}

// The payment is taken by value because the coroutine is still suspended after the caller's own
// copy may be gone. Nothing of the screen is used once the dialog has closed, so no QPointer is
// needed.
QCoro::Task<void> PaymentListScreen::viewBreakup(data::Payment payment)
{
    const std::optional<data::CompanyId> company = m_session.currentCompanyId();
    if (!company || !payment.id)
        co_return;
    auto* dialog = new PaymentBreakupDialog(m_payments, company->value(), payment, clientName(payment), this);
    auto showing = ui::showDialog(dialog);
    co_await showing;
}

// Shows the dialog, then writes mode, date and remarks; the amount is not among the values passed
// on. A payment without an id or with a write under way is left alone.
QCoro::Task<void> PaymentListScreen::editPayment(data::Payment payment)
{
    const std::optional<data::CompanyId> company = m_session.currentCompanyId();
    if (!company || !payment.id || m_busyPayments.contains(*payment.id))
        co_return;
    QPointer<PaymentListScreen> self(this);
    const qint64 id = *payment.id;
    const QPointer<PaymentEditDialog> dialog(new PaymentEditDialog(payment, this));
    auto showing = ui::showDialog(dialog);
    const int result = co_await showing;
    // The screen is tested first because m_busyPayments is its member. The dialog, a child of the
    // screen, must still exist for its fields to be read, and the busy test is repeated since
    // another write to this payment may have begun while it was open.
    if (!self || !dialog || result != QDialog::Accepted || m_busyPayments.contains(id))
        co_return;
    const QString mode = dialog->paymentMode();
    const QString date = dialog->date();
    const QString remarks = dialog->remarks();
    // The mark is set before the write starts, leaving no gap for a second one. Nothing else in
    // this method clears it: finishRowWrite receives the set, the list and the id for that.
    m_busyPayments.setBusy(m_list, id, true);
    auto updating = ui::finishRowWrite(
        this, &m_busyPayments, m_list, id,
        m_payments.updatePayment(*company, data::Id<data::Payment>(id), mode, date, remarks),
        QStringLiteral("Payment updated successfully."), QStringLiteral("Failed to update payment."));
    co_await updating;
}

// Follows the pattern of editPayment with a question in place of the dialog: check, ask, check
// again, mark busy, write. Cancelling leaves the payment and its busy mark untouched.
QCoro::Task<void> PaymentListScreen::deletePayment(data::Payment payment)
{
    const std::optional<data::CompanyId> company = m_session.currentCompanyId();
    if (!company || !payment.id || m_busyPayments.contains(*payment.id))
        co_return;
    QPointer<PaymentListScreen> self(this);
    const qint64 id = *payment.id;
    ui::Confirmation question{
        .title = QStringLiteral("Delete Payment"),
        .text = QStringLiteral("Are you sure you want to delete this payment receipt? This will reverse all bill "
                               "adjustments and outstanding balances for this client."),
        .confirmLabel = QStringLiteral("Delete"),
        .cancelLabel = QStringLiteral("Cancel"),
        .destructive = true};
    auto asking = ui::confirm(this, std::move(question));
    const bool confirmed = co_await asking;
    // An edit of the same payment may have started while the question was open, so the earlier
    // busy test no longer counts.
    if (!self || !confirmed || m_busyPayments.contains(id))
        co_return;
    m_busyPayments.setBusy(m_list, id, true);
    auto deleting = ui::finishRowWrite(this, &m_busyPayments, m_list, id,
                                       m_payments.deletePayment(*company, data::Id<data::Payment>(id)),
                                       QStringLiteral("Payment deleted and adjustments rolled back successfully."),
                                       QStringLiteral("Failed to delete payment."));
    co_await deleting;
}

// Needs no busy test because it only reads. The client is settled before the payment is moved into
// the export, as its id comes from the payment; the export itself returns early when no company is
// current.
QCoro::Task<void> PaymentListScreen::printReceipt(data::Payment payment)
{
    std::optional<data::Client> client = m_payments.payer(payment.clientId);
    if (!client) {
        // Paid by a client the holder has not named yet: the receipt still names someone.
        client = data::Client{};
        client->id = payment.clientId;
        client->name = QStringLiteral("Unknown Client");
    }
    auto exporting = exportPaymentReceipt(this, m_session, m_pcSettings, m_payments, std::move(payment), *client);
    co_await exporting;
}

} // namespace larkmend::billing
