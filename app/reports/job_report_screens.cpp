/*
 * Builds three report pages over repair jobs and registers each with the report catalog. A
 * constructor lays out cards, table and export, then hands the base page a loader and a callback
 * that takes the result. That callback, present(), first stores the rows in a member, then writes
 * the card values, switches the export button and emits the page's signal. Table and export
 * lambdas read the member when they run, so it has to be replaced before the signal goes out. The
 * two pages over job rows share their period, loader and reload rules through
 * JobPeriodPage::start().
 */
#include "reports/job_report_screens.h"

#include "data/data_change.h"
#include "data/money.h"
#include "platform/clock.h"
#include "reports/report_catalog.h"
#include "reports/report_colors.h"
#include "reports/report_pager.h"
#include "reports/report_split_view.h"
#include "reports/report_table.h"
#include "shell/app_scope.h"
#include "shell/session_state.h"
#include "ui/chip_delegate.h"
#include "ui/icons.h"
#include "ui/page_parts.h"
#include "ui/summary_cards.h"
#include "ui/theme.h"

#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <numeric>

namespace larkmend::reports {

namespace {

const auto kRightAligned = Qt::AlignRight | Qt::AlignVCenter;

// "₹1751": whole rupees as the job reports show them.
QString shownWholeRupees(double amount)
{
    return QStringLiteral("₹") + wholeRupeeNumber(amount);
}

// The moment is turned to local time before its date is taken, so a job created on 31 March at
// 20:00 UTC shows 1 April at UTC+5:30. The C locale keeps month names English whatever the system
// language is.
QString jobDayText(const data::JobReportRow& job, const QString& format)
{
    return QLocale::c().toString(job.createdAt.moment.toLocalTime().date(), format);
}

// Three cards that stand side by side on the wide page and one below the other in the figures' tab.
ui::SummaryCards* jobCards(QWidget* parent)
{
    auto* cards = new ui::SummaryCards(parent);
    cards->setMaxColumns(3);
    return cards;
}

// Only the column count changes with the layout; the cards stay the same widgets. The cards are
// the connection's context object, so the connection ends with them and the lambda can't run on a
// deleted pointer.
void stackCardsInTab(ReportSplitView* split, ui::SummaryCards* cards)
{
    QObject::connect(split, &ReportSplitView::tabbedChanged, cards,
                     [cards](bool tabbed) { cards->setMaxColumns(tabbed ? 1 : 3); });
}

// The order here is tied to the list of seven widths in the EngineerPerformanceScreen constructor:
// a column added, dropped or moved needs the same change there.
QList<ui::RecordColumn<EngineerRow>> engineerColumns()
{
    using Column = ui::RecordColumn<EngineerRow>;
    // Makes a count column from a pointer to the field it shows. The title stays empty here and
    // must be set by the caller. Field and colour are captured by value because the column's
    // functions outlive this call.
    const auto count = [](int EngineerRow::*field, QColor color) {
        return Column{.title = {},
                      .text = [field](const EngineerRow& row) { return QString::number(row.*field); },
                      .alignment = kRightAligned,
                      .weight = QFont::Bold,
                      .color = [color](const EngineerRow&) { return color; }};
    };
    Column completed = count(&EngineerRow::completed, ui::Theme::success);
    completed.title = QStringLiteral("Completed");
    Column pending = count(&EngineerRow::pending, kReportOrange);
    pending.title = QStringLiteral("Pending");
    Column cancelled = count(&EngineerRow::cancelled, ui::Theme::error);
    cancelled.title = QStringLiteral("Cancelled/RTO");
    return {
        Column{.title = QStringLiteral("Engineer Name"),
               .text = [](const EngineerRow& row) { return row.engineer; },
               .weight = QFont::Bold},
        Column{.title = QStringLiteral("Jobs Assigned"),
               .text = [](const EngineerRow& row) { return QString::number(row.assigned); },
               .alignment = kRightAligned},
        completed,
        pending,
        cancelled,
        Column{.title = QStringLiteral("Success Rate"),
               .text = [](const EngineerRow& row) { return rateText(row.successRate); },
               .alignment = kRightAligned,
               .weight = QFont::Bold,
               .color = [](const EngineerRow& row) { return successRateColor(row.successRate); }},
        Column{.title = QStringLiteral("Tech Revenue Generated"),
               .text = [](const EngineerRow& row) { return shownWholeRupees(row.revenueGenerated); },
               .alignment = kRightAligned,
               .weight = QFont::Bold},
    };
}

// The columns a job's line shares on the analytics and the warranty tables, its day as `dayFormat` gives it.
QList<ui::RecordColumn<data::JobReportRow>> jobColumns(const QString& dayFormat, const QStringList& titles)
{
    using Column = ui::RecordColumn<data::JobReportRow>;
    // Takes five titles by position, so a shorter list would read past its end. Callers append
    // their own columns after these, which therefore start at index 5. The day format is captured
    // by value, as the column is used long after this function returns.
    return {
        Column{.title = titles.at(0), .text = [dayFormat](const auto& job) { return jobDayText(job, dayFormat); }},
        Column{.title = titles.at(1), .text = [](const auto& job) { return job.jobId; }},
        Column{.title = titles.at(2), .text = [](const auto& job) { return jobClientName(job); }},
        Column{.title = titles.at(3), .text = [](const auto& job) { return jobDevice(job); }},
        Column{.title = titles.at(4), .text = [](const auto& job) { return jobFault(job); }},
    };
}

// Text and colour come from different sources: the text is the stored status word, the colour
// follows the bucket. A job that says "Received" but is repaired falls in the Ready bucket, so its
// chip reads "Received" in green.
ui::RecordColumn<data::JobReportRow> statusChipColumn(const QString& title)
{
    return {.title = title,
            .text = [](const data::JobReportRow& job) { return job.status; },
            .color = [](const data::JobReportRow& job) { return jobBucketColor(jobBucket(job)); }};
}

} // namespace

// The set-up order matters: the period filter comes before the loader that reads the period, and
// the cards come before the first present(), which writes to them by index.
EngineerPerformanceScreen::EngineerPerformanceScreen(shell::AppScope& scope, QWidget* parent)
    : ReportPage(scope.session(), QStringLiteral("Engineer Performance"), parent)
    , m_cards(jobCards(this))
{
    addPeriodFilter(ReportPeriod::monthOf(platform::Clock::now().date()));
    // The lambda reads m_rows at the time of the export, so the file holds the rows of the latest
    // load and not those present when the page was built.
    setExport(
        engineerExportHeaders(), [this] { return engineerExportRows(m_rows); }, QStringLiteral("Engineer Performance"));
    // The order in which the cards are added gives them the indexes 0, 1 and 2 that present()
    // writes to.
    m_cards->addCard(QStringLiteral("Total Jobs Assigned"), ui::Glyph::Handyman, ui::Theme::primary);
    m_cards->addCard(QStringLiteral("Total Jobs Completed"), ui::Glyph::CheckCircle, ui::Theme::success);
    m_cards->addCard(QStringLiteral("Tech Revenue"), ui::Glyph::Payments, kReportPurple);
    // The trailing return type makes the getter hand out a reference to m_rows. With plain auto
    // deduction each call would return a copy of the list.
    QTableView* table = reportTable<EngineerRow>(
        this, &EngineerPerformanceScreen::rowsChanged, [this]() -> const auto& { return m_rows; }, engineerColumns(),
        {200, 130, 120, 110, 130, 120, 190}, 0, this);
    m_split = new ReportSplitView({.figures = m_cards,
                                   .figuresTab = QStringLiteral("Summary"),
                                   .heading = QStringLiteral("Performance Leaderboard"),
                                   .table = reportTableCard({table}, this),
                                   .tableTab = QStringLiteral("Leaderboard")},
                                  this);
    stackCardsInTab(m_split, m_cards);
    setBody(m_split);
    // The period is asked for inside the loader, when a load starts, so a newly picked period is
    // used without setting the loader again.
    setLoader<QList<EngineerRow>>(
        [this](data::CompanyId company) { return loadEngineerLeaderboard(company, period().start, period().end); },
        [this](QList<EngineerRow> rows) { present(std::move(rows)); });
    // Shows zeros and an empty table with the export disabled until the first load delivers its
    // rows.
    present({});
    load();
}

// The cards are summed from the leaderboard lines and not from the jobs, so a job that no line
// counts is missing from the totals as well.
void EngineerPerformanceScreen::present(QList<EngineerRow> rows)
{
    m_rows = std::move(rows);
    int assigned = 0;
    int completed = 0;
    double revenue = 0.0;
    // std::as_const keeps the loop on the list's const iterators; a range-for over a non-const
    // QList may detach and copy shared data.
    for (const EngineerRow& row : std::as_const(m_rows)) {
        assigned += row.assigned;
        completed += row.completed;
        revenue += row.revenueGenerated;
    }
    m_cards->setValue(0, QString::number(assigned));
    m_cards->setValue(1, QString::number(completed));
    m_cards->setValue(2, shownWholeRupees(revenue));
    exportButton()->setEnabled(!m_rows.isEmpty());
    // Comes last, when m_rows already holds the new lines that the table's getter returns.
    emit rowsChanged();
}

// Sets up only the title and the period, starting with the current month. Nothing is loaded, and
// splitView() is null, until the derived constructor calls start().
JobPeriodPage::JobPeriodPage(shell::AppScope& scope, const QString& title, QWidget* parent)
    : ReportPage(scope.session(), title, parent)
{
    addPeriodFilter(ReportPeriod::monthOf(platform::Clock::now().date()));
}

// Must be the last step of a derived constructor: it calls `present` at once with an empty list,
// and that callback writes to cards, badges and pager of the derived page.
void JobPeriodPage::start(ReportSplitView* split, data::OperationsReportRepository::JobRead read,
                          std::function<void(QList<data::JobReportRow>)> present)
{
    m_split = split;
    setBody(split);
    // `read` is captured by value since the loader runs again for later reloads, after start() has
    // returned. The period is taken afresh on each run.
    setLoader<QList<data::JobReportRow>>(
        [this, read](data::CompanyId company) {
            return data::OperationsReportRepository().jobsCreatedIn(company, period().start, period().end, read);
        },
        present);
    // The page follows the jobs and the clients as they are written.
    reloadOnWritesTo({data::ChangedTable::InwardEntries, data::ChangedTable::Clients});
    // For the analytics page this empty call also records the period, so the first real load of
    // the same period already counts as a reload.
    present({});
    load();
}

JobAnalyticsScreen::JobAnalyticsScreen(shell::AppScope& scope, QWidget* parent)
    : JobPeriodPage(scope, QStringLiteral("Repair Job Analytics"), parent)
    , m_cards(new ui::SummaryCards(this))
    , m_pager(new ReportPager(this))
{
    // Exports m_jobs, the whole period, while the table shows m_shown, a single page of it.
    setExport(
        jobAnalyticsExportHeaders(), [this] { return jobAnalyticsExportRows(m_jobs); },
        QStringLiteral("Repair Job Analytics"));
    // One column in both layouts: the figures stand in a narrow pane beside the table when wide,
    // so these cards don't use stackCardsInTab().
    m_cards->setMaxColumns(1);
    m_cards->addCard(QStringLiteral("Total Jobs"), ui::Glyph::Handyman, ui::Theme::primary);
    m_cards->addCard(QStringLiteral("Completion Rate"), ui::Glyph::CheckCircle, ui::Theme::success);
    m_cards->addCard(QStringLiteral("Est. Revenue"), ui::Glyph::Payments, kReportPurple);

    // The split view takes one widget for its figures, so cards, heading and breakdown are wrapped
    // in this one.
    auto* figures = new QWidget(this);
    auto* column = new QVBoxLayout(figures);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(m_cards);
    column->addWidget(ui::boldLabel(QStringLiteral("Status Breakdown"), 1.15, figures));
    // Stays empty until placeBreakdown() puts the entries into it. Created without a parent, it
    // gets its owner from addLayout() below.
    m_breakdown = new QGridLayout;
    m_breakdown->setSpacing(8);
    column->addLayout(m_breakdown);
    // The order must match the `counts` list in present(), which fills the badges by index. Ready
    // and handed-over jobs share the third entry.
    const QList<std::pair<QString, QColor>> entries{{QStringLiteral("Pending"), kReportOrange},
                                                    {QStringLiteral("In Progress"), kReportBlue},
                                                    {QStringLiteral("Completed/Delivered"), ui::Theme::success},
                                                    {QStringLiteral("Cancelled/RTO"), ui::Theme::error}};
    for (const auto& [label, colour] : entries) {
        QFrame* entry = ui::card(figures);
        entry->setObjectName(QStringLiteral("breakdownEntry"));
        auto* row = new QHBoxLayout(entry);
        row->setContentsMargins(12, 8, 12, 8);
        row->addWidget(new QLabel(label, entry), 1);
        auto* badge = new QLabel(entry);
        badge->setObjectName(QStringLiteral("breakdownBadge"));
        badge->setAlignment(Qt::AlignCenter);
        badge->setMinimumWidth(36);
        badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; border-radius: 10px; padding: "
                                            "2px 8px; font-weight: bold; }")
                                 .arg(ui::cssColor(colour)));
        row->addWidget(badge);
        // Both lists grow together, so index i means the same status in each: the entry is what
        // placeBreakdown() moves, the badge is what present() writes.
        m_breakdownEntries.append(entry);
        m_badges.append(badge);
    }

    m_table = reportTable<data::JobReportRow>(
        this, &JobAnalyticsScreen::shownChanged, [this]() -> const auto& { return m_shown; },
        jobColumns(QStringLiteral("dd MMM yy"),
                   {QStringLiteral("Date"), QStringLiteral("Job ID"), QStringLiteral("Client"),
                    QStringLiteral("Device"), QStringLiteral("Fault")})
            << statusChipColumn(QStringLiteral("Status"))
            << ui::RecordColumn<data::JobReportRow>{.title = QStringLiteral("Cost"),
                                                    .text =
                                                        [](const data::JobReportRow& job) {
                                                            return shownWholeRupees(job.finalBillAmount);
                                                        },
                                                    .alignment = kRightAligned,
                                                    .weight = QFont::Bold},
        // The job's number ("JOB-100000") and the status chip ("In Progress" is the longest) stay whole; the others
        // give way beside the figures, down to where the listing scrolls sideways.
        {100, 90, 160, 180, 200, 100, 100}, 3, this, {1, 5}, true);
    // Column 5 is Status: the shared columns take 0 to 4, and Cost follows at 6. Adding a column
    // before it shifts this index and the 5 in the list of columns kept whole above.
    m_table->setItemDelegateForColumn(5, new ui::ChipDelegate(m_table));
    // Turning a page only cuts another slice out of the loaded jobs; nothing is read again and the
    // figures stay as they are.
    connect(m_pager, &ReportPager::pageChanged, this, [this] {
        m_shown = m_pager->rowsShown(m_jobs);
        emit shownChanged();
    });

    auto* split = new ReportSplitView({.figures = figures,
                                       .figuresTab = QStringLiteral("Analytics"),
                                       .heading = QStringLiteral("Job Listing"),
                                       .table = reportTableCard({m_table, m_pager}, this),
                                       .tableTab = QStringLiteral("Job Listing"),
                                       .wide = ReportSplitView::Wide::FiguresBeside},
                                      this);
    connect(split, &ReportSplitView::tabbedChanged, this, &JobAnalyticsScreen::placeBreakdown);
    // The signal reports later changes only, so the entries are placed once by hand; without this
    // call the grid would stay empty until the layout first switched.
    placeBreakdown(split->isTabbed());
    start(split, data::OperationsReportRepository::JobRead::All,
          [this](QList<data::JobReportRow> jobs) { present(std::move(jobs)); });
}

// Adding a widget that already sits in the grid moves it to the new cell, so nothing is removed
// first. Entry 2 goes to row 1, column 0 when tabbed (2 / 2, 2 % 2) and to row 2, column 0 beside
// the table.
void JobAnalyticsScreen::placeBreakdown(bool tabbed)
{
    // One below the other beside the table; two to a row in the analytics tab.
    const int columns = tabbed ? 2 : 1;
    for (int i = 0; i < m_breakdownEntries.size(); ++i)
        m_breakdown->addWidget(m_breakdownEntries.at(i), i / columns, i % columns);
}

void JobAnalyticsScreen::present(QList<data::JobReportRow> jobs)
{
    // A reload of the same period (a job written while the page is open) stays on the page shown.
    const bool samePeriod = m_shownPeriod == period();
    // Updated only after the comparison above, which would otherwise always be true. On the very
    // first call the optional is still empty and compares unequal to any period.
    m_shownPeriod = period();
    m_jobs = std::move(jobs);
    // Counted from the member, because `jobs` has been moved from by now.
    m_figures = jobFigures(m_jobs);
    m_cards->setValue(0, QString::number(m_figures.total));
    m_cards->setValue(1, rateText(m_figures.completionRate()));
    m_cards->setValue(2, shownWholeRupees(m_figures.estimatedRevenue));
    const QList<int> counts{m_figures.pending, m_figures.inProgress, m_figures.completed, m_figures.cancelled};
    for (int i = 0; i < counts.size(); ++i)
        m_badges.at(i)->setText(QString::number(counts.at(i)));
    // Someone on page 3 stays there when a job is written, as far as the new count allows, while a
    // newly picked period goes through setRowCount() instead.
    if (samePeriod)
        m_pager->keepRowCount(int(m_jobs.size()));
    else
        m_pager->setRowCount(int(m_jobs.size()));
    m_pager->setVisible(!m_jobs.isEmpty());
    // The slice is cut after the pager has the new row count; cut earlier, it would follow the
    // paging of the previous list.
    m_shown = m_pager->rowsShown(m_jobs);
    exportButton()->setEnabled(!m_jobs.isEmpty());
    emit shownChanged();
}

WarrantyClaimsScreen::WarrantyClaimsScreen(shell::AppScope& scope, QWidget* parent)
    : JobPeriodPage(scope, QStringLiteral("Warranty Claim Report"), parent)
    , m_cards(jobCards(this))
{
    setExport(
        warrantyExportHeaders(), [this] { return warrantyExportRows(m_claims); },
        QStringLiteral("Warranty Claim Report"));
    m_cards->addCard(QStringLiteral("Total Claims Filed"), ui::Glyph::ReturnIn, ui::Theme::error);
    m_cards->addCard(QStringLiteral("Pending Claims"), ui::Glyph::Warning, kReportOrange);
    m_cards->addCard(QStringLiteral("Resolved Claims"), ui::Glyph::CheckCircle, ui::Theme::success);
    // No pager here: the table reads m_claims directly and lists every claim of the period.
    QTableView* table = reportTable<data::JobReportRow>(
        this, &WarrantyClaimsScreen::claimsChanged, [this]() -> const auto& { return m_claims; },
        jobColumns(QStringLiteral("dd MMM yyyy"),
                   {QStringLiteral("Claim Date"), QStringLiteral("Job ID"), QStringLiteral("Client Name"),
                    QStringLiteral("Device/Equipment"), QStringLiteral("Fault Reported")})
            << ui::RecordColumn<data::JobReportRow>{.title = QStringLiteral("Action Taken"),
                                                    .text =
                                                        [](const data::JobReportRow& job) { return claimAction(job); }}
            << statusChipColumn(QStringLiteral("Resolution Status")),
        {110, 100, 160, 180, 180, 200, 130}, 5, this, {6});
    // Action Taken occupies column 5 on this page, which puts the status chip at 6, one further
    // than on the analytics page.
    table->setItemDelegateForColumn(6, new ui::ChipDelegate(table));
    auto* split = new ReportSplitView({.figures = m_cards,
                                       .figuresTab = QStringLiteral("Summary"),
                                       .heading = QStringLiteral("Warranty Claim Log"),
                                       .table = reportTableCard({table}, this),
                                       .tableTab = QStringLiteral("Claim Log")},
                                      this);
    stackCardsInTab(split, m_cards);
    start(split, data::OperationsReportRepository::JobRead::ReturnCases,
          [this](QList<data::JobReportRow> jobs) { present(std::move(jobs)); });
}

// The cards need not add up to the total. With 3 pending, 1 in progress, 2 ready, 3 handed over
// and 1 cancelled they show 10, 4 and 3: ready and cancelled claims appear in the total alone.
void WarrantyClaimsScreen::present(QList<data::JobReportRow> jobs)
{
    m_claims = warrantyClaims(jobs);
    const JobFigures figures = jobFigures(m_claims);
    m_cards->setValue(0, QString::number(figures.total));
    m_cards->setValue(1, QString::number(figures.pending + figures.inProgress));
    // Uses `done` and not `completed`, which would also count repaired devices still waiting to be
    // picked up.
    m_cards->setValue(2, QString::number(figures.done));
    exportButton()->setEnabled(!m_claims.isEmpty());
    emit claimsChanged();
}

namespace {
// These constants exist for the side effect of their initialisers, which run during static
// initialisation and register the pages without a call from elsewhere.
const bool engineerPerformanceRegistered =
    registerReportPage(Report::EngineerPerformance, &shell::makeScreen<EngineerPerformanceScreen>);
const bool jobAnalyticsRegistered = registerReportPage(Report::JobAnalytics, &shell::makeScreen<JobAnalyticsScreen>);
const bool warrantyClaimsRegistered =
    registerReportPage(Report::WarrantyClaims, &shell::makeScreen<WarrantyClaimsScreen>);
} // namespace

} // namespace larkmend::reports
