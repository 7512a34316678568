/*
 * Shows a period's output and input tax by rate, with three cards for the totals and the net. A
 * load reads the GST data of the chosen period and passes it to showData, which works out the rate
 * lines and then takes the cards' totals from those same lines. The table and the export read
 * m_lines, so they match the cards. Table and cards stand side by side or stacked, and resizeEvent
 * rearranges them as the page crosses a width limit.
 */
#include "reports/tax_liability_screen.h"

#include "data/money.h"
#include "platform/clock.h"
#include "reports/report_catalog.h"
#include "reports/whole_table.h"
#include "shell/app_scope.h"
#include "shell/session_state.h"
#include "ui/list_page.h"
#include "ui/page_parts.h"
#include "ui/record_table_model.h"
#include "ui/theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QTableView>
#include <QToolButton>

#include <cmath>

namespace larkmend::reports {

namespace {

// Tax to pay is shown in the error colour. Zero counts with the credit side, as it does in the
// title of the net card.
QColor netColour(double net)
{
    return net > 0 ? ui::Theme::error : ui::Theme::success;
}

// The last column takes its text and its colour from the same netPayable, so the colour follows
// the sign of the amount shown, line by line.
QList<ui::RecordColumn<TaxRateLine>> taxRateColumns()
{
    using Column = ui::RecordColumn<TaxRateLine>;
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    return {
        Column{.title = QStringLiteral("GST Rate"), .text = [](const TaxRateLine& line) { return line.rateKey; }},
        Column{.title = QStringLiteral("Output Tax (Sales)"),
               .text = [](const TaxRateLine& line) { return data::shownRupeeText(line.outputTax); },
               .alignment = right},
        Column{.title = QStringLiteral("Input Tax (ITC)"),
               .text = [](const TaxRateLine& line) { return data::shownRupeeText(line.inputTax); },
               .alignment = right},
        Column{.title = QStringLiteral("Net Payable"),
               .text = [](const TaxRateLine& line) { return data::shownRupeeText(line.netPayable()); },
               .alignment = right,
               .weight = QFont::Bold,
               .color = [](const TaxRateLine& line) { return netColour(line.netPayable()); }},
    };
}

// A card of a label over an amount.
struct AmountCard {
    QFrame* card;
    QLabel* title;
    QLabel* value;
};

// The caller keeps the returned pointers to fill the labels later; the widgets belong to the card,
// and the card to the parent.
AmountCard amountCard(const QString& label, const QString& name, QWidget* parent)
{
    QFrame* card = ui::card(parent);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 12, 16, 12);
    AmountCard parts{card, ui::mutedLabel(label, card), new QLabel(card)};
    parts.value->setObjectName(name);
    parts.value->setFont(ui::boldFont(parts.value->font(), 1.4));
    layout->addWidget(parts.title);
    layout->addWidget(parts.value);
    return parts;
}

// Not a coroutine itself: it passes on the repository's task, asked for the period's start and end
// as given at the call.
QCoro::Task<data::GstPeriodData> readTaxLiabilityPeriod(data::CompanyId company, ReportPeriod period)
{
    return data::ReportRepository().gstPeriodData(company, period.start, period.end);
}

} // namespace

// Builds the page from top to bottom and starts the first load at the end, when the widgets that
// showData fills exist.
TaxLiabilityScreen::TaxLiabilityScreen(shell::AppScope& scope, QWidget* parent)
    : ReportPage(scope.session(), QStringLiteral("Tax Liability Summary"), parent)
    , m_columns(new QBoxLayout(QBoxLayout::LeftToRight))
    , m_note(ui::mutedLabel(purchasesWithoutGstNote(), this))
    , m_table(new WholeTable(QString(), this))
{
    // The filter starts at the current month by the platform clock. It is added before the load
    // below, because the loader asks for period().
    addPeriodFilter(ReportPeriod::monthOf(platform::Clock::now().date()));
    setExport(
        taxLiabilityExportHeaders(), [this] { return taxLiabilityExportRows(m_lines); },
        QStringLiteral("Tax Liability Summary"));

    QVBoxLayout* layout = setScrollingBody();
    QWidget* body = layout->parentWidget();

    QFrame* tableCard = ui::card(body);
    m_tableCard = tableCard;
    auto* tableLayout = new QVBoxLayout(tableCard);
    tableLayout->setContentsMargins(16, 12, 16, 12);
    tableLayout->addWidget(ui::boldLabel(QStringLiteral("Tax Liability by Rate"), 1.15, tableCard));
    m_table->setObjectName(QStringLiteral("rates"));
    // The model reads m_lines through the lambda, so showData replaces the lines and then emits
    // linesChanged.
    m_table->view()->setModel(new ui::RecordTableModel<TaxRateLine>(
        this, &TaxLiabilityScreen::linesChanged, [this]() -> const auto& { return m_lines; }, taxRateColumns(),
        m_table));
    // Widths for the rate and the three amounts, in the order of taxRateColumns; 1, 2 and 3 are
    // the amount columns.
    ui::setListColumns(m_table->view(), {110, 160, 160, 160}, 0, {1, 2, 3});
    tableLayout->addWidget(m_table);

    m_cards = new QWidget(body);
    auto* cardsColumn = new QVBoxLayout(m_cards);
    cardsColumn->setContentsMargins(0, 0, 0, 0);
    cardsColumn->setSpacing(12);
    const AmountCard output = amountCard(QStringLiteral("Total Output Tax"), QStringLiteral("totalOutputTax"), m_cards);
    const AmountCard input =
        amountCard(QStringLiteral("Total Eligible ITC"), QStringLiteral("totalEligibleItc"), m_cards);
    // Created without a title, since the text depends on the sign of the net and is set in
    // showData.
    const AmountCard net = amountCard(QString(), QStringLiteral("net"), m_cards);
    m_outputTax = output.value;
    m_inputTax = input.value;
    m_netCard = net.card;
    m_netTitle = net.title;
    m_net = net.value;
    // The style sheet in showData selects the card by this name. Under another name its background
    // would not be applied.
    m_netCard->setObjectName(QStringLiteral("netCard"));
    m_netTitle->setObjectName(QStringLiteral("netTitle"));
    // White on the card's colour, as its amount: a grey title of its own would not read there.
    m_netTitle->setStyleSheet(QString());
    m_net->setFont(ui::boldFont(m_net->font(), 1.7));
    for (QFrame* card : {output.card, input.card, net.card})
        cardsColumn->addWidget(card);
    // Keeps the three cards together at the top when the column is taller than they are.
    cardsColumn->addStretch(1);

    m_columns->setSpacing(16);
    m_columns->addWidget(m_tableCard, 2, Qt::AlignTop);
    m_columns->addWidget(m_cards, 1);
    // m_columns was created without a parent; adding it here gives it to the body's layout, which
    // then owns it.
    layout->addLayout(m_columns);
    m_note->setObjectName(QStringLiteral("purchasesWithoutGst"));
    m_note->setWordWrap(true);
    layout->addWidget(m_note);
    layout->addStretch(1);

    // The period is read when a load runs, not when the loader is set, so a load after a change of
    // the filter uses the new dates.
    setLoader<data::GstPeriodData>(
        [this](data::CompanyId company) { return readTaxLiabilityPeriod(company, period()); },
        [this](data::GstPeriodData data) { showData(data); });
    // Data without entries puts the cards, the note and the export in a defined state before the
    // first result arrives.
    showData({});
    load();
}

void TaxLiabilityScreen::resizeEvent(QResizeEvent* event)
{
    // The base class handles the event first, so its own resizing is kept.
    ReportPage::resizeEvent(event);
    // From 800 the table takes two thirds on the left and the cards stand on the right; below, the cards come first.
    const bool wide = event->size().width() >= 800;
    const QBoxLayout::Direction direction = wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // Resizing sends many events, and most leave the arrangement as it is. Going from 900 to 850
    // stops here, while 850 to 790 changes the direction and goes on.
    if (m_columns->direction() == direction && m_columns->count() == 2)
        return;
    // Taking a widget out of a layout does not delete it; both stay children of the body and are
    // added again below in their new order.
    m_columns->removeWidget(m_tableCard);
    m_columns->removeWidget(m_cards);
    m_columns->setDirection(direction);
    if (wide) {
        m_columns->addWidget(m_tableCard, 2, Qt::AlignTop);
        m_columns->addWidget(m_cards, 1);
    } else {
        // Stacked, the two are added without stretch or top alignment, so they take the full
        // width.
        m_columns->addWidget(m_cards);
        m_columns->addWidget(m_tableCard);
    }
}

// Fills the page from one period's data. The lines are stored before the signal, and the table is
// measured after it, because refit counts the rows of the model.
void TaxLiabilityScreen::showData(const data::GstPeriodData& data)
{
    m_lines = taxLiabilityLines(data);
    const TaxRateLine totals = taxLiabilityTotals(m_lines);
    m_outputTax->setText(data::shownRupeeText(totals.outputTax));
    m_inputTax->setText(data::shownRupeeText(totals.inputTax));
    const double net = totals.netPayable();
    m_netTitle->setText(net > 0 ? QStringLiteral("Net Tax Payable") : QStringLiteral("ITC Carried Forward"));
    // The title already says which way the net goes, so the amount is shown without a sign: a net
    // of -700 reads "ITC Carried Forward" over 700, and 700 reads "Net Tax Payable".
    m_net->setText(data::shownRupeeText(std::abs(net)));
    // Set again on each call, since the background depends on the net. The QLabel rule turns the
    // title and the amount inside the card white.
    m_netCard->setStyleSheet(QStringLiteral("QFrame#netCard { background: %1; border-radius: 8px; } QLabel { color: "
                                            "white; }")
                                 .arg(ui::cssColor(netColour(net))));
    // The note appears when the period's purchases include some without GST, and goes away again
    // with a period that has none.
    m_note->setVisible(holdsPurchasesWithoutGst(data.purchases));
    emit linesChanged();
    m_table->refit();
    exportButton()->setEnabled(!m_lines.isEmpty());
}

namespace {
// The registration runs as part of the program's start-up initialisation; the constant itself is
// not read here.
const bool taxLiabilityRegistered = registerReportPage(Report::TaxLiability, &shell::makeScreen<TaxLiabilityScreen>);
}

} // namespace larkmend::reports
