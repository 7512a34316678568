/*
 * Records a new payment and spreads it over a client's pending bills. What the user enters is kept
 * in one entry record; handlers change that record first, and the show functions then redraw
 * widgets and totals from it. Choosing a client starts a read of the dues, which replaces the bill
 * rows when it arrives. Saving checks the entry, turns it into a payment with its adjustments,
 * awaits the store and accepts the dialog on success. Since reads and saves suspend, code after
 * each wait first checks that the dialog still exists.
 */
#include "billing/payment_entry_dialog.h"

#include "billing/payment_rules.h"
#include "data/date_time_text.h"
#include "data/money.h"
#include "data/payments_state.h"
#include "parties/client_selector_field.h"
#include "platform/app_error.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "shell/app_scope.h"
#include "shell/navigation_state.h"
#include "shell/session_state.h"
#include "ui/date_text_field.h"
#include "ui/dialog_title_row.h"
#include "ui/icons.h"
#include "ui/message_bar.h"
#include "ui/show_dialog.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QComboBox>
#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace larkmend::billing {

namespace {

// Above this window width the two panes stand side by side.
constexpr int kTwoPaneWidth = 800;
// The most the bills table may take, in pixels; longer lists scroll inside it.
constexpr int kDuesTableHeight = 220;

// The order has to match the header labels set in the constructor, and a new column also needs the
// column count there raised.
enum DueColumn { RefColumn, DateColumn, PendingColumn, AdjustColumn };

QLabel* sectionLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(ui::boldFont(label->font()));
    return label;
}

} // namespace

// Builds the widgets, connects them, then draws the starting state. The session, navigation and
// payments objects are taken from the scope by reference and must outlive the dialog. A given
// client is chosen as the last step, because that starts a coroutine which may redraw widgets
// straight away.
PaymentEntryDialog::PaymentEntryDialog(shell::AppScope& scope, std::optional<qint64> clientId, QWidget* parent)
    : QDialog(parent)
    , m_session(scope.session())
    , m_navigation(scope.navigation())
    , m_payments(scope.payments())
    , m_panes(new QBoxLayout(QBoxLayout::LeftToRight))
    , m_divider(new QFrame(this))
    , m_client(new ui::ClientSelectorField(QStringLiteral("Client"), this))
    , m_pendingDues(new ui::TextField(QStringLiteral("Pending Dues"), this))
    , m_date(new ui::DateTextField(QStringLiteral("Now Received On *"), this))
    , m_breakdownRows(new QVBoxLayout)
    , m_totalPaying(new ui::TextField(QStringLiteral("Total Now Paying"), this))
    , m_remarks(new QPlainTextEdit(this))
    , m_dues(new QTableWidget(this))
    , m_adjustedTotal(new QLabel(this))
    , m_advance(new QLabel(this))
    , m_advanceNote(new QLabel(this))
    , m_noBills(new QLabel(QStringLiteral("No pending bills found for this client. Payment will be treated as "
                                          "On-Account/Advance."),
                           this))
    , m_save(new QPushButton(QStringLiteral("Add Payment"), this))
{
    setObjectName(QStringLiteral("paymentEntryDialog"));
    setWindowTitle(QStringLiteral("Add Payment"));
    // The breakdown starts with one empty line, and removeMode keeps it from falling below one.
    m_entry.breakdown = {BreakdownRow{.id = 0, .mode = paymentModes().first(), .amount = 0.0}};
    // Written to the entry directly, because the date field's text is set before its change signal
    // is connected.
    m_entry.date = platform::Clock::now().date().toString(QStringLiteral("yyyy-MM-dd"));

    // The entry.
    m_client->setPlaceholderText(QStringLiteral("Select Client"));
    m_pendingDues->setReadOnly(true);
    m_date->setText(m_entry.date);
    // Checked when savePayment calls validate on the field; an empty string from here means there
    // is no problem.
    m_date->setValidator([](const QString& value) {
        return paymentDay(value) ? QString() : QStringLiteral("Enter a valid date (yyyy-MM-dd)");
    });
    m_totalPaying->setReadOnly(true);
    m_remarks->setObjectName(QStringLiteral("remarks"));
    m_remarks->setFixedHeight(m_remarks->fontMetrics().lineSpacing() * 2 + 16);
    auto* addModeButton =
        new QPushButton(ui::glyphIcon(ui::Glyph::Add, ui::Theme::primary), QStringLiteral("Add Mode"), this);
    addModeButton->setProperty("variant", QStringLiteral("text"));
    addModeButton->setAutoDefault(false);

    auto* entryPane = new QWidget(this);
    auto* entryColumn = new QVBoxLayout(entryPane);
    entryColumn->setContentsMargins(0, 0, 0, 0);
    entryColumn->setSpacing(10);
    entryColumn->addWidget(m_client);
    entryColumn->addWidget(m_pendingDues);
    entryColumn->addWidget(m_date);
    entryColumn->addWidget(sectionLabel(QStringLiteral("Payment Breakdown *"), entryPane));
    entryColumn->addLayout(m_breakdownRows);
    entryColumn->addWidget(addModeButton, 0, Qt::AlignLeft);
    entryColumn->addWidget(m_totalPaying);
    entryColumn->addWidget(new QLabel(QStringLiteral("Remarks"), entryPane));
    entryColumn->addWidget(m_remarks);
    entryColumn->addStretch(1);

    // The bills.
    auto* clear = new QPushButton(QStringLiteral("Clear All"), this);
    clear->setProperty("variant", QStringLiteral("text"));
    clear->setAutoDefault(false);
    auto* billsHeader = new QHBoxLayout;
    billsHeader->addWidget(sectionLabel(QStringLiteral("Bill-by-Bill Adjustment"), this), 1);
    billsHeader->addWidget(clear);
    m_dues->setObjectName(QStringLiteral("duesTable"));
    m_dues->setColumnCount(4);
    m_dues->setHorizontalHeaderLabels({QStringLiteral("Ref No."), QStringLiteral("Due Date"), QStringLiteral("Pending"),
                                       QStringLiteral("Adjust (₹)")});
    m_dues->verticalHeader()->hide();
    m_dues->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The cells are for reading. Amounts are typed into line edits placed over the Adjust column,
    // which this setting does not affect.
    m_dues->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_dues->setSelectionMode(QAbstractItemView::NoSelection);
    m_dues->setMaximumHeight(kDuesTableHeight);
    m_adjustedTotal->setObjectName(QStringLiteral("adjustedTotal"));
    m_advance->setObjectName(QStringLiteral("advance"));
    m_advanceNote->setObjectName(QStringLiteral("advanceNote"));
    m_advanceNote->setWordWrap(true);
    m_advanceNote->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::success)));
    m_noBills->setObjectName(QStringLiteral("noBills"));
    m_noBills->setWordWrap(true);
    m_noBills->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::mutedText)));

    auto* summary = new QFrame(this);
    summary->setProperty("card", true);
    auto* summaryGrid = new QGridLayout(summary);
    summaryGrid->addWidget(new QLabel(QStringLiteral("Total Adjusted against Bills:"), summary), 0, 0);
    summaryGrid->addWidget(m_adjustedTotal, 0, 1, Qt::AlignRight);
    summaryGrid->addWidget(new QLabel(QStringLiteral("Advance (On Account):"), summary), 1, 0);
    summaryGrid->addWidget(m_advance, 1, 1, Qt::AlignRight);
    summaryGrid->addWidget(m_advanceNote, 2, 0, 1, 2);

    auto* billsPane = new QWidget(this);
    auto* billsColumn = new QVBoxLayout(billsPane);
    billsColumn->setContentsMargins(0, 0, 0, 0);
    billsColumn->setSpacing(10);
    billsColumn->addLayout(billsHeader);
    billsColumn->addWidget(m_dues);
    billsColumn->addWidget(m_noBills);
    billsColumn->addWidget(summary);
    billsColumn->addStretch(1);

    m_divider->setFrameShape(QFrame::HLine);
    m_divider->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::border)));
    m_panes->setSpacing(24);
    // The panes share the free width 4 to 6: of 900 pixels to share, the entry gets 360 and the
    // bills 540, as far as their minimum sizes allow.
    m_panes->addWidget(entryPane, 4);
    m_panes->addWidget(m_divider);
    m_panes->addWidget(billsPane, 6);
    auto* content = new QWidget(this);
    content->setLayout(m_panes);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The panes stand on the dialog's own white, not on the page colour a scroll area paints.
    content->setObjectName(QStringLiteral("paymentEntryContent"));
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #paymentEntryContent { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);

    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setProperty("variant", QStringLiteral("text"));
    // No button in this dialog is left auto-default by this code, so Enter in an amount input does
    // not press Close or save a half-filled entry.
    close->setAutoDefault(false);
    m_save->setAutoDefault(false);
    auto* footer = new QHBoxLayout;
    footer->addStretch();
    footer->addWidget(close);
    footer->addWidget(m_save);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSpacing(12);
    layout->addLayout(ui::dialogTitleRow(this, QStringLiteral("Add Payment")));
    layout->addWidget(scroll, 1);
    layout->addLayout(footer);

    connect(m_client, &ui::ClientSelectorField::clientPicked, this, [this](qint64 id) { chooseClient(id); });
    connect(m_date, &ui::TextField::submitRequested, this, [this] { savePayment(); });
    // textChanged also fires for text set by code, unlike textEdited, so a date that arrives
    // without typing reaches the entry too.
    connect(m_date->lineEdit(), &QLineEdit::textChanged, this, [this](const QString& text) { m_entry.date = text; });
    connect(m_remarks, &QPlainTextEdit::textChanged, this, [this] { m_entry.remarks = m_remarks->toPlainText(); });
    connect(addModeButton, &QPushButton::clicked, this, &PaymentEntryDialog::addMode);
    connect(clear, &QPushButton::clicked, this, [this] { clearAll(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] { savePayment(); });

    // Without a current company the selector gets no list of clients.
    if (const std::optional<data::CompanyId> company = m_session.currentCompanyId())
        m_client->setSource(ui::companyClients(*company));
    // Both draw from the entry, which has no bills yet; the no-bills text stays hidden because no
    // client is chosen.
    showBreakdown();
    showDues();
    // With no parent window to measure, 1280 by 720 is assumed, which gives the side-by-side form.
    const QWidget* window = parent ? parent->window() : nullptr;
    arrangeFor(window ? window->width() : 1280, window ? window->height() : 720);
    if (clientId)
        chooseClient(*clientId); // not awaited: the bills show when they have been read
}

// A window of exactly 800 pixels still stacks the panes; 801 puts them side by side. The dividing
// line is needed just for the stacked form.
void PaymentEntryDialog::arrangeFor(int windowWidth, int windowHeight)
{
    m_wide = windowWidth > kTwoPaneWidth;
    m_panes->setDirection(m_wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_divider->setVisible(!m_wide);
    const int maxWidth = m_wide ? 1000 : 500;
    setMaximumSize(maxWidth, 700);
    // Keeps 32 pixels of the window free in each direction, within the maximum: a 1280 by 720
    // window gives 1000 by 688, an 800 by 600 one gives 500 by 568.
    resize(qMin(maxWidth, windowWidth - 32), qMin(700, windowHeight - 32));
}

// Puts the client into the entry and the field at once, then waits for the dues, so whoever awaits
// this resumes after the load has ended.
QCoro::Task<void> PaymentEntryDialog::chooseClient(qint64 clientId)
{
    m_entry.clientId = clientId;
    m_client->setClientId(clientId);
    auto loading = loadClientDues(clientId);
    co_await loading;
}

// Replaces the bill rows and the pending total with freshly read ones, which drops adjustments
// typed so far; clearAll relies on that. The breakdown, date and remarks are left as they are.
QCoro::Task<void> PaymentEntryDialog::loadClientDues(qint64 clientId)
{
    const std::optional<data::CompanyId> company = m_session.currentCompanyId();
    if (!company)
        co_return;
    QPointer<PaymentEntryDialog> self(this);
    // Only the newest load shows: a client chosen meanwhile wins over a slower answer for the one before.
    const quint64 ticket = ++m_duesGeneration;
    // Stays empty when the read throws, which the check after the wait takes as nothing to show.
    std::optional<data::ClientDues> dues;
    try {
        auto loading = m_payments.loadClientDues(*company, data::Id<data::Client>(clientId));
        data::ClientDues loaded = co_await loading;
        dues = std::move(loaded);
    } catch (...) {
        platform::consoleLine(QStringLiteral("Error loading client dues: ") +
                              platform::describeError(std::current_exception()));
    }
    // The dialog is tested first because the last comparison reads a member. If one client takes
    // ticket 1 and the next takes 2, the first answer finds the counter at 2 and is dropped, in
    // whichever order the two arrive.
    if (!self || !dues || ticket != m_duesGeneration)
        co_return;
    m_entry.dues = dueRows(dues->bills);
    // Needs the new rows in the entry already, since they are counted together with the opening
    // balance.
    m_pendingTotal = totalPending(dues->openingBalance, m_entry.dues);
    showDues();
}

// The id comes from a counter that only goes up here, so a new line does not take over the id of
// one removed earlier, and handlers can tell lines apart by it.
void PaymentEntryDialog::addMode()
{
    m_entry.breakdown.append(BreakdownRow{.id = m_nextRowId++, .mode = paymentModes().first(), .amount = 0.0});
    showBreakdown();
}

// Keeps at least one line and ignores a place outside the list, including the -1 that the lookup
// in showBreakdown gives for a line already gone.
void PaymentEntryDialog::removeMode(int index)
{
    if (m_entry.breakdown.size() < 2 || index < 0 || index >= m_entry.breakdown.size())
        return;
    m_entry.breakdown.removeAt(index);
    showBreakdown();
}

// The combo box already shows the new mode and no amount has changed, so nothing is redrawn.
void PaymentEntryDialog::setMode(int index, const QString& mode)
{
    if (index >= 0 && index < m_entry.breakdown.size())
        m_entry.breakdown[index].mode = mode;
}

// Refreshes the totals and leaves the lines standing: showBreakdown would delete the very input
// whose signal is being handled, along with its cursor.
void PaymentEntryDialog::setModeAmount(int index, const QString& text)
{
    if (index < 0 || index >= m_entry.breakdown.size())
        return;
    m_entry.breakdown[index].amount = data::readAmount(text);
    showTotals();
}

// Stores the limited amount but leaves the typed text alone while the user is still typing. With
// 500 pending and 800 typed, the entry and the totals hold 500 at once, and the input follows when
// it is left.
void PaymentEntryDialog::setAdjustment(int index, const QString& text)
{
    if (index < 0 || index >= m_entry.dues.size())
        return;
    DueRow& row = m_entry.dues[index];
    row.adjust = clampAdjustment(data::readAmount(text), row.pending);
    showTotals();
}

// Clears by reading the dues again, so the bills are also brought up to date. Before a client is
// chosen there is nothing to read.
QCoro::Task<void> PaymentEntryDialog::clearAll()
{
    if (!m_entry.clientId)
        co_return;
    auto loading = loadClientDues(*m_entry.clientId);
    co_await loading;
}

// Throws away the line widgets and builds new ones from the entry. The old widgets are deleted
// immediately, so this must not run inside a signal sent by one of them.
void PaymentEntryDialog::showBreakdown()
{
    // A layout item does not own its widget, so both are deleted; takeAt returns null once the
    // layout is empty and ends the loop.
    while (QLayoutItem* item = m_breakdownRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The same limit as in removeMode: a single line gets no remove button.
    const bool removable = m_entry.breakdown.size() >= 2;
    for (int index = 0; index < m_entry.breakdown.size(); ++index) {
        const BreakdownRow& row = m_entry.breakdown.at(index);
        auto* line = new QWidget(this);
        line->setObjectName(QStringLiteral("breakdownRow"));
        auto* mode = new QComboBox(line);
        mode->setObjectName(QStringLiteral("mode"));
        mode->addItems(paymentModes());
        // Mode and amount are filled in before the signals are connected, so restoring a line does
        // not count as an edit.
        mode->setCurrentText(row.mode);
        auto* amount = new QLineEdit(line);
        amount->setObjectName(QStringLiteral("amount"));
        amount->setPlaceholderText(QStringLiteral("Amount (₹)"));
        amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // A zero amount is left blank so that the placeholder shows, as on a newly added line.
        if (data::isPositiveAmount(row.amount))
            amount->setText(data::decimalText(row.amount));
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(mode, 2);
        layout->addWidget(amount, 3);
        // The line's place is looked up when it is edited: lines before it may have gone meanwhile.
        const int id = row.id;
        // Turns the fixed id into the present place: with ids 0, 1 and 2, the line with id 2
        // stands at place 2, and at place 1 once id 1 is gone. A second queued click on a removed
        // line gets -1, which removeMode ignores.
        const auto indexOf = [this, id] {
            for (int i = 0; i < m_entry.breakdown.size(); ++i)
                if (m_entry.breakdown.at(i).id == id)
                    return i;
            return -1;
        };
        connect(mode, &QComboBox::currentTextChanged, this,
                [this, indexOf](const QString& text) { setMode(indexOf(), text); });
        // textEdited reports the user's typing and not text set by code.
        connect(amount, &QLineEdit::textEdited, this,
                [this, indexOf](const QString& text) { setModeAmount(indexOf(), text); });
        if (removable) {
            auto* remove = new QToolButton(line);
            remove->setObjectName(QStringLiteral("removeMode"));
            remove->setIcon(ui::glyphIcon(ui::Glyph::Delete, ui::Theme::error));
            remove->setAutoRaise(true);
            remove->setToolTip(QStringLiteral("Remove"));
            layout->addWidget(remove);
            // Removed once control is back in the event loop: the click still runs in the button.
            connect(
                remove, &QToolButton::clicked, this, [this, indexOf] { removeMode(indexOf()); }, Qt::QueuedConnection);
        }
        m_breakdownRows->addWidget(line);
    }
    showTotals();
}

// Fills the table anew from the entry's bills. Row numbers may be captured in the handlers here,
// unlike in the breakdown, because bills are not removed singly: the list is replaced as a whole
// and the table is rebuilt with it.
void PaymentEntryDialog::showDues()
{
    m_dues->setRowCount(static_cast<int>(m_entry.dues.size()));
    for (int index = 0; index < m_entry.dues.size(); ++index) {
        const DueRow& row = m_entry.dues.at(index);
        m_dues->setItem(index, RefColumn, new QTableWidgetItem(row.refNo));
        m_dues->setItem(index, DateColumn, new QTableWidgetItem(row.dueDate));
        auto* pending = new QTableWidgetItem(data::amountText(row.pending));
        pending->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_dues->setItem(index, PendingColumn, pending);
        auto* adjust = new QLineEdit;
        adjust->setObjectName(QStringLiteral("adjust"));
        adjust->setPlaceholderText(QStringLiteral("0.00"));
        adjust->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        adjust->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // An unadjusted bill keeps an empty input with the 0.00 placeholder, so the user can type
        // without deleting a zero first.
        if (row.adjust > 0)
            adjust->setText(data::amountText(row.adjust));
        connect(adjust, &QLineEdit::textEdited, this,
                [this, index](const QString& text) { setAdjustment(index, text); });
        // Once the user leaves the input it shows what was set: the pending amount in place of more.
        QPointer<QLineEdit> input(adjust);
        // The place is checked against the present list, which a reload may have made shorter.
        // Setting the text here does not emit textEdited, so setAdjustment is not run again.
        connect(adjust, &QLineEdit::editingFinished, this, [this, index, input] {
            if (input && index < m_entry.dues.size()) {
                const double set = m_entry.dues.at(index).adjust;
                input->setText(set > 0 ? data::amountText(set) : QString());
            }
        });
        m_dues->setCellWidget(index, AdjustColumn, adjust);
    }
    const bool hasDues = !m_entry.dues.isEmpty();
    m_dues->setVisible(hasDues);
    if (hasDues) {
        // Heading, frame on both sides and the rows together; the hidden vertical header still
        // knows their total height. With a heading of 30, a frame of 1 and rows of 30, five bills
        // need 182 pixels, while seven would need 242 and are held at 220.
        const int height =
            m_dues->horizontalHeader()->height() + m_dues->frameWidth() * 2 + m_dues->verticalHeader()->length();
        m_dues->setFixedHeight(qMin(kDuesTableHeight, height));
    }
    // Before a client is chosen neither the table nor this text is shown; an empty list says
    // something only once it belongs to a client.
    m_noBills->setVisible(m_entry.clientId && !hasDues);
    showTotals();
}

// Works out every figure from the entry instead of adjusting the old ones, so it can be called
// after any change and in any order. Both redraw functions end with it, and so do the two amount
// handlers.
void PaymentEntryDialog::showTotals()
{
    m_pendingDues->setText(paymentAmountText(m_pendingTotal));
    m_totalPaying->setText(data::amountText(amountPaying(m_entry.breakdown)));
    const AdjustmentTotals sums = totals();
    m_adjustedTotal->setText(paymentAmountText(sums.adjusted));
    m_advance->setText(paymentAmountText(sums.advance));
    // Compared in paise because sums of doubles can leave a trace above zero: 0.1 + 0.2 - 0.3 is
    // about 0.00000000000000006, which is no advance to announce.
    const bool advance = data::toPaise(sums.advance) > 0;
    m_advance->setStyleSheet(
        advance ? QStringLiteral("color: %1; font-weight: bold;").arg(ui::cssColor(ui::Theme::success)) : QString());
    m_advanceNote->setVisible(advance);
    m_advanceNote->setText(paymentAmountText(sums.advance) +
                           QStringLiteral(" will be added as advance to the client's account."));
}

// Runs from the button and from Enter in the date field. Problems in the entry and a missing
// company end it before anything is sent; after that the dialog is locked until the store has
// answered.
QCoro::Task<void> PaymentEntryDialog::savePayment()
{
    // A second press while a save runs does nothing.
    if (m_saving)
        co_return;
    QPointer<PaymentEntryDialog> self(this);
    if (const std::optional<QString> problem = paymentEntryProblem(m_entry)) {
        // Called for its effect on the date field; the result is not needed, since the problem
        // found already stops the save.
        m_date->validate();
        ui::showMessage(this, *problem, ui::Tone::Failure);
        co_return;
    }
    const std::optional<data::CompanyId> company = m_session.currentCompanyId();
    if (!company) {
        ui::showMessage(this, QStringLiteral("Failed to save payment"), ui::Tone::Failure);
        co_return;
    }
    // A finished copy is made before the wait, so edits to the inputs during the save do not
    // change what is being stored. It lives in the coroutine and therefore lasts until the store
    // answers.
    const PaymentToSave toSave =
        paymentToSave(m_entry, company->value(), data::dateTimeText(data::DateTime{platform::Clock::now()}));
    // There is no suspension between the test of this flag and this line, so two presses cannot
    // both get through. Disabling the button alone would not do, as Enter in the date field also
    // leads here.
    m_saving = true;
    m_save->setEnabled(false);
    auto creating = m_payments.createPayment(toSave.payment, toSave.adjustments);
    const bool saved = co_await creating;
    // The dialog can be closed while the save runs. The payment may then be stored all the same,
    // but no message is shown and no member is touched.
    if (!self)
        co_return;
    // Released for either answer, so that after a failure the user can press the button again with
    // the entry still in place.
    m_saving = false;
    m_save->setEnabled(true);
    if (!saved) {
        ui::showMessage(this, QStringLiteral("Failed to save payment"), ui::Tone::Failure);
        co_return;
    }
    m_navigation.triggerCelebration();
    // Said over the opener: the dialog closes now.
    ui::showMessage(parentWidget() ? parentWidget() : this, QStringLiteral("Payment Successful!"), ui::Tone::Success);
    // Comes last, after the messages, and no member is used once the dialog has been told to
    // close.
    accept();
}

// Opens the dialog and waits for it to close. In this code accept is reached just after a
// successful save, so true tells the caller that a payment was stored and its list needs reading
// again; Close gives false.
QCoro::Task<bool> recordPayment(QWidget* parent, shell::AppScope& scope, std::optional<qint64> clientId)
{
    auto* dialog = new PaymentEntryDialog(scope, clientId, parent);
    auto showing = ui::showDialog(dialog);
    const int result = co_await showing;
    co_return result == QDialog::Accepted;
}

} // namespace larkmend::billing
