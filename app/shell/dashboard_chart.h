#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace larkmend::shell {

// The chips of the income card: the last 7, 30 or 365 days up to today, or a range the user picked.
enum class DashboardPeriod { Week, Month, Year, Custom };

QString periodLabel(DashboardPeriod period);

// The days a chart covers, first and last included.
struct ChartRange {
    QDate start;
    QDate end;
    int days = 1;
};

// The range of a period ending today. A custom period without its days of its own falls back to the last seven
// days up to today.
ChartRange chartRange(DashboardPeriod period, QDate today, std::optional<QDate> customStart = std::nullopt,
                      std::optional<QDate> customEnd = std::nullopt);

// One point per day of the range (x = day index from 0, y = rupees received that day; 0 for a day without
// payments) and the upper end of the y axis: the largest day plus a fifth, or 1000 when nothing came in.
struct ChartSeries {
    QList<QPointF> points;
    double topValue = 1000.0;
};
ChartSeries chartSeries(const ChartRange& range, const QMap<QString, double>& dailyRevenue);

// The labels under the x axis: at day 0, at every day divisible by the step (1 up to a week, 5 up to a month,
// 30 beyond) and at the last day; day/month up to a month, month/year beyond.
struct AxisLabel {
    int x = 0;
    QString text;
};
QList<AxisLabel> axisLabels(QDate start, int days);

// The income line of the dashboard: the points joined by one line over a tinted area, dashed grid lines at
// every fifth of the top value and the day labels below. A new series glides in from the old one.
class RevenueChart : public QWidget {
    Q_OBJECT
public:
    explicit RevenueChart(QWidget* parent = nullptr);

    void setSeries(const ChartSeries& series, const QList<AxisLabel>& labels);
    const ChartSeries& series() const { return m_target; }
    const QList<AxisLabel>& labels() const { return m_labels; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The series as drawn at this moment of the glide.
    QList<QPointF> shownPoints() const;
    double shownTop() const;

    ChartSeries m_from;
    ChartSeries m_target;
    QList<AxisLabel> m_labels;
    QVariantAnimation* m_glide;
    double m_progress = 1.0;
};

} // namespace larkmend::shell
