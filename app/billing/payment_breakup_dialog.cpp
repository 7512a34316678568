/*
 * Shows how one payment was set against bills, as a modest dialog whose body is a stack of pages.
 * The constructor lays out the payment's figures, puts a progress circle in the stack and starts
 * the read. When the read ends, its result goes to a page of rows or a page with the error, which
 * then becomes the current one. The payments state is held by reference and has to outlive the
 * dialog, while the payment itself is the dialog's own copy.
 */
#include "billing/payment_breakup_dialog.h"

#include "billing/payment_rules.h"
#include "data/money.h"
#include "data/payments_state.h"
#include "platform/app_error.h"
#include "platform/console.h"
#include "ui/dialog_title_row.h"
#include "ui/progress_circle.h"
#include "ui/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace larkmend::billing {

namespace {

// Callers pass the horizontal alignment alone; vertical centring is added here, so labels in one
// grid row line up even when their heights differ.
QLabel* cell(const QString& text, QWidget* parent, Qt::Alignment alignment = Qt::AlignLeft, bool bold = false)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(alignment | Qt::AlignVCenter);
    if (bold)
        label->setFont(ui::boldFont(label->font()));
    return label;
}

} // namespace

PaymentBreakupDialog::PaymentBreakupDialog(const data::PaymentsState& payments, qint64 companyId, data::Payment payment,
                                           QString clientName, QWidget* parent)
    : QDialog(parent)
    , m_payments(payments)
    , m_companyId(companyId)
    , m_payment(std::move(payment))
    , m_body(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("paymentBreakupDialog"));
    setWindowTitle(QStringLiteral("Payment Breakup"));
    setMaximumSize(500, 600);

    auto* figures = new QWidget(this);
    auto* figuresColumn = new QVBoxLayout(figures);
    figuresColumn->setContentsMargins(0, 0, 0, 0);
    figuresColumn->addWidget(cell(QStringLiteral("Client: ") + clientName, figures, Qt::AlignLeft, true));
    figuresColumn->addWidget(cell(QStringLiteral("Total Amount: ") + paymentAmountText(m_payment.amount) +
                                      QStringLiteral(" | Date: ") + m_payment.date,
                                  figures));
    auto* kind =
        cell(QStringLiteral("Type: ") + m_payment.type + QStringLiteral(" | Mode: ") + m_payment.paymentMode, figures);
    kind->setWordWrap(true);
    figuresColumn->addWidget(kind);

    // The circle is the first page, so the stack shows it by itself until a result page is made
    // current.
    m_body->addWidget(ui::progressPage(32, m_body));

    auto* close = new QPushButton(QStringLiteral("Close"), this);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // Close.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSpacing(12);
    layout->addLayout(ui::dialogTitleRow(this, QStringLiteral("Payment Breakup")));
    layout->addWidget(figures);
    layout->addWidget(m_body, 1);
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(460, 360);
    // Kept as the last step: the coroutine runs at once up to its first suspension, so the stack
    // and its progress page must already exist if the answer comes without a wait.
    load(); // not awaited: the rows show once read
}

// The outcome is gathered in two locals, rows or error text, and the widgets are touched after the
// wait in one place. Exceptions end here because the constructor's call has nobody awaiting it who
// could receive them.
QCoro::Task<void> PaymentBreakupDialog::load()
{
    // The user can close the dialog during the read, and the coroutine may then resume after its
    // destruction; the pointer turns null in that case.
    QPointer<PaymentBreakupDialog> self(this);
    std::optional<sqlite::Rows> rows;
    QString error;
    try {
        // A payment without an id is looked up under id 0.
        auto loading = m_payments.loadPaymentBreakup(m_companyId, data::Id<data::Payment>(m_payment.id.value_or(0)));
        sqlite::Rows read = co_await loading;
        rows = std::move(read);
    } catch (...) {
        error = platform::describeError(std::current_exception());
        platform::consoleLine(QStringLiteral("Error loading payment breakup: ") + error);
    }
    // Nothing between the wait and this check uses a member, so a destroyed dialog is left alone
    // whether the read succeeded or failed.
    if (!self)
        co_return;
    // Tests whether a read came back, not whether it held rows: an empty result still goes to
    // showRows, which has its own text for it.
    if (rows)
        showRows(*rows);
    else
        showFailure(error);
}

void PaymentBreakupDialog::showFailure(const QString& error)
{
    auto* failure = cell(QStringLiteral("Error: ") + error, m_body);
    failure->setObjectName(QStringLiteral("breakupError"));
    failure->setWordWrap(true);
    failure->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::error)));
    m_body->addWidget(failure);
    // Adding a page to a stack that already has one does not switch to it, so the progress circle
    // would stay in view without this call.
    m_body->setCurrentWidget(failure);
}

// Builds a whole new page from the rows and brings it to the front. The total is summed here from
// the adjusted amounts, so it matches the lines above it.
void PaymentBreakupDialog::showRows(const sqlite::Rows& rows)
{
    auto* page = new QWidget(m_body);
    page->setObjectName(QStringLiteral("breakupRows"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    // An advance with no rows is an ordinary state and gets its own explanation; other payment
    // types get the plain statement that nothing was found.
    if (rows.isEmpty()) {
        auto* none = cell(m_payment.type == PaymentType::advance
                              ? QStringLiteral("This payment was recorded as an Advance and has not been adjusted "
                                               "against specific bills.")
                              : QStringLiteral("No invoice adjustments found for this payment."),
                          page);
        none->setObjectName(QStringLiteral("noAdjustments"));
        none->setWordWrap(true);
        none->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::mutedText)));
        column->addWidget(none);
    } else {
        auto* grid = new QGridLayout;
        grid->setObjectName(QStringLiteral("breakupTable"));
        grid->setHorizontalSpacing(12);
        grid->addWidget(cell(QStringLiteral("Invoice No"), page, Qt::AlignLeft, true), 0, 0);
        grid->addWidget(cell(QStringLiteral("Total Amount"), page, Qt::AlignRight, true), 0, 1);
        grid->addWidget(cell(QStringLiteral("Adjusted Amt"), page, Qt::AlignRight, true), 0, 2);
        double adjusted = 0.0;
        // Grid row 0 holds the headings, so the first bill goes into row 1.
        int line = 1;
        for (const sqlite::Row& row : rows) {
            const QString number = row.value(QStringLiteral("invoice_number")).toString();
            const double amount = row.value(QStringLiteral("amount_adjusted")).toDouble();
            // The numbers are added, not their display texts: adjustments of 500 and 250.5 give
            // 750.5, which is formatted once below.
            adjusted += amount;
            grid->addWidget(cell(number.isEmpty() ? QStringLiteral("N/A") : number, page), line, 0);
            grid->addWidget(
                cell(paymentAmountText(row.value(QStringLiteral("total_amount")).toDouble()), page, Qt::AlignRight),
                line, 1);
            grid->addWidget(cell(paymentAmountText(amount), page, Qt::AlignRight), line, 2);
            ++line;
        }
        for (int i = 0; i < 3; ++i)
            grid->setColumnStretch(i, 1);
        column->addLayout(grid);
        auto* total = new QHBoxLayout;
        total->addWidget(cell(QStringLiteral("Total Adjusted:"), page, Qt::AlignLeft, true), 1);
        auto* sum = cell(paymentAmountText(adjusted), page, Qt::AlignRight, true);
        sum->setObjectName(QStringLiteral("totalAdjusted"));
        sum->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::success)));
        total->addWidget(sum);
        column->addSpacing(8);
        column->addLayout(total);
    }
    // Takes up the spare height, so that a short list stays at the top of the page.
    column->addStretch(1);
    m_body->addWidget(page);
    m_body->setCurrentWidget(page);
}

} // namespace larkmend::billing
