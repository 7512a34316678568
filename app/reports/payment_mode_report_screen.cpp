/*
 * Lists a period's payments in a table under cards that total them by mode, and offers them for
 * export. The constructor builds the cards, the "Other" line and the table, hands the base page a
 * loader, shows an empty list and then starts the first load. Loaded payments pass through
 * showPayments, which replaces m_payments and m_totals, rewrites the cards and emits
 * paymentsChanged. The table and the export both reach m_payments through lambdas, so that one
 * list is their shared source.
 */
#include "reports/payment_mode_report_screen.h"

#include "data/money.h"
#include "platform/clock.h"
#include "reports/report_catalog.h"
#include "reports/report_table.h"
#include "shell/app_scope.h"
#include "shell/session_state.h"
#include "ui/chip_delegate.h"
#include "ui/icons.h"
#include "ui/page_parts.h"
#include "ui/record_table_model.h"
#include "ui/summary_cards.h"
#include "ui/theme.h"

#include <QLabel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace larkmend::reports {

namespace {

// Goes to the export alone; the page itself is titled "Revenue by Payment Mode".
const QString kPaymentModeTitle = QStringLiteral("Payment Mode Report");

// "₹1751": an amount rounded to whole rupees, as the cards show it.
QString wholeRupees(double amount)
{
    // llround takes a half away from zero: 1750.50 shows as ₹1751 and 1750.49 as ₹1750.
    const qint64 rupees = std::llround(data::roundMoney(amount));
    return QStringLiteral("₹") + QString::number(rupees);
}

// Shared by the mode chips and the "UPI / Wallet" card, so that the two match.
const QColor kUpiColor(126, 34, 206);

// The colour of a mode's chip and card: one for cash, one for UPI and wallet, one for bank transfer and card, grey
// for the rest.
QColor modeColor(const QString& mode)
{
    // There is no default case, so a compiler that checks enum switches can report a figure added
    // without a colour.
    switch (modeFigure(mode)) {
    case ModeFigure::Cash:
        return ui::Theme::success;
    case ModeFigure::UpiOrWallet:
        return kUpiColor;
    case ModeFigure::BankOrCard:
        return ui::Theme::secondary;
    case ModeFigure::Other:
        break;
    }
    return ui::Theme::mutedText;
}

// The constructor refers to these columns by position, in its list of six widths and for the chip
// delegate, so a column added or moved here needs the same change there.
QList<ui::RecordColumn<data::PaymentWithClient>> paymentColumns()
{
    using Column = ui::RecordColumn<data::PaymentWithClient>;
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    return {
        Column{.title = QStringLiteral("Date"), .text = [](const auto& p) { return reportDay(p.payment.date); }},
        Column{.title = QStringLiteral("Client"), .text = [](const auto& p) { return reportClientName(p); }},
        Column{.title = QStringLiteral("Payment Mode"),
               .text = [](const auto& p) { return p.payment.paymentMode; },
               .color = [](const auto& p) { return modeColor(p.payment.paymentMode); }},
        Column{.title = QStringLiteral("Type"), .text = [](const auto& p) { return p.payment.type; }},
        Column{.title = QStringLiteral("Remarks"), .text = [](const auto& p) { return p.payment.remarks; }},
        Column{.title = QStringLiteral("Amount"),
               .text = [](const auto& p) { return data::shownRupeeText(p.payment.amount); },
               .alignment = right,
               .weight = QFont::Bold},
    };
}

} // namespace

PaymentModeReportScreen::PaymentModeReportScreen(shell::AppScope& scope, QWidget* parent)
    : ReportPage(scope.session(), QStringLiteral("Revenue by Payment Mode"), parent)
    , m_cards(new ui::SummaryCards(this))
    , m_otherLine(new QLabel(this))
{
    addPeriodFilter(ReportPeriod::monthOf(platform::Clock::now().date()));
    setExport(
        paymentModeExportHeaders(), [this] { return paymentModeExportRows(m_payments); }, kPaymentModeTitle);

    QVBoxLayout* layout = setColumnBody();
    QWidget* body = layout->parentWidget();
    m_cards->setSidewaysBelow(600);
    // The order of the addCard calls gives the indexes 0 to 3 that showPayments fills; a card put
    // in between shifts the ones after it.
    m_cards->addCard(QStringLiteral("Total Revenue"), ui::Glyph::Insights, ui::Theme::primary);
    m_cards->addCard(QStringLiteral("Cash"), ui::Glyph::Payments, ui::Theme::success);
    m_cards->addCard(QStringLiteral("UPI / Wallet"), ui::Glyph::Wallet, kUpiColor);
    m_cards->addCard(QStringLiteral("Bank Transfer / Card"), ui::Glyph::AccountBalance, ui::Theme::secondary);
    layout->addWidget(m_cards);
    // What the cards do not show (another mode, another letter case), so that the cards and this line add up to
    // the total.
    m_otherLine->setObjectName(QStringLiteral("otherLine"));
    m_otherLine->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::mutedText)));
    layout->addWidget(m_otherLine);
    layout->addWidget(ui::boldLabel(QStringLiteral("Recent Transactions"), 1.15, body));

    m_table = reportTable<data::PaymentWithClient>(
        this, &PaymentModeReportScreen::paymentsChanged, [this]() -> const auto& { return m_payments; },
        paymentColumns(), {120, 180, 220, 150, 200, 120}, 4, body, {5});
    // Column 2 is "Payment Mode", the one column that sets a colour.
    m_table->setItemDelegateForColumn(2, new ui::ChipDelegate(m_table));
    layout->addWidget(reportTableCard({m_table}, body), 1);

    setLoader<QList<data::PaymentWithClient>>(
        [this](data::CompanyId company) {
            // The period is read inside the loader, so a load takes the dates in force when it
            // runs and not those of construction.
            return data::ReportRepository().paymentsWithClient(company, period().start, period().end);
        },
        [this](QList<data::PaymentWithClient> payments) { showPayments(std::move(payments)); });
    reloadOnWritesTo({data::ChangedTable::Payments, data::ChangedTable::Clients});
    // The empty list gives the cards their first texts and keeps the export button disabled until
    // payments arrive. It has to follow the building of the cards, the label and the table.
    showPayments({});
    load();
}

void PaymentModeReportScreen::showPayments(QList<data::PaymentWithClient> payments)
{
    m_payments = std::move(payments);
    m_totals = paymentModeTotals(m_payments);
    m_cards->setValue(0, wholeRupees(m_totals.total));
    m_cards->setValue(1, wholeRupees(m_totals.cash));
    m_cards->setValue(2, wholeRupees(m_totals.upiOrWallet));
    m_cards->setValue(3, wholeRupees(m_totals.bankOrCard));
    m_otherLine->setText(QStringLiteral("Other: ") + wholeRupees(m_totals.other));
    // Judged in paise and not by the rounded text: a remainder of 0.40 rupees keeps the line
    // visible although it reads "Other: ₹0".
    m_otherLine->setVisible(data::toPaise(m_totals.other) != 0);
    // Emitted once m_payments holds the new list, because the table's lambda returns a reference
    // to that member.
    emit paymentsChanged();
    exportButton()->setEnabled(!m_payments.isEmpty());
}

namespace {
const bool paymentModesRegistered =
    registerReportPage(Report::PaymentModes, &shell::makeScreen<PaymentModeReportScreen>);
}

} // namespace larkmend::reports
