/*
 * Shows one day's receipts and expenses in two columns under their totals, and lets the user move
 * to another day. The constructor builds the widgets, draws an empty day and starts the first
 * load. A pick goes through pickDaybookDate() to choose(), which stores the new date and loads
 * again; the loader reads that date and hands its result to showDaybook(). That method keeps the
 * Daybook, from which the export later takes its rows, so page and export work from the same data.
 */
#include "reports/daybook_screen.h"

#include "data/money.h"
#include "platform/clock.h"
#include "reports/amount_list.h"
#include "reports/report_catalog.h"
#include "shell/app_scope.h"
#include "shell/session_state.h"
#include "ui/date_picker.h"
#include "ui/icons.h"
#include "ui/summary_cards.h"
#include "ui/theme.h"
#include "ui/title_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace larkmend::reports {

namespace {

// "₹500.0": a stored amount as its plain decimal text.
QString storedAmount(double amount)
{
    return QStringLiteral("₹") + data::decimalText(amount);
}

// A column of the day: its heading centred on a pale band of its colour over its list.
QWidget* dayColumn(const QString& heading, const QColor& color, AmountList* list, QWidget* parent)
{
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* band = new QLabel(heading, column);
    band->setAlignment(Qt::AlignCenter);
    band->setFont(ui::boldFont(band->font()));
    band->setStyleSheet(
        QStringLiteral("background: %1; color: %2; padding: 10px;").arg(ui::cssColor(color, 25), ui::cssColor(color)));
    layout->addWidget(band);
    // The stretch gives the list all the height the heading band does not need.
    layout->addWidget(list, 1);
    return column;
}

} // namespace

DaybookScreen::DaybookScreen(shell::AppScope& scope, QWidget* parent)
    : ReportPage(scope.session(), QStringLiteral("Daybook"), parent)
    , m_chosen(platform::Clock::now())
    , m_dateLine(new QLabel(this))
    , m_cards(new ui::SummaryCards(this))
    , m_receipts(
          new AmountList({.amountColor = ui::Theme::success, .emptyText = QStringLiteral("No transactions")}, this))
    , m_expenses(
          new AmountList({.amountColor = ui::Theme::error, .emptyText = QStringLiteral("No transactions")}, this))
{
    m_receipts->setObjectName(QStringLiteral("receipts"));
    m_expenses->setObjectName(QStringLiteral("expenses"));
    QToolButton* calendar = ui::glyphButton(ui::Glyph::CalendarToday, ui::Theme::text, QString(), this);
    calendar->setObjectName(QStringLiteral("pickDate"));
    calendar->setIconSize(QSize(22, 22));
    titleBar()->addTrailingWidget(calendar);
    // The returned task is dropped here; the coroutine carries on by itself once the picker
    // answers.
    connect(calendar, &QToolButton::clicked, this, [this] { pickDaybookDate(); });
    // Both callbacks read the members when they are called, so an export uses the daybook and date
    // held then, not those of construction.
    setExport(
        daybookExportHeaders(), [this] { return daybookExportRows(m_daybook); },
        [this] { return daybookTitle(m_chosen.date()); });

    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSpacing(16);

    auto* band = new QFrame(body);
    band->setObjectName(QStringLiteral("dateBand"));
    // The selector names the band because QLabel is itself a QFrame: a plain QFrame rule would
    // give the date line inside it the same background and rounded corners.
    band->setStyleSheet(QStringLiteral("QFrame#dateBand { background: %1; border-radius: 8px; }")
                            .arg(ui::cssColor(ui::Theme::primary, 20)));
    auto* bandRow = new QHBoxLayout(band);
    m_dateLine->setObjectName(QStringLiteral("dateLine"));
    m_dateLine->setFont(ui::boldFont(m_dateLine->font(), 1.1));
    auto* change = new QPushButton(ui::glyphIcon(ui::Glyph::CalendarToday, ui::Theme::primary),
                                   QStringLiteral("Change Date"), band);
    change->setProperty("variant", QStringLiteral("text"));
    connect(change, &QPushButton::clicked, this, [this] { pickDaybookDate(); });
    bandRow->addWidget(m_dateLine, 1);
    bandRow->addWidget(change);
    layout->addWidget(band);

    m_cards->setMaxColumns(2);
    // showDaybook() sets the card values by index, so the order here matters: 0 is inward, 1 is
    // outward.
    m_cards->addCard(QStringLiteral("Total Inward (Receipts)"), ui::Glyph::MoveToInbox, ui::Theme::success);
    m_cards->addCard(QStringLiteral("Total Outward (Expenses)"), ui::Glyph::Payments, ui::Theme::error);
    layout->addWidget(m_cards);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(0);
    // Both columns have stretch 1, so they share the width equally on either side of the divider.
    columns->addWidget(dayColumn(QStringLiteral("Receipts (Payments)"), ui::Theme::success, m_receipts, body), 1);
    auto* divider = new QFrame(body);
    divider->setFrameShape(QFrame::VLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::border)));
    columns->addWidget(divider);
    columns->addWidget(dayColumn(QStringLiteral("Expenses"), ui::Theme::error, m_expenses, body), 1);
    layout->addLayout(columns, 1);
    setBody(body);

    // The date is read each time the loader runs, so m_chosen has to be set before load() is
    // called, as choose() does.
    setLoader<Daybook>(
        [this](data::CompanyId company) { return loadDaybook(data::ReportRepository(), company, m_chosen.date()); },
        [this](Daybook daybook) { showDaybook(std::move(daybook)); });
    // Drawing an empty daybook first gives the page its date, zero totals and a disabled export
    // button until the first result is shown.
    showDaybook({});
    load();
}

void DaybookScreen::choose(QDate picked)
{
    // The comparison is between moments, not days. The page opens with the present time of day, so
    // if it opened at 10:30, picking today gives 00:00, which differs, and the day loads again.
    // Picking that same day once more gives an equal moment and does nothing.
    const QDateTime moment(picked, QTime(0, 0));
    if (moment == m_chosen)
        return;
    m_chosen = moment;
    load();
}

QCoro::Task<void> DaybookScreen::pickDaybookDate()
{
    // The page can be destroyed while the picker is open. The QPointer then turns null, and the
    // check after the wait keeps choose() from running on a dead object. A picker that returns no
    // date leaves the chosen day as it is.
    const QPointer<DaybookScreen> self(this);
    auto picking = ui::pickDate(this, m_chosen.date(), QDate(2000, 1, 1), QDate(2100, 1, 1));
    const std::optional<QDate> picked = co_await picking;
    if (self && picked)
        choose(*picked);
}

void DaybookScreen::showDaybook(Daybook daybook)
{
    // Stored before anything is drawn, since the cards, the lists and the export button below all
    // read m_daybook.
    m_daybook = std::move(daybook);
    m_dateLine->setText(QStringLiteral("Date: ") + daybookDayText(m_chosen.date()));
    m_cards->setValue(0, data::shownRupeeText(m_daybook.totalInward));
    m_cards->setValue(1, data::shownRupeeText(m_daybook.totalOutward));
    QList<AmountLine> receipts;
    for (const data::PaymentWithClient& receipt : m_daybook.receipts)
        receipts.append({receiptTitle(receipt), receipt.payment.paymentMode, storedAmount(receipt.payment.amount)});
    m_receipts->setLines(std::move(receipts));
    QList<AmountLine> expenses;
    for (const data::ExpenseWithCategory& expense : m_daybook.expenses)
        expenses.append({expenseTitle(expense), expense.remarks, storedAmount(expense.amount)});
    m_expenses->setLines(std::move(expenses));
    // One entry on either side is enough to export; only a day with neither disables the button.
    exportButton()->setEnabled(!m_daybook.receipts.isEmpty() || !m_daybook.expenses.isEmpty());
}

namespace {
// Initialising this constant is what registers the page, during static initialisation and without
// a call from elsewhere in this code.
const bool daybookRegistered = registerReportPage(Report::Daybook, &shell::makeScreen<DaybookScreen>);
}

} // namespace larkmend::reports
