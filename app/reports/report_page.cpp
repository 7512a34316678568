/*
 * Builds the frame of a report page and drives its loads. load() takes a ticket, shows the
 * progress indicator and calls the m_startLoad that setLoader stored; runLoad then awaits the
 * fetch, drops it if the ticket is stale, and otherwise shows the result and calls endLoad. A
 * picked period, a changed month and a write to a followed table all lead back to load(). A page
 * therefore sets its loader before its first load.
 */
#include "reports/report_page.h"

#include "platform/app_error.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "reports/month_bar.h"
#include "reports/report_exporter.h"
#include "shell/session_state.h"
#include "ui/icons.h"
#include "ui/message_bar.h"
#include "ui/progress_circle.h"
#include "ui/theme.h"
#include "ui/title_bar.h"

#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace larkmend::reports {

namespace {

// The parts of a page's body, top to bottom within the pages' margins.
QVBoxLayout* bodyColumn(QWidget* body)
{
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(ReportPage::kMargin, 8, ReportPage::kMargin, 16);
    layout->setSpacing(12);
    return layout;
}

QToolButton* titleBarButton(ui::Glyph glyph, const QString& toolTip, const QString& name, QWidget* parent)
{
    QToolButton* button = ui::glyphButton(glyph, ui::Theme::text, toolTip, parent);
    button->setObjectName(name);
    button->setIconSize(QSize(22, 22));
    return button;
}

} // namespace

// m_progress is created inside m_stack, so m_stack must stay declared before it: members are
// initialised in the order of the class, not of this list.
ReportPage::ReportPage(const shell::SessionState& session, const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_titleBar(new ui::TitleBar(title, this))
    , m_export(
          titleBarButton(ui::Glyph::Download, QStringLiteral("Export Report"), QStringLiteral("exportReport"), this))
    , m_periodLine(new QLabel(this))
    , m_header(new QVBoxLayout)
    , m_stack(new QStackedWidget(this))
    , m_progress(ui::progressPage(40, m_stack))
    , m_period(ReportPeriod::monthOf(platform::Clock::now().date()))
{
    setAutoFillBackground(true);
    m_titleBar->setLeadingInset(kMargin);
    m_titleBar->addTrailingWidget(m_export);
    m_periodLine->setObjectName(QStringLiteral("periodLine"));
    m_periodLine->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::mutedText)));
    // Only addPeriodFilter shows the line again; a page with a month bar gets its text set but
    // keeps it hidden.
    m_periodLine->hide();
    // Added first, so the indicator has index 0, on which showLoading relies.
    m_stack->addWidget(m_progress);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_titleBar);
    m_header->setContentsMargins(kMargin, 4, kMargin, 4);
    m_header->addWidget(m_periodLine);
    layout->addLayout(m_header);
    layout->addWidget(m_stack, 1);
}

void ReportPage::setExport(QStringList headers, std::function<QList<QStringList>()> rows,
                           std::function<QString()> title)
{
    // A connection is added, not replaced: calling setExport twice would make one press start two
    // exports.
    connect(m_export, &QToolButton::clicked, this,
            [this, headers = std::move(headers), rows = std::move(rows), title = std::move(title)] {
                exportReport(this, m_session.currentCompany(), rows(), headers, title());
            });
}

void ReportPage::setExport(QStringList headers, std::function<QList<QStringList>()> rows, const QString& title)
{
    // Captures the title by value, as the reference may not outlive this call.
    setExport(std::move(headers), std::move(rows), [title] { return title; });
}

void ReportPage::addPeriodFilter(ReportPeriod initial)
{
    QToolButton* filter = titleBarButton(ui::Glyph::CalendarToday, QStringLiteral("Filter by Date Range"),
                                         QStringLiteral("filterByDateRange"), this);
    m_titleBar->addTrailingWidget(filter);
    connect(filter, &QToolButton::clicked, this, [this] { pickPeriod(); });
    setPeriod(initial);
    m_periodLine->show();
}

void ReportPage::setPeriod(ReportPeriod period)
{
    m_period = period;
    m_periodLine->setText(m_period.line());
}

MonthBar* ReportPage::addMonthBar(QDate today)
{
    auto* bar = new MonthBar(today, this);
    m_header->addWidget(bar);
    // Takes the month from the bar, so the period starts as what the bar shows. The signal is
    // connected only afterwards, so setting up the bar starts no load.
    setPeriod(ReportPeriod::monthOf(bar->month()));
    connect(bar, &MonthBar::monthChanged, this, [this](QDate month) {
        setPeriod(ReportPeriod::monthOf(month));
        load();
    });
    return bar;
}

void ReportPage::reloadOnWritesTo(const QList<data::ChangedTable>& tables)
{
    for (const data::ChangedTable table : tables)
        data::DataChanges::instance().follow(
            this, table, [this](data::DataChange change) { return reloadAfter(this, std::move(change)); });
}

QCoro::Task<void> ReportPage::reloadAfter(QPointer<ReportPage> page, data::DataChange change)
{
    // A write for another company is ignored. With no current company the empty optional compares
    // unequal, so nothing loads then either.
    if (page && page->m_session.currentCompanyId() == data::CompanyId(change.companyId))
        page->load();
    // Nothing is awaited here; this statement is what makes the function a coroutine, as its Task
    // return type needs.
    co_return;
}

void ReportPage::setBody(QWidget* body)
{
    m_stack->addWidget(body);
    // Applies the current state again, so a body set while no load runs shows at once and one set
    // during a load waits behind the indicator.
    showLoading(m_loading);
}

QVBoxLayout* ReportPage::setColumnBody()
{
    auto* body = new QWidget(this);
    setBody(body);
    return bodyColumn(body);
}

QVBoxLayout* ReportPage::setScrollingBody()
{
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    QVBoxLayout* layout = bodyColumn(body);
    scroll->setWidget(body);
    // The stack gets the scroll area, while the caller gets the layout of the widget inside it.
    setBody(scroll);
    return layout;
}

void ReportPage::addHeader(QWidget* header)
{
    m_header->addWidget(header);
}

void ReportPage::load()
{
    // Taken before the checks below, so even a load that cannot start makes the results still
    // under way stale.
    const quint64 ticket = m_generation.begin();
    // Must come before the loader is called: a fetch that finishes without waiting reaches endLoad
    // before that call returns.
    showLoading(true);
    // The shell shows report pages only while a company is current: without one, the page stays loading.
    const std::optional<data::CompanyId> company = m_session.currentCompanyId();
    if (!company || !m_startLoad)
        return;
    m_startLoad(this, ticket, *company);
}

void ReportPage::endLoad(const std::exception_ptr& failure)
{
    // runLoad has already passed the result to the page, so the body is up to date when it is
    // uncovered.
    showLoading(false);
    if (failure) {
        const QString text = QStringLiteral("Could not load the report: ") + platform::describeError(failure);
        platform::consoleLine(text);
        ui::showMessage(this, text, ui::Tone::Failure);
    }
    emit loaded();
}

QCoro::Task<void> ReportPage::pickPeriod()
{
    const QPointer<ReportPage> self(this);
    auto picking = pickReportPeriod(this, m_period);
    const std::optional<ReportPeriod> picked = co_await picking;
    // Closed without a range: the period and what shows stay.
    if (!self || !picked)
        co_return;
    // Set before load(), because the fetch it starts reads the page's period.
    setPeriod(*picked);
    load();
}

void ReportPage::showLoading(bool loading)
{
    m_loading = loading;
    // Index 1 is the first body added. Until setBody has run the count is 1, and the indicator
    // stays even when nothing loads.
    m_stack->setCurrentIndex(loading || m_stack->count() < 2 ? 0 : 1);
}

} // namespace larkmend::reports
