/*
 * Lists what each client owes under a band with the total, and opens a client's ledger when a line
 * is chosen. The loader fetches rows for a company and passes them to showRows(), which keeps them
 * in m_rows and derives both the total and the list lines from them. openLedger() goes the other
 * way, from a line number back to the row, so m_rows and the displayed lines must keep the same
 * order.
 */
#include "reports/client_outstanding_screen.h"

#include "data/money.h"
#include "parties/client_ledger_screen.h"
#include "platform/clock.h"
#include "reports/amount_list.h"
#include "reports/client_outstanding.h"
#include "reports/report_catalog.h"
#include "shell/app_scope.h"
#include "shell/session_state.h"
#include "ui/icons.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/theme.h"
#include "ui/title_bar.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace larkmend::reports {

ClientOutstandingScreen::ClientOutstandingScreen(shell::AppScope& scope, QWidget* parent)
    : ReportPage(scope.session(), QStringLiteral("Client Outstanding"), parent)
    , m_pcSettings(scope.pcSettings())
    , m_totalText(new QLabel(this))
    , m_list(new AmountList({.amountColor = ui::Theme::error,
                             .emptyText = QStringLiteral("Zero outstandings! Great job."),
                             .avatar = true,
                             .caption = QStringLiteral("Pending")},
                            this))
{
    // The ledgers are shared one client at a time: the page itself exports nothing.
    exportButton()->hide();
    QToolButton* share =
        ui::glyphButton(ui::Glyph::PictureAsPdf, ui::Theme::text, QStringLiteral("Generate Report & Share"), this);
    share->setObjectName(QStringLiteral("generateReport"));
    share->setIconSize(QSize(22, 22));
    titleBar()->addTrailingWidget(share);
    connect(share, &QToolButton::clicked, this, [this] {
        ui::showMessage(this, QStringLiteral("Tap on any client below to view and share their detailed ledger."));
    });

    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* band = new QFrame(body);
    band->setObjectName(QStringLiteral("totalBand"));
    // The background is tied to the band's object name so that it does not spread to the labels
    // inside, while the white text applies to both of them.
    band->setStyleSheet(QStringLiteral("QFrame#totalBand { background: %1; } QLabel { color: white; }")
                            .arg(ui::cssColor(ui::Theme::error)));
    auto* bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(24, 16, 24, 16);
    auto* caption = new QLabel(QStringLiteral("Total Market Outstanding:"), band);
    caption->setFont(ui::boldFont(caption->font()));
    m_totalText->setObjectName(QStringLiteral("totalOutstanding"));
    m_totalText->setFont(ui::boldFont(m_totalText->font(), 1.6));
    // The stretch goes to the caption, which pushes the total to the right edge.
    bandRow->addWidget(caption, 1);
    bandRow->addWidget(m_totalText);
    layout->addWidget(band);
    layout->addWidget(m_list, 1);
    setBody(body);
    connect(m_list, &AmountList::activated, this, &ClientOutstandingScreen::openLedger);

    // The loader must be set before load() is called. Its first function fetches the rows for a
    // company, the second receives them.
    setLoader<QList<data::ClientOutstandingRow>>(
        [](data::CompanyId company) { return data::ReportRepository().clientOutstandingRows(company); },
        [this](QList<data::ClientOutstandingRow> rows) { showRows(std::move(rows)); });
    // Gives the page a zero total and the empty text to show before any rows have been delivered.
    showRows({});
    load();
}

void ClientOutstandingScreen::showRows(QList<data::ClientOutstandingRow> rows)
{
    // The rows are stored first because openLedger() later needs the client's id, which the list
    // lines do not carry.
    m_rows = std::move(rows);
    m_total = totalOutstanding(m_rows);
    m_totalText->setText(data::shownRupeeText(m_total));
    QList<AmountLine> lines;
    lines.reserve(m_rows.size());
    for (const data::ClientOutstandingRow& row : m_rows)
        lines.append(
            {row.clientName, QStringLiteral("Mobile: ") + row.mobileNo, data::shownRupeeText(row.pendingAmount)});
    m_list->setLines(std::move(lines));
}

void ClientOutstandingScreen::openLedger(int line)
{
    const std::optional<data::CompanyId> company = session().currentCompanyId();
    ui::Navigator* navigator = ui::Navigator::of(this);
    // Without a current company or a navigator around the page there is nowhere to go, and the
    // click is ignored. The range test guards the access to m_rows below.
    if (!company || !navigator || line < 0 || line >= m_rows.size())
        return;
    // The ledger gets a client built from the row alone, so opening it needs no lookup of the
    // client here.
    navigator->push(new jobs::ClientLedgerScreen(
        session(), m_pcSettings, ledgerClient(m_rows.at(line), company->value(), platform::Clock::now())));
}

namespace {
// The constant exists for its initialiser, which runs at program start and registers the page
// under its report, with makeScreen as the way to create it.
const bool outstandingRegistered =
    registerReportPage(Report::ClientOutstanding, &shell::makeScreen<ClientOutstandingScreen>);
}

} // namespace larkmend::reports
