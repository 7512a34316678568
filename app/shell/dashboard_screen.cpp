/*
 * Builds the dashboard page and fills it from the repository for the current company. A change of
 * company starts `loadDashboard`, which reads the counters and then starts `loadRevenueTrend`; a
 * period chip starts the trend load alone, with "Custom" asking for the days first. The loads are
 * coroutines that may overlap, so each takes a generation number and drops its answer once a later
 * load of its kind has begun. Results go into members, and `refresh` copies these to the widgets,
 * so it can run at any time after the cards are built. The chart is fed separately, by the trend
 * load.
 */
#include "shell/dashboard_screen.h"

#include "platform/app_error.h"
#include "platform/console.h"
#include "shell/app_scope.h"
#include "shell/navigation_state.h"
#include "shell/page_registry.h"
#include "shell/session_state.h"
#include "ui/date_range_dialog.h"
#include "ui/icons.h"
#include "ui/message_bar.h"
#include "ui/progress_circle.h"
#include "ui/show_dialog.h"
#include "ui/theme.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>

namespace larkmend::shell {

namespace {

// From this window width the cards stand in two columns.
constexpr int kTwoColumnWidth = 900;
// Limits the range picker only; the fixed periods count back from today whatever this day is.
const QDate kFirstPickableDay(2020, 1, 1);

// Rounds to whole rupees without grouping the digits: 1234.6 becomes ₹1235.
QString wholeRupees(double rupees)
{
    return QStringLiteral("₹") + QString::number(rupees, 'f', 0);
}

QLabel* boldLabel(const QString& text, double scale, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(ui::boldFont(label->font(), scale));
    return label;
}

QFrame* card(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setProperty("card", true);
    return frame;
}

// A key the page registry does not know still gets a tile, with the dashboard icon.
ui::Glyph tileGlyph(QLatin1String key)
{
    const PageInfo* info = findPage(key);
    return info ? info->icon : ui::Glyph::Dashboard;
}

} // namespace

DashboardScreen::DashboardScreen(AppScope& scope, Today today, QWidget* parent)
    : QWidget(parent)
    , m_session(scope.session())
    , m_navigation(scope.navigation())
    , m_today(std::move(today))
    , m_pages(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("dashboardScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_pages);

    // The order of the two pages matters: refresh() selects index 0, this progress page, while
    // loading and index 1, the scrolled content, otherwise.
    m_pages->addWidget(ui::progressPage(40, m_pages));

    auto* scroll = new QScrollArea(m_pages);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("dashboardContent"));
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(24, 24, 24, 24);
    contentLayout->setSpacing(16);
    contentLayout->addWidget(buildHeader());

    m_leftColumn = new QWidget(content);
    auto* left = new QVBoxLayout(m_leftColumn);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(16);
    left->addWidget(buildOverviewCard());
    left->addWidget(buildIncomeCard());
    left->addStretch();
    m_rightColumn = new QWidget(content);
    auto* right = new QVBoxLayout(m_rightColumn);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(16);
    right->addWidget(buildTilesCard(QString(),
                                    {{QStringLiteral("Clients"), page::clients},
                                     {QStringLiteral("Repair Jobs"), page::inwards},
                                     {QStringLiteral("Invoices"), page::billing},
                                     {QStringLiteral("Expenses"), page::expenses},
                                     {QStringLiteral("Outstanding"), page::outstanding},
                                     {QStringLiteral("Profit & Loss"), page::profitLoss}},
                                    3));
    right->addWidget(buildTilesCard(QStringLiteral("Business Overview"),
                                    {{QStringLiteral("Daybook"), page::daybook},
                                     {QStringLiteral("Payments"), page::payments},
                                     {QStringLiteral("Settings"), page::settings}},
                                    3));
    right->addStretch();
    // The direction here is only a start, as placeColumns() sets it by the window's width. Side by
    // side, the factors 2 and 1 give the left column the larger share.
    m_columns = new QBoxLayout(QBoxLayout::TopToBottom);
    m_columns->setSpacing(16);
    m_columns->addWidget(m_leftColumn, 2);
    m_columns->addWidget(m_rightColumn, 1);
    contentLayout->addLayout(m_columns);
    contentLayout->addStretch();
    scroll->setWidget(content);
    m_pages->addWidget(scroll);

    // The page area keeps this page across sessions, so it follows the company itself.
    connect(&m_session, &SessionState::currentCompanyChanged, this, [this](qint64 companyId) {
        // A negative id stands for no company and becomes an empty optional, the form the loads
        // test for.
        const std::optional<qint64> current = companyId < 0 ? std::nullopt : std::optional<qint64>(companyId);
        // A signal that names the company already shown does not load it again.
        if (current == m_companyId)
            return;
        m_companyId = current;
        loadDashboard();
    });

    // Gives range() and series() a valid answer before the first load ends: the last seven days,
    // all at zero.
    m_range = chartRange(m_period, m_today());
    m_series = chartSeries(m_range, {});
    const auto& company = m_session.currentCompany();
    // A company that has no id yet counts as none, so nothing is read for it.
    m_companyId = company ? company->id : std::nullopt;
    refresh();
    // Has to come last, because the load calls refresh(), which uses the labels and chips built
    // above. The task is not kept: the coroutine runs up to its first wait here and goes on later
    // from the event loop.
    loadDashboard();
}

QWidget* DashboardScreen::buildHeader()
{
    auto* header = new QWidget(this);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* titles = new QVBoxLayout;
    QLabel* title = boldLabel(QStringLiteral("Shop Overview"), 1.6, header);
    title->setObjectName(QStringLiteral("title"));
    titles->addWidget(title);
    auto* subtitle = new QLabel(QStringLiteral("Here's what's happening with your store today."), header);
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::mutedText)));
    titles->addWidget(subtitle);
    layout->addLayout(titles, 1);
    auto* sync = new QPushButton(ui::glyphIcon(ui::Glyph::Sync, ui::Theme::card), QStringLiteral("Sync Data"), header);
    // Opens the sync settings page; the button itself starts no sync.
    connect(sync, &QPushButton::clicked, this, [this] { m_navigation.selectPage(page::syncSettings); });
    layout->addWidget(sync, 0, Qt::AlignTop);
    return header;
}

QWidget* DashboardScreen::buildOverviewCard()
{
    QFrame* frame = card(this);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addWidget(boldLabel(QStringLiteral("Operational Overview"), 1.15, frame));
    auto* grid = new QGridLayout;
    grid->setSpacing(12);
    const QStringList titles{QStringLiteral("Total Clients"), QStringLiteral("Total Inwards"),
                             QStringLiteral("Payments Received"), QStringLiteral("Pending to Deliver")};
    for (int i = 0; i < titles.size(); ++i) {
        auto* counter = new QFrame(frame);
        counter->setObjectName(QStringLiteral("counter"));
        counter->setStyleSheet(QStringLiteral("QFrame#counter { background-color: %1; border-radius: 8px; }")
                                   .arg(ui::cssColor(ui::Theme::primary, 14)));
        auto* counterLayout = new QVBoxLayout(counter);
        auto* title = new QLabel(titles[i], counter);
        title->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::mutedText)));
        QLabel* value = boldLabel(QStringLiteral("0"), 1.5, counter);
        value->setObjectName(QStringLiteral("counterValue"));
        counterLayout->addWidget(title);
        counterLayout->addWidget(value);
        // The title is also the key under which refresh() finds the label. Both places must spell
        // it alike, as a failed lookup gives a null pointer that refresh() would use.
        m_counterValues.insert(titles[i], value);
        // Two counters per row: the fourth, i = 3, stands in row 1, column 1.
        grid->addWidget(counter, i / 2, i % 2);
    }
    layout->addLayout(grid);
    return frame;
}

QWidget* DashboardScreen::buildIncomeCard()
{
    QFrame* frame = card(this);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(20, 20, 20, 20);
    auto* top = new QHBoxLayout;
    top->addWidget(boldLabel(QStringLiteral("Income Trend"), 1.15, frame), 1);
    for (DashboardPeriod period :
         {DashboardPeriod::Week, DashboardPeriod::Month, DashboardPeriod::Year, DashboardPeriod::Custom}) {
        auto* chip = new QPushButton(periodLabel(period), frame);
        chip->setObjectName(QStringLiteral("periodChip"));
        // A click flips a checkable button before `clicked` arrives. refresh() then sets every
        // chip from m_period, so a second click on the chosen chip does not leave it unchecked.
        chip->setCheckable(true);
        connect(chip, &QPushButton::clicked, this, [this, period] { choosePeriod(period); });
        m_chips.insert(period, chip);
        top->addWidget(chip);
    }
    layout->addLayout(top);
    m_periodRevenueLabel = boldLabel(wholeRupees(0), 1.6, frame);
    m_periodRevenueLabel->setObjectName(QStringLiteral("periodRevenue"));
    layout->addWidget(m_periodRevenueLabel);
    m_chart = new RevenueChart(frame);
    layout->addWidget(m_chart);
    return frame;
}

QWidget* DashboardScreen::buildTilesCard(const QString& title, const QList<std::pair<QString, QLatin1String>>& tiles,
                                         int columns)
{
    QFrame* frame = card(this);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 16, 16, 16);
    // An empty title leaves the heading out, so the tiles start at the top of the card.
    if (!title.isEmpty())
        layout->addWidget(boldLabel(title, 1.15, frame));
    auto* grid = new QGridLayout;
    grid->setSpacing(8);
    for (int i = 0; i < tiles.size(); ++i) {
        const auto& [label, key] = tiles[i];
        auto* tile = new QToolButton(frame);
        tile->setObjectName(QStringLiteral("dashboardTile"));
        tile->setText(QString(label).replace(u'&', QStringLiteral("&&"))); // "&" is no shortcut mark here
        tile->setIcon(ui::glyphIcon(tileGlyph(key), ui::Theme::primary));
        tile->setIconSize(QSize(28, 28));
        tile->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        tile->setAutoRaise(true);
        tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        tile->setMinimumHeight(72);
        // `key` refers into the caller's list, which is gone by the time of a click, so the
        // handler gets a string of its own.
        const QString pageKey = key;
        connect(tile, &QToolButton::clicked, this, [this, pageKey] { m_navigation.selectPage(pageKey); });
        // Fills row by row: with three columns the fifth tile, i = 4, stands in row 1, column 1.
        grid->addWidget(tile, i / columns, i % columns);
    }
    layout->addLayout(grid);
    return frame;
}

void DashboardScreen::choosePeriod(DashboardPeriod period)
{
    if (period == DashboardPeriod::Custom) {
        chooseCustomRange();
        return;
    }
    // The chip changes at once, while the revenue, range and chart keep the old period's values
    // until the load ends and replaces them together.
    m_period = period;
    refresh();
    loadRevenueTrend();
}

QCoro::Task<void> DashboardScreen::chooseCustomRange()
{
    // The screen can be deleted while the coroutine waits. `self` turns null then, and must be
    // tested before a member is touched.
    const QPointer<DashboardScreen> self(this);
    const QDate today = m_today();
    // The dialog opens on the range now charted, which may come from a fixed period.
    const ChartRange shown = m_range;
    auto* dialog = new ui::DateRangeDialog(kFirstPickableDay, today, shown.start, shown.end, this);
    const QPointer<ui::DateRangeDialog> picker(dialog);
    // The chip stays as the period is until a range is picked.
    refresh();
    auto picking = ui::showDialog(dialog);
    const int answer = co_await picking;
    // The dialog is a child of the screen and can vanish with it or on its own, so both pointers
    // are tested before its days are read. On any other answer the period and the custom days stay
    // as they were.
    if (!self || !picker || answer != QDialog::Accepted)
        co_return;
    m_period = DashboardPeriod::Custom;
    m_customStart = picker->start();
    m_customEnd = picker->end();
    refresh();
    auto loading = loadRevenueTrend();
    co_await loading;
}

QCoro::Task<void> DashboardScreen::loadDashboard()
{
    const QPointer<DashboardScreen> self(this);
    // Marks this load as the newest. If company A loads as 1 and a switch to B starts 2, the
    // answer for A finds 1 against 2 and is dropped, even if it arrives last.
    const int generation = ++m_countersGeneration;
    m_loading = true;
    refresh();
    const std::optional<qint64> companyId = m_companyId;
    // With no company the content page is shown without a read. The number was raised before this,
    // so counters still on their way for the former company are dropped.
    if (!companyId) {
        m_loading = false;
        refresh();
        co_return;
    }
    data::DashboardCounters counters;
    QString failure;
    try {
        auto reading = m_repository.dashboardCounters(data::CompanyId(*companyId));
        counters = co_await reading;
    } catch (const std::exception& error) {
        // The error is kept as text and shown further down, so that a load which is outdated or
        // has lost its screen reports nothing.
        failure = platform::describeError(error);
    }
    // `self` is tested first because the generation is a member of the screen.
    if (!self || generation != m_countersGeneration)
        co_return;
    // After a failed read this is a default-constructed set, which replaces the earlier counters.
    m_counters = counters;
    m_loading = false;
    refresh();
    if (!failure.isEmpty()) {
        platform::consoleLine(QStringLiteral("Error loading dashboard: ") + failure);
        ui::showMessage(this, QStringLiteral("Error loading dashboard: ") + failure, ui::Tone::Failure);
    }
    // The trend follows the counters even if they failed, as it is a read of its own. A dropped
    // counters load returns before this line and starts no trend.
    loadRevenueTrend();
}

QCoro::Task<void> DashboardScreen::loadRevenueTrend()
{
    const QPointer<DashboardScreen> self(this);
    // Counted apart from the counters, so changing the period does not discard a counters load.
    const int generation = ++m_trendGeneration;
    const std::optional<qint64> companyId = m_companyId;
    if (!companyId)
        co_return;
    // Worked out anew for each load, so a screen left open past midnight moves on to the new day.
    // It stays local until the answer is accepted.
    const ChartRange range = chartRange(m_period, m_today(), m_customStart, m_customEnd);
    data::RevenueSeries revenue;
    QString failure;
    try {
        auto reading = m_repository.revenueSeries(data::CompanyId(*companyId), range.start, range.end);
        revenue = co_await reading;
    } catch (const std::exception& error) {
        failure = platform::describeError(error);
    }
    if (!self || generation != m_trendGeneration)
        co_return;
    m_range = range;
    m_periodRevenue = revenue.totalRevenue;
    // A failed read leaves the daily map empty, which gives a flat line at zero under the default
    // top.
    m_series = chartSeries(range, revenue.dailyRevenue);
    // Counts accepted loads, failed reads included; a load that was dropped does not reach this
    // line.
    ++m_trendLoads;
    // Labels and points come from the same range, so the day index of a label matches that of its
    // point.
    m_chart->setSeries(m_series, axisLabels(m_range.start, m_range.days));
    refresh();
    if (!failure.isEmpty()) {
        platform::consoleLine(QStringLiteral("Error loading dashboard: ") + failure);
        ui::showMessage(this, QStringLiteral("Error loading dashboard: ") + failure, ui::Tone::Failure);
    }
}

void DashboardScreen::refresh()
{
    m_pages->setCurrentIndex(m_loading ? 0 : 1);
    m_counterValues.value(QStringLiteral("Total Clients"))->setText(QString::number(m_counters.totalClients));
    m_counterValues.value(QStringLiteral("Total Inwards"))->setText(QString::number(m_counters.totalJobs));
    m_counterValues.value(QStringLiteral("Payments Received"))->setText(wholeRupees(m_counters.totalRevenue));
    m_counterValues.value(QStringLiteral("Pending to Deliver"))->setText(QString::number(m_counters.pendingJobs));
    m_periodRevenueLabel->setText(wholeRupees(m_periodRevenue));
    for (auto chip = m_chips.cbegin(); chip != m_chips.cend(); ++chip) {
        const bool chosen = chip.key() == m_period;
        chip.value()->setChecked(chosen);
        // Only the chosen chip loses the "text" variant. Qt does not reapply a style sheet when a
        // dynamic property changes, hence the unpolish and polish that follow.
        chip.value()->setProperty("variant", chosen ? QString() : QStringLiteral("text"));
        chip.value()->style()->unpolish(chip.value());
        chip.value()->style()->polish(chip.value());
    }
}

void DashboardScreen::placeColumns()
{
    // Measures the window and not this page, so space taken by other parts of the window does not
    // count: 900 gives two columns, 899 one.
    const bool wide = window()->width() >= kTwoColumnWidth;
    m_columns->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

// Qt also sends a resize event before a widget is first shown, so the columns are placed without a
// call from the constructor.
void DashboardScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeColumns();
}

// The screen is made without a parent, so the caller has to give it one or delete it.
QWidget* makeDashboardScreen(AppScope& scope)
{
    return new DashboardScreen(scope);
}

} // namespace larkmend::shell
