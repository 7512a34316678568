/*
 * Shows income, expenses and the resulting profit or loss for a range of days. The constructor
 * sets the period to today, builds a scrolling page of range card, total cards, net card and two
 * breakdown columns, and then sets the loader. It shows empty figures before starting the first
 * load. Each set of figures goes through showFigures, which stores it in m_figures, where the
 * export reads it, and rebuilds the breakdown lines from nothing.
 */
#include "reports/profit_loss_screen.h"

#include "data/money.h"
#include "platform/clock.h"
#include "reports/report_catalog.h"
#include "shell/app_scope.h"
#include "shell/session_state.h"
#include "ui/elided_label.h"
#include "ui/icons.h"
#include "ui/page_parts.h"
#include "ui/summary_cards.h"
#include "ui/theme.h"
#include "ui/title_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace larkmend::reports {

namespace {

// The same values as kReportOrange; it colours both the icon and the texts of the parts line.
const QColor kPartsColor(234, 88, 12);

// "2026-12-14", or "2026-12-01  to  2026-12-14" for a range of days.
QString rangeText(const ReportPeriod& period)
{
    const QString start = period.start.toString(Qt::ISODate);
    const QString end = period.end.toString(Qt::ISODate);
    return start == end ? start : start + QStringLiteral("  to  ") + end;
}

// Empties a breakdown column of its lines.
void clearLines(QVBoxLayout* lines)
{
    // takeAt hands over the item and returns null once the layout is empty, which ends the loop.
    // The item does not own its widget, so both are deleted, the widget first because it is
    // reached through the item. A nested layout would leave its widgets behind, so whatever goes
    // into a breakdown must be added as a widget, as addLine and addPartsLine do.
    while (QLayoutItem* item = lines->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

// One line of a breakdown: the name on the left and the amount on the right.
void addLine(QVBoxLayout* lines, const QString& name, double amount)
{
    // Created without a parent: the layout it is added to passes it to the widget that the layout
    // belongs to.
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 6, 0, 6);
    auto* value = new QLabel(data::shownRupeeText(amount), line);
    value->setFont(ui::boldFont(value->font()));
    // The name takes all the spare width, which pushes the amount to the right edge.
    row->addWidget(new QLabel(name, line), 1);
    row->addWidget(value);
    lines->addWidget(line);
}

QFrame* breakdownDivider(QWidget* parent)
{
    auto* divider = new QFrame(parent);
    divider->setFrameShape(QFrame::HLine);
    // A plain frame line is drawn in the foreground colour, so "color" and not "background" sets
    // its shade.
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::border)));
    return divider;
}

// The cost of the parts not billed on repair jobs, after a divider: a tool icon, its title over where it comes
// from, and the amount, all in orange.
void addPartsLine(QVBoxLayout* lines, double amount)
{
    lines->addWidget(breakdownDivider(nullptr));
    auto* line = new QWidget;
    line->setObjectName(QStringLiteral("partsLine"));
    // Set on the line and inherited by the labels inside it, so each text turns orange without a
    // style of its own. The icon is a pixmap, which a text colour does not reach, and is drawn in
    // the colour instead.
    line->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(ui::cssColor(kPartsColor)));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 6, 0, 6);
    auto* icon = new QLabel(line);
    icon->setPixmap(ui::glyphIcon(ui::Glyph::Handyman, kPartsColor).pixmap(20, 20));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* title = new QLabel(QStringLiteral("Parts Consumed (Non-Billable)"), line);
    title->setFont(ui::boldFont(title->font()));
    texts->addWidget(title);
    texts->addWidget(new QLabel(QStringLiteral("From Inward Job entries"), line));
    auto* value = new QLabel(data::shownRupeeText(amount), line);
    value->setFont(ui::boldFont(value->font()));
    row->addWidget(icon);
    row->addLayout(texts, 1);
    row->addWidget(value);
    // Added as one widget, so that clearLines removes the icon and texts together with it.
    lines->addWidget(line);
}

// A breakdown column: its small grey heading over a divider and its lines.
QWidget* breakdownColumn(const QString& heading, QVBoxLayout* lines, QWidget* parent)
{
    QFrame* column = ui::card(parent);
    auto* layout = new QVBoxLayout(column);
    layout->addWidget(ui::mutedLabel(heading, column));
    layout->addWidget(breakdownDivider(column));
    layout->addLayout(lines);
    // The two columns stand side by side at one height; the stretch keeps the lines of the shorter
    // one at the top.
    layout->addStretch(1);
    return column;
}

} // namespace

// The two line layouts start without a parent and get one when breakdownColumn adds them to a
// card. That has to happen before showFigures fills them, so the call with empty figures stands
// near the end.
ProfitLossScreen::ProfitLossScreen(shell::AppScope& scope, QWidget* parent)
    : ReportPage(scope.session(), QStringLiteral("Profit & Loss"), parent)
    , m_range(new ui::ElidedLabel(this))
    , m_cards(new ui::SummaryCards(this))
    , m_netCard(new QFrame(this))
    , m_netTitle(new QLabel(m_netCard))
    , m_netAmount(new QLabel(m_netCard))
    , m_incomeLines(new QVBoxLayout)
    , m_expenseLines(new QVBoxLayout)
{
    const QDate today = platform::Clock::now().date();
    // Start and end are the same day, which rangeText shows as a single date.
    setPeriod({today, today});
    QToolButton* calendar = ui::glyphButton(ui::Glyph::CalendarToday, ui::Theme::text, QString(), this);
    calendar->setObjectName(QStringLiteral("pickDates"));
    calendar->setIconSize(QSize(22, 22));
    titleBar()->addTrailingWidget(calendar);
    connect(calendar, &QToolButton::clicked, this, [this] { pickPeriod(); });
    // The lambda builds the rows from m_figures when it runs, so an export carries the figures
    // last shown.
    setExport(
        profitLossExportHeaders(), [this] { return profitLossExportRows(m_figures); },
        QStringLiteral("Profit & Loss Statement"));

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSpacing(16);

    auto* rangeCard = new QFrame(content);
    rangeCard->setObjectName(QStringLiteral("rangeCard"));
    // The selector names this one frame. QLabel derives from QFrame, so a bare "QFrame" rule would
    // give the labels inside the card the same background and corners.
    rangeCard->setStyleSheet(QStringLiteral("QFrame#rangeCard { background: %1; border-radius: 8px; }")
                                 .arg(ui::cssColor(ui::Theme::primary, 20)));
    auto* rangeRow = new QHBoxLayout(rangeCard);
    auto* rangeTexts = new QVBoxLayout;
    rangeTexts->addWidget(ui::mutedLabel(QStringLiteral("Date Range"), rangeCard));
    m_range->setObjectName(QStringLiteral("dateRange"));
    m_range->setFont(ui::boldFont(m_range->font()));
    rangeTexts->addWidget(m_range);
    rangeRow->addLayout(rangeTexts, 1);
    auto* filter =
        new QPushButton(ui::glyphIcon(ui::Glyph::Tune, ui::Theme::primary), QStringLiteral("Filter"), rangeCard);
    connect(filter, &QPushButton::clicked, this, [this] { pickPeriod(); });
    rangeRow->addWidget(filter);
    layout->addWidget(rangeCard);

    m_cards->setMaxColumns(2);
    // Income is card 0 and expenses card 1; showFigures sets their values by these indexes.
    m_cards->addCard(QStringLiteral("Total Income"), ui::Glyph::MoveToInbox, ui::Theme::success);
    m_cards->addCard(QStringLiteral("Total Expenses"), ui::Glyph::Payments, ui::Theme::error);
    layout->addWidget(m_cards);

    m_netCard->setObjectName(QStringLiteral("netCard"));
    auto* netLayout = new QVBoxLayout(m_netCard);
    netLayout->setContentsMargins(24, 20, 24, 20);
    m_netTitle->setObjectName(QStringLiteral("netTitle"));
    QFont spaced = ui::boldFont(m_netTitle->font());
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    m_netTitle->setFont(spaced);
    m_netAmount->setObjectName(QStringLiteral("netAmount"));
    m_netAmount->setFont(ui::boldFont(m_netAmount->font(), 2.2));
    netLayout->addWidget(m_netTitle, 0, Qt::AlignHCenter);
    netLayout->addWidget(m_netAmount, 0, Qt::AlignHCenter);
    layout->addWidget(m_netCard);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(16);
    columns->addWidget(breakdownColumn(QStringLiteral("INCOME BREAKDOWN"), m_incomeLines, content), 1);
    columns->addWidget(breakdownColumn(QStringLiteral("EXPENSE BREAKDOWN"), m_expenseLines, content), 1);
    layout->addLayout(columns);
    layout->addStretch(1);

    auto* scroll = new QScrollArea(this);
    // Lets the content follow the width of the window; otherwise it would keep its own size inside
    // the scroll area.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    setBody(scroll);

    setLoader<ProfitLoss>(
        [this](data::CompanyId company) {
            // The dates are read on each load, so a newly picked range needs no new loader.
            return loadProfitLoss(data::ReportRepository(), company, period().start, period().end);
        },
        [this](ProfitLoss figures) { showFigures(std::move(figures)); });
    showFigures({});
    load();
}

void ProfitLossScreen::showFigures(ProfitLoss figures)
{
    m_figures = std::move(figures);
    // The range text is renewed together with the figures, not at the moment when dates are
    // picked.
    m_range->setText(rangeText(period()));
    m_cards->setValue(0, data::shownRupeeText(m_figures.totalIncome));
    m_cards->setValue(1, data::shownRupeeText(m_figures.totalExpenses));
    const double net = m_figures.net();
    // One test decides both the colour and the title, so they cannot disagree. Income of 500
    // against expenses of 750 gives "NET LOSS" on the error colour, with 250 below it, the minus
    // being told by the title.
    const bool profit = isProfit(net);
    // The "#netCard" rule paints the frame alone, while the QLabel rule turns the title and the
    // amount inside it white.
    m_netCard->setStyleSheet(QStringLiteral("QFrame#netCard { background: %1; border-radius: 12px; } "
                                            "QLabel { color: white; }")
                                 .arg(ui::cssColor(profit ? ui::Theme::success : ui::Theme::error)));
    m_netTitle->setText(profit ? QStringLiteral("NET PROFIT") : QStringLiteral("NET LOSS"));
    m_netAmount->setText(data::shownRupeeText(std::abs(net)));

    // Lines are added and never updated in place, so without clearing, each load would append its
    // lines to the previous ones.
    clearLines(m_incomeLines);
    for (const data::ModeTotal& line : m_figures.income)
        addLine(m_incomeLines, incomeLineName(line), line.total);
    clearLines(m_expenseLines);
    for (const data::CategoryTotal& line : m_figures.expenses)
        addLine(m_expenseLines, expenseLineName(line), line.total);
    // The parts cost is already within the expenses total, so this line is what makes the column
    // add up to the card. It sits in the same layout and is cleared with the other lines.
    if (data::isPositiveAmount(m_figures.partsCost))
        addPartsLine(m_expenseLines, m_figures.partsCost);
}

namespace {
const bool profitLossRegistered = registerReportPage(Report::ProfitLoss, &shell::makeScreen<ProfitLossScreen>);
}

} // namespace larkmend::reports
