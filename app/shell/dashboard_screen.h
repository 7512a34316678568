#pragma once

#include "data/dashboard_repository.h"
#include "shell/dashboard_chart.h"

#include <QCoroTask>
#include <QDate>
#include <QHash>
#include <QMap>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace larkmend::shell {

class AppScope;
class NavigationState;
class SessionState;

// The home page of the shell: the current company's counters, the income of a chosen period with its daily
// chart, and tiles that open other pages.
class DashboardScreen : public QWidget {
    Q_OBJECT
public:
    using Today = std::function<QDate()>;

    // `today` is the last day of the fixed periods and of the range picker.
    explicit DashboardScreen(AppScope& scope, Today today = &QDate::currentDate, QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    const data::DashboardCounters& counters() const { return m_counters; }
    DashboardPeriod period() const { return m_period; }
    const ChartRange& range() const { return m_range; }
    double periodRevenue() const { return m_periodRevenue; }
    const ChartSeries& series() const { return m_series; }
    // Rises by one each time the chart's figures arrive.
    int trendLoads() const { return m_trendLoads; }

    // The chips: a fixed period reloads the chart at once, "Custom" asks for a range first.
    void choosePeriod(DashboardPeriod period);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<void> loadDashboard();
    QCoro::Task<void> loadRevenueTrend();
    QCoro::Task<void> chooseCustomRange();
    void refresh();
    void placeColumns();

    QWidget* buildHeader();
    QWidget* buildOverviewCard();
    QWidget* buildIncomeCard();
    QWidget* buildTilesCard(const QString& title, const QList<std::pair<QString, QLatin1String>>& tiles, int columns);

    SessionState& m_session;
    NavigationState& m_navigation;
    Today m_today;
    data::DashboardRepository m_repository;

    data::DashboardCounters m_counters;
    DashboardPeriod m_period = DashboardPeriod::Week;
    std::optional<QDate> m_customStart;
    std::optional<QDate> m_customEnd;
    ChartRange m_range;
    double m_periodRevenue = 0.0;
    ChartSeries m_series;
    bool m_loading = true;
    std::optional<qint64> m_companyId;
    // A load started later supersedes one still running.
    int m_countersGeneration = 0;
    int m_trendGeneration = 0;
    int m_trendLoads = 0;

    QStackedWidget* m_pages;
    QBoxLayout* m_columns;
    QWidget* m_leftColumn;
    QWidget* m_rightColumn;
    QHash<QString, QLabel*> m_counterValues;
    QMap<DashboardPeriod, QPushButton*> m_chips;
    QLabel* m_periodRevenueLabel;
    RevenueChart* m_chart;
};

// The page of the key "dashboard", and of every key without a page of its own.
QWidget* makeDashboardScreen(AppScope& scope);

} // namespace larkmend::shell
