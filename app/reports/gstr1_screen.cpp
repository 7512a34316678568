/*
 * Reads one month's bills and sales returns and shows them as three totals and two tables. The
 * loader hands a Gstr1Month to showMonth, which stores it, copies the B2B bills into m_b2b and
 * works out m_figures. The table models get their rows through getters on m_b2b and
 * m_month.returns, and monthShown is the signal they are given for a change. The export is built
 * from m_month, so it also receives the B2C bills that no table lists.
 */
#include "reports/gstr1_screen.h"

#include "data/money.h"
#include "platform/clock.h"
#include "reports/month_bar.h"
#include "reports/report_catalog.h"
#include "reports/whole_table.h"
#include "shell/app_scope.h"
#include "shell/session_state.h"
#include "ui/list_page.h"
#include "ui/page_parts.h"
#include "ui/record_table_model.h"
#include "ui/summary_cards.h"
#include "ui/theme.h"

#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace larkmend::reports {

namespace {

// Needs both a client and a GSTIN: a row whose client name is absent shows N/A even if a GSTIN
// came with it.
QString gstinShown(const std::optional<QString>& clientName, const QString& gstin)
{
    return clientName && !gstin.isEmpty() ? gstin : QStringLiteral("N/A");
}

QList<ui::RecordColumn<data::BillForGst>> b2bColumns()
{
    using Column = ui::RecordColumn<data::BillForGst>;
    return {
        Column{.title = QStringLiteral("Date"),
               .text = [](const data::BillForGst& bill) { return ui::shownDay(bill.invoice.date.moment); }},
        Column{.title = QStringLiteral("Invoice No"),
               .text = [](const data::BillForGst& bill) { return bill.invoice.invoiceNumber; }},
        Column{.title = QStringLiteral("Client"),
               .text = [](const data::BillForGst& bill) { return bill.clientName.value_or(QString()); }},
        Column{.title = QStringLiteral("GSTIN"),
               .text = [](const data::BillForGst& bill) { return gstinShown(bill.clientName, bill.clientGstin); }},
        Column{.title = QStringLiteral("Amount"),
               .text = [](const data::BillForGst& bill) { return data::shownRupeeText(bill.invoice.totalAmount); },
               .alignment = Qt::AlignRight | Qt::AlignVCenter,
               .weight = QFont::Bold},
    };
}

// An absent client shows as Unknown here, while b2bColumns leaves the cell empty. The amount is
// column 3, the index the constructor passes to setListColumns.
QList<ui::RecordColumn<data::SalesReturnWithClient>> creditNoteColumns()
{
    using Column = ui::RecordColumn<data::SalesReturnWithClient>;
    return {
        Column{.title = QStringLiteral("Date"),
               .text = [](const auto& r) { return ui::shownDay(r.salesReturn.returnDate.moment); }},
        Column{.title = QStringLiteral("Client"),
               .text = [](const auto& r) { return r.clientName.value_or(QStringLiteral("Unknown")); }},
        Column{.title = QStringLiteral("GSTIN"),
               .text = [](const auto& r) { return gstinShown(r.clientName, r.clientGstin); }},
        Column{.title = QStringLiteral("Refund Amount"),
               .text = [](const auto& r) { return data::shownRupeeText(r.salesReturn.totalRefund); },
               .alignment = Qt::AlignRight | Qt::AlignVCenter},
    };
}

QCoro::Task<Gstr1Month> readGstr1Month(data::CompanyId company, ReportPeriod month)
{
    // A named repository lives in the coroutine's frame until the end, so it outlasts both reads.
    // The returns are asked for only after the bills have arrived.
    const data::ReportRepository repository;
    auto readingBills = repository.billsForGst(company, month.start, month.end);
    QList<data::BillForGst> bills = co_await readingBills;
    auto readingReturns = repository.salesReturnsWithClient(company, month.start, month.end);
    QList<data::SalesReturnWithClient> returns = co_await readingReturns;
    co_return Gstr1Month{std::move(bills), std::move(returns)};
}

} // namespace

Gstr1Screen::Gstr1Screen(shell::AppScope& scope, QWidget* parent)
    : ReportPage(scope.session(), QStringLiteral("GSTR-1 Report (Outward Supplies)"), parent)
    , m_monthBar(addMonthBar(platform::Clock::now().date()))
    , m_cards(new ui::SummaryCards(this))
    , m_b2bTable(new WholeTable(QStringLiteral("No data found"), this))
    , m_returnsTable(new WholeTable(QStringLiteral("No data found"), this))
{
    // The title is a function, not a text, because the period can change after construction; rows
    // and title are both worked out when the export runs.
    setExport(
        gstr1ExportHeaders(), [this] { return gstr1ExportRows(m_month.bills, m_month.returns); },
        [this] { return gstr1ExportTitle(period().start); });

    QVBoxLayout* layout = setScrollingBody();
    QWidget* body = layout->parentWidget();
    m_cards->setSidewaysBelow(600);
    m_cards->addCard(QStringLiteral("B2B Sales"), ui::Glyph::Business, ui::Theme::primary);
    m_cards->addCard(QStringLiteral("B2C Sales"), ui::Glyph::People, ui::Theme::success);
    m_cards->addCard(QStringLiteral("Credit Notes (Returns)"), ui::Glyph::ReturnIn, ui::Theme::error);
    layout->addWidget(m_cards);
    layout->addWidget(ui::boldLabel(QStringLiteral("B2B Invoices"), 1.15, body));
    m_b2bTable->setObjectName(QStringLiteral("b2bInvoices"));
    // The getter returns a reference to m_b2b, so showMonth must refill that list before it emits
    // monthShown.
    m_b2bTable->view()->setModel(new ui::RecordTableModel<data::BillForGst>(
        this, &Gstr1Screen::monthShown, [this]() -> const auto& { return m_b2b; }, b2bColumns(), m_b2bTable));
    ui::setListColumns(m_b2bTable->view(), {120, 150, 220, 180, 130}, 2, {4});
    layout->addWidget(m_b2bTable);
    layout->addWidget(ui::boldLabel(QStringLiteral("Credit Notes (Sales Returns)"), 1.15, body));
    m_returnsTable->setObjectName(QStringLiteral("creditNotes"));
    m_returnsTable->view()->setModel(new ui::RecordTableModel<data::SalesReturnWithClient>(
        this, &Gstr1Screen::monthShown, [this]() -> const auto& { return m_month.returns; }, creditNoteColumns(),
        m_returnsTable));
    ui::setListColumns(m_returnsTable->view(), {120, 220, 180, 140}, 1, {3});
    layout->addWidget(m_returnsTable);
    layout->addStretch(1);

    setLoader<Gstr1Month>([this](data::CompanyId company) { return readGstr1Month(company, period()); },
                          [this](Gstr1Month month) { showMonth(std::move(month)); });
    // Bill and return rows carry the client's name and GSTIN, so a write to Clients alone can
    // change this page.
    reloadOnWritesTo({data::ChangedTable::Clients});
    // An empty month first, so that the export stays disabled until a load brings rows.
    showMonth({});
    load();
}

void Gstr1Screen::showMonth(Gstr1Month month)
{
    m_month = std::move(month);
    // The list is emptied on each load, or the bills of the month before would stay in it.
    m_b2b.clear();
    for (const data::BillForGst& bill : m_month.bills)
        if (isB2bBill(bill))
            m_b2b.append(bill);
    // The figures need all bills, because the B2C total comes from those left out of m_b2b.
    m_figures = gstr1Figures(m_month.bills, m_month.returns);
    m_cards->setValue(0, data::shownRupeeText(m_figures.b2bSales));
    m_cards->setValue(1, data::shownRupeeText(m_figures.b2cSales));
    m_cards->setValue(2, data::shownRupeeText(m_figures.creditNotes));
    // The signal goes out once the lists and figures are all new, and refit follows it so that the
    // tables are fitted to the new rows and not the old.
    emit monthShown();
    m_b2bTable->refit();
    m_returnsTable->refit();
    // Either list is enough: a month with no bills and two returns can still be exported.
    exportButton()->setEnabled(!m_month.bills.isEmpty() || !m_month.returns.isEmpty());
}

namespace {
const bool gstr1Registered = registerReportPage(Report::Gstr1, &shell::makeScreen<Gstr1Screen>);
}

} // namespace larkmend::reports
