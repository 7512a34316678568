#pragma once

#include "data/operations_report_repository.h"
#include "reports/job_figures.h"
#include "reports/report_page.h"

#include <QList>

class QGridLayout;
class QLabel;
class QTableView;

namespace larkmend::shell {
class AppScope;
}

namespace larkmend::ui {
class SummaryCards;
}

namespace larkmend::reports {

class ReportPager;
class ReportSplitView;

// The technicians and admins ranked by the repair jobs of the period assigned to them. The page loads when it
// opens and for each period picked; the rows then stay as loaded.
class EngineerPerformanceScreen : public ReportPage {
    Q_OBJECT
public:
    explicit EngineerPerformanceScreen(shell::AppScope& scope, QWidget* parent = nullptr);

    const QList<EngineerRow>& rows() const { return m_rows; }
    ui::SummaryCards* cards() const { return m_cards; }
    ReportSplitView* splitView() const { return m_split; }

signals:
    void rowsChanged();

private:
    void present(QList<EngineerRow> rows);

    QList<EngineerRow> m_rows;
    ui::SummaryCards* m_cards;
    ReportSplitView* m_split;
};

// A page over the repair jobs created in its period, which it reads when it opens, for each period picked and
// again after a job or a client of the company is written while it is open.
class JobPeriodPage : public ReportPage {
    Q_OBJECT
public:
    ReportSplitView* splitView() const { return m_split; }

protected:
    JobPeriodPage(shell::AppScope& scope, const QString& title, QWidget* parent);

    // Sets the figures and the table, then loads the jobs `read` takes; `present` takes each load's jobs.
    void start(ReportSplitView* split, data::OperationsReportRepository::JobRead read,
               std::function<void(QList<data::JobReportRow>)> present);

private:
    ReportSplitView* m_split = nullptr;
};

// The period's repair jobs: how many, the completion rate, the billed amounts, the breakdown by status and the
// jobs, 20 a page.
class JobAnalyticsScreen : public JobPeriodPage {
    Q_OBJECT
public:
    explicit JobAnalyticsScreen(shell::AppScope& scope, QWidget* parent = nullptr);

    const QList<data::JobReportRow>& jobs() const { return m_jobs; }
    const JobFigures& figures() const { return m_figures; }
    ui::SummaryCards* cards() const { return m_cards; }
    ReportPager* pager() const { return m_pager; }
    // The breakdown's counts: pending, in progress, completed, cancelled.
    QList<QLabel*> breakdownBadges() const { return m_badges; }
    QTableView* table() const { return m_table; }

signals:
    void shownChanged();

private:
    void present(QList<data::JobReportRow> jobs);
    void placeBreakdown(bool tabbed);

    QList<data::JobReportRow> m_jobs;
    QList<data::JobReportRow> m_shown;
    JobFigures m_figures;
    ui::SummaryCards* m_cards;
    QGridLayout* m_breakdown;
    QList<QWidget*> m_breakdownEntries;
    QList<QLabel*> m_badges;
    QTableView* m_table;
    ReportPager* m_pager;
    std::optional<ReportPeriod> m_shownPeriod;
};

// The period's warranty claims (jobs marked as a return case): how many were filed, are pending and were
// resolved, and their log.
class WarrantyClaimsScreen : public JobPeriodPage {
    Q_OBJECT
public:
    explicit WarrantyClaimsScreen(shell::AppScope& scope, QWidget* parent = nullptr);

    const QList<data::JobReportRow>& claims() const { return m_claims; }
    ui::SummaryCards* cards() const { return m_cards; }

signals:
    void claimsChanged();

private:
    void present(QList<data::JobReportRow> jobs);

    QList<data::JobReportRow> m_claims;
    ui::SummaryCards* m_cards;
};

} // namespace larkmend::reports
