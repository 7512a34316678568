/*
 * Shows one client's account on a page with three faces, loading, failed and loaded, and exports
 * it as a PDF. The constructor builds the widgets and starts loadStatement(), which stores either
 * a statement or a failure text. refresh() derives the visible face from m_loading, m_failure and
 * m_statement, so these must be set before it is called. The table reads its rows through a
 * callback and learns of new ones from statementChanged(). Both coroutines check a QPointer after
 * their wait, since the page may have been deleted by then.
 */
#include "parties/client_ledger_screen.h"

#include "data/money.h"
#include "documents/document_output.h"
#include "documents/pdf_progress.h"
#include "parties/client_ledger_document.h"
#include "platform/app_error.h"
#include "platform/console.h"
#include "shell/pc_settings.h"
#include "shell/session_state.h"
#include "ui/message_bar.h"
#include "ui/progress_circle.h"
#include "ui/record_table_model.h"
#include "ui/theme.h"
#include "ui/title_bar.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace larkmend::jobs {

namespace {

// Zero and negative balances count as settled and take the success colour. The balance column, the
// card's figure and the card's tint share this choice, so they agree for the same amount.
QColor balanceColor(double balance)
{
    return data::isPositiveAmount(balance) ? ui::Theme::error : ui::Theme::success;
}

// Follows the same dash rule as the PDF's amounts; the rupee sign stands in the column titles
// here.
QString amountOrDash(double amount)
{
    return data::isPositiveAmount(amount) ? data::amountText(amount) : QStringLiteral("-");
}

// The scale multiplies the label's own default size: with a 10-point font, 1.5 gives 15 points.
QLabel* label(const QString& text, QWidget* parent, qreal scale = 1.0, bool bold = false)
{
    auto* shown = new QLabel(text, parent);
    QFont font = shown->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setBold(bold);
    shown->setFont(font);
    return shown;
}

} // namespace

// The session and the settings are kept as references, so both must outlive the page. m_summary,
// m_table and m_noTransactions take m_content as their parent, so m_content has to stay declared
// before them in the class: members are initialised in the order of declaration.
ClientLedgerScreen::ClientLedgerScreen(const shell::SessionState& session, const shell::PcSettings& pcSettings,
                                       data::Client client, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_pcSettings(pcSettings)
    , m_client(std::move(client))
    , m_export(new QPushButton(QStringLiteral("Export PDF"), this))
    , m_body(new QStackedWidget(this))
    , m_failureText(new QLabel(this))
    , m_content(new QWidget(this))
    , m_summary(new QFrame(m_content))
    , m_table(new QTableView(m_content))
    , m_noTransactions(new QLabel(QStringLiteral("No transactions recorded for this client."), m_content))
{
    setObjectName(QStringLiteral("clientLedgerScreen"));
    setAutoFillBackground(true);
    // Reads the member, because the parameter `client` has been moved from.
    auto* titleBar = new ui::TitleBar(QStringLiteral("Ledger: ") + m_client.name, this);
    m_export->setEnabled(false);
    m_export->setObjectName(QStringLiteral("exportPdf"));
    titleBar->layout()->addWidget(m_export);
    // The returned task is dropped on purpose of the signal's void handler; the coroutine runs on
    // to its end without being awaited.
    connect(m_export, &QPushButton::clicked, this, [this] { exportPdf(); });

    auto* spinnerPage = new QWidget(this);
    auto* spinnerLayout = new QVBoxLayout(spinnerPage);
    spinnerLayout->addWidget(new ui::ProgressCircle(40, spinnerPage), 0, Qt::AlignCenter);
    m_loadingPage = spinnerPage;

    m_failureText->setObjectName(QStringLiteral("ledgerFailure"));
    m_failureText->setAlignment(Qt::AlignCenter);
    m_failureText->setWordWrap(true);
    m_failureText->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::error)));

    // The summary card: who, and what they owe.
    m_summary->setObjectName(QStringLiteral("ledgerSummary"));
    auto* who = new QVBoxLayout;
    who->addWidget(label(m_client.name, m_summary, 1.5, true));
    if (!m_client.mobile.isEmpty())
        who->addWidget(label(QStringLiteral("Mobile: ") + m_client.mobile, m_summary));
    auto* owed = new QVBoxLayout;
    auto* owedTitle = label(QStringLiteral("Outstanding Balance"), m_summary);
    owedTitle->setAlignment(Qt::AlignRight);
    // Stays blank until refresh() fills it from a loaded statement.
    m_balance = label(QString(), m_summary, 1.7, true);
    m_balance->setObjectName(QStringLiteral("outstandingBalance"));
    m_balance->setAlignment(Qt::AlignRight);
    owed->addWidget(owedTitle);
    owed->addWidget(m_balance);
    auto* summaryLayout = new QHBoxLayout(m_summary);
    summaryLayout->setContentsMargins(20, 16, 20, 16);
    summaryLayout->addLayout(who, 1);
    summaryLayout->addLayout(owed);

    // The date shown is displayDate, while the PDF prints the row's stored date. Type must stay at
    // index 1, or the stretch set on section 1 further down lands on another column.
    const QList<ui::RecordColumn<StatementRow>> columns{
        {.title = QStringLiteral("Date"), .text = [](const StatementRow& row) { return row.displayDate; }},
        {.title = QStringLiteral("Type"), .text = [](const StatementRow& row) { return row.type; }},
        {.title = QStringLiteral("Ref No"), .text = [](const StatementRow& row) { return row.ref; }},
        {.title = QStringLiteral("Debit (₹)"),
         .text = [](const StatementRow& row) { return amountOrDash(row.debit); },
         .alignment = Qt::AlignRight | Qt::AlignVCenter},
        {.title = QStringLiteral("Credit (₹)"),
         .text = [](const StatementRow& row) { return amountOrDash(row.credit); },
         .alignment = Qt::AlignRight | Qt::AlignVCenter,
         .color = [](const StatementRow&) { return ui::Theme::success; }},
        {.title = QStringLiteral("Balance (₹)"),
         .text = [](const StatementRow& row) { return data::amountText(row.balance); },
         .alignment = Qt::AlignRight | Qt::AlignVCenter,
         .weight = QFont::Bold,
         .color = [](const StatementRow& row) { return balanceColor(row.balance); }},
    };
    // The model asks for the rows through the callback when it needs them. The written return type
    // matters: without it the lambda would return the list by value, a temporary instead of the
    // member.
    auto* model = new ui::RecordTableModel<StatementRow>(
        this, &ClientLedgerScreen::statementChanged, [this]() -> const QList<StatementRow>& { return rows(); }, columns,
        this);
    m_table->setObjectName(QStringLiteral("ledgerTable"));
    m_table->setModel(model);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAlternatingRowColors(true);
    m_table->setWordWrap(false);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_table->verticalHeader()->hide();
    // A long statement: fixed row heights and column widths measured on the first rows only keep it quick.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->horizontalHeader()->setResizeContentsPrecision(200);
    // The amounts keep to the right edge; the entry's type takes the room between.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Has to follow both setModel(), without which the header has no section 1, and the call for
    // all sections, which would overwrite this mode.
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_table->horizontalHeader()->setMinimumSectionSize(110);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_noTransactions->setAlignment(Qt::AlignCenter);
    m_noTransactions->setObjectName(QStringLiteral("noTransactions"));

    auto* contentLayout = new QVBoxLayout(m_content);
    contentLayout->setContentsMargins(16, 16, 16, 16);
    contentLayout->setSpacing(16);
    contentLayout->addWidget(m_summary);
    // The table and the "no transactions" label have the same stretch. refresh() shows one and
    // hides the other, so the visible one takes all the room below the card.
    contentLayout->addWidget(m_table, 1);
    contentLayout->addWidget(m_noTransactions, 1);

    m_body->addWidget(m_loadingPage);
    m_body->addWidget(m_failureText);
    m_body->addWidget(m_content);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(titleBar);
    layout->addWidget(m_body, 1);
    // A QCoro task starts at once: loadStatement() runs inside this constructor up to its first
    // wait and, with no company open, ends here with the failure on show. Every widget that
    // refresh() touches must therefore exist by now, m_loadingPage and m_balance included.
    refresh();
    loadStatement();
}

QCoro::Task<void> ClientLedgerScreen::loadStatement()
{
    QPointer<ClientLedgerScreen> self(this);
    // A reference into the session, used just before the wait. By the time the statement arrives
    // the session may hold another company.
    const std::optional<data::Company>& company = m_session.currentCompany();
    if (!company || !m_client.id) {
        m_loading = false;
        m_failure = QStringLiteral("No company is open.");
        refresh();
        co_return;
    }
    // Exactly one outcome follows: a statement, or none together with the error's description in
    // `failure`.
    std::optional<ClientStatement> statement;
    QString failure;
    try {
        auto loading = loadClientStatement(data::CompanyId(company->id.value_or(0)), m_client);
        statement = co_await loading;
    } catch (...) {
        failure = platform::describeError(std::current_exception());
        platform::consoleLine(QStringLiteral("Error loading client ledger: ") + failure);
    }
    // Until here the code after the wait has used locals alone, which live in the coroutine's
    // frame. Members come next, so a deleted page has to stop first.
    if (!self)
        co_return;
    m_loading = false;
    if (statement)
        m_statement = std::move(*statement);
    else
        m_failure = QStringLiteral("Failed to load the ledger: ") + failure;
    refresh();
    // Sent after a failed load too, with rows() still empty. The early exit for a missing company
    // skips it, as it runs inside the constructor, before anyone outside can connect.
    emit statementChanged();
}

// Tests loading first, then failure, then shows the content. The export button is set ahead of the
// early returns, so it is off while loading, after a failure and for a statement without rows.
void ClientLedgerScreen::refresh()
{
    m_export->setEnabled(!m_loading && !m_statement.rows.isEmpty());
    if (m_loading) {
        m_body->setCurrentWidget(m_loadingPage);
        return;
    }
    if (m_failure) {
        m_failureText->setText(*m_failure);
        m_body->setCurrentWidget(m_failureText);
        return;
    }
    const double balance = m_statement.outstandingBalance;
    const QColor tone = balanceColor(balance);
    m_balance->setText(data::shownRupeeText(balance));
    m_balance->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(tone)));
    // The selector names the card itself. A plain QFrame rule would also reach the labels inside
    // it, since QLabel is a QFrame, and give them borders of their own. The first arg() call fills
    // %1 and %2, the second fills %3.
    m_summary->setStyleSheet(QStringLiteral("QFrame#ledgerSummary { background-color: %1; border: 1px solid %2; "
                                            "border-radius: %3px; }")
                                 .arg(ui::cssColor(tone, 20), ui::cssColor(tone, 90))
                                 .arg(ui::Theme::cornerRadius));
    m_table->setVisible(!m_statement.rows.isEmpty());
    m_noTransactions->setVisible(m_statement.rows.isEmpty());
    m_body->setCurrentWidget(m_content);
}

QCoro::Task<void> ClientLedgerScreen::exportPdf()
{
    // A copy here, unlike in loadStatement(), because it is still needed while the PDF is being
    // built and must not follow a change of company.
    const std::optional<data::Company> company = m_session.currentCompany();
    if (!company || m_statement.rows.isEmpty())
        co_return;
    QPointer<ClientLedgerScreen> self(this);
    // Off while the PDF is built, so a second click cannot start another export alongside.
    m_export->setEnabled(false);
    const data::Client client = m_client;
    const QList<StatementRow> rows = m_statement.rows;
    const double balance = m_statement.outstandingBalance;
    std::optional<QByteArray> document;
    try {
        // The job captures copies and not the page, so it does not depend on the page's members
        // while it runs. The company can be dereferenced because it was checked above.
        auto building = billing::runWithPdfProgress(
            this, [client, company, rows, balance] { return buildClientLedgerPdf(client, *company, rows, balance); });
        document = co_await building;
    } catch (...) {
        const QString error = platform::describeError(std::current_exception());
        platform::consoleLine(QStringLiteral("Error exporting client ledger: ") + error);
        // The console line is written in either case, but the message needs the page as its
        // parent.
        if (self)
            ui::showMessage(self, QStringLiteral("Failed to export PDF: ") + error, ui::Tone::Failure);
    }
    if (!self)
        co_return;
    // Runs after success and failure alike. The rows need no second test: they were there at the
    // start, and the statement is loaded just once.
    m_export->setEnabled(true);
    // No document means the building threw, which has been reported above.
    if (document)
        billing::showDocumentOutputDialog(this, m_pcSettings, clientLedgerFileName(client), *document,
                                          QStringLiteral("Client Ledger"));
}

} // namespace larkmend::jobs
