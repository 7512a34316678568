/*
 * Turns a period and a map of daily amounts into the line chart of the dashboard. The free
 * functions hold no state and run in order: `chartRange` gives the days, `chartSeries` one point
 * per day, `axisLabels` the texts below, and both results go together to
 * `RevenueChart::setSeries`. The widget keeps the old and the new series with a progress from 0 to
 * 1; a short animation moves the progress, and each paint draws the blend of the two at that
 * moment.
 */
#include "shell/dashboard_chart.h"

#include "ui/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <chrono>

namespace larkmend::shell {

namespace {

constexpr double kEmptyTop = 1000.0;
constexpr int kAxisLabelHeight = 22;
constexpr int kGridLines = 5;

} // namespace

QString periodLabel(DashboardPeriod period)
{
    switch (period) {
    case DashboardPeriod::Week:
        return QStringLiteral("7D");
    case DashboardPeriod::Month:
        return QStringLiteral("1M");
    case DashboardPeriod::Year:
        return QStringLiteral("1Y");
    case DashboardPeriod::Custom:
        break;
    }
    return QStringLiteral("Custom");
}

ChartRange chartRange(DashboardPeriod period, QDate today, std::optional<QDate> customStart,
                      std::optional<QDate> customEnd)
{
    ChartRange range{.start = today, .end = today};
    switch (period) {
    case DashboardPeriod::Week:
        range.start = today.addDays(-6);
        break;
    case DashboardPeriod::Month:
        range.start = today.addDays(-29);
        break;
    case DashboardPeriod::Year:
        range.start = today.addDays(-364);
        break;
    case DashboardPeriod::Custom:
        range.start = customStart.value_or(today.addDays(-6));
        range.end = customEnd.value_or(today);
        break;
    }
    // Both ends count: the 4th to the 10th is 6 days apart and gives 7. The lower limit of 1 holds
    // even if the end precedes the start.
    range.days = std::max<qint64>(1, range.start.daysTo(range.end) + 1);
    return range;
}

ChartSeries chartSeries(const ChartRange& range, const QMap<QString, double>& dailyRevenue)
{
    ChartSeries series;
    double largest = 0.0;
    for (int day = 0; day < range.days; ++day) {
        // The map has to be keyed by ISO date text such as 2024-03-09; a day without an entry
        // reads as 0.
        const double amount = dailyRevenue.value(range.start.addDays(day).toString(QStringLiteral("yyyy-MM-dd")));
        series.points.append(QPointF(day, amount));
        largest = std::max(largest, amount);
    }
    if (series.points.isEmpty())
        series.points.append(QPointF(0, 0));
    // The headroom keeps the highest point off the upper edge: a largest day of 500 gives a top of
    // 600. With no income a fixed top avoids an axis of height zero.
    series.topValue = largest > 0 ? largest * 1.2 : kEmptyTop;
    return series;
}

QList<AxisLabel> axisLabels(QDate start, int days)
{
    QList<AxisLabel> labels;
    if (!start.isValid())
        return labels;
    // For 30 days the step is 5, which labels days 0, 5, 10, 15, 20, 25 and, as the last day, 29.
    const int step = days <= 7 ? 1 : days <= 30 ? 5 : 30;
    const QString format = days <= 30 ? QStringLiteral("d/M") : QStringLiteral("M/yy");
    const int last = std::max(0, days - 1);
    // One pass over the days adds a day once at most, even when the last day also falls on a step.
    for (int x = 0; x <= last; ++x)
        if (x == 0 || x % step == 0 || x == last)
            labels.append({.x = x, .text = start.addDays(x).toString(format)});
    return labels;
}

RevenueChart::RevenueChart(QWidget* parent)
    : QWidget(parent)
    , m_glide(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("revenueChart"));
    setFixedHeight(200);
    m_glide->setDuration(std::chrono::milliseconds(150).count());
    m_glide->setStartValue(0.0);
    m_glide->setEndValue(1.0);
    m_glide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_glide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        update();
    });
}

void RevenueChart::setSeries(const ChartSeries& series, const QList<AxisLabel>& labels)
{
    // The glide starts from what is drawn now; a series of another length rises from the axis.
    ChartSeries from{.points = shownPoints(), .topValue = shownTop()};
    if (from.points.size() != series.points.size()) {
        from.points = series.points;
        for (QPointF& point : from.points)
            point.setY(0);
    }
    // Stored only after shownPoints() and shownTop() have read the old pair, so a series that
    // arrives in mid-glide continues from the line on screen. From here on both series have the
    // same number of points, which the blend by index relies on.
    m_from = from;
    m_target = series;
    m_labels = labels;
    m_glide->stop();
    m_progress = 0.0;
    m_glide->start();
    update();
}

QList<QPointF> RevenueChart::shownPoints() const
{
    // The size check guards the indexing below, where one index reads both lists.
    if (m_progress >= 1.0 || m_from.points.size() != m_target.points.size())
        return m_target.points;
    QList<QPointF> points = m_target.points;
    for (qsizetype i = 0; i < points.size(); ++i)
        points[i].setY(m_from.points[i].y() + (m_target.points[i].y() - m_from.points[i].y()) * m_progress);
    return points;
}

double RevenueChart::shownTop() const
{
    // The top glides along with the points, so the scale does not jump when the new series has
    // another maximum.
    if (m_progress >= 1.0 || m_from.points.isEmpty())
        return m_target.topValue;
    return m_from.topValue + (m_target.topValue - m_from.topValue) * m_progress;
}

void RevenueChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF plot = QRectF(rect()).adjusted(8, 8, -8, -kAxisLabelHeight);
    // Kept at 1 or more, since toPixel divides by it.
    const double top = std::max(shownTop(), 1.0);
    const QList<QPointF> points = shownPoints();
    // The index of the last day, which lands on the right edge. It is at least 1, so a single
    // point does not divide by zero.
    const int lastX = std::max(1, static_cast<int>(points.size()) - 1);

    const auto toPixel = [&](QPointF point) {
        // Pixel y grows downwards, so amounts are subtracted from the bottom. The clamp keeps the
        // line inside the plot, and an amount below zero lies on the axis.
        return QPointF(plot.left() + plot.width() * point.x() / lastX,
                       plot.bottom() - plot.height() * std::clamp(point.y() / top, 0.0, 1.0));
    };

    QPen grid(ui::Theme::border, 1, Qt::DashLine);
    painter.setPen(grid);
    // Both ends are included, so five steps draw six lines, the axis and the top among them.
    for (int line = 0; line <= kGridLines; ++line) {
        const double y = plot.bottom() - plot.height() * line / kGridLines;
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }

    if (!points.isEmpty()) {
        QPainterPath line;
        line.moveTo(toPixel(points.first()));
        for (qsizetype i = 1; i < points.size(); ++i)
            line.lineTo(toPixel(points[i]));
        // A single day has no second point to join, so its value is drawn as a level line across
        // the plot.
        if (points.size() == 1)
            line.lineTo(QPointF(plot.right(), toPixel(points.first()).y()));

        QPainterPath area = line;
        // Closes the shape from where the line ended, which for a single day is the right edge and
        // not the point itself.
        area.lineTo(QPointF(area.currentPosition().x(), plot.bottom()));
        area.lineTo(QPointF(plot.left(), plot.bottom()));
        area.closeSubpath();
        QLinearGradient tint(plot.topLeft(), plot.bottomLeft());
        QColor strong = ui::Theme::primary;
        strong.setAlpha(70);
        QColor faint = ui::Theme::primary;
        faint.setAlpha(8);
        tint.setColorAt(0, strong);
        tint.setColorAt(1, faint);
        painter.fillPath(area, tint);

        painter.setPen(QPen(ui::Theme::primary, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(line);
    }

    painter.setPen(ui::Theme::mutedText);
    const QFontMetricsF metrics(font());
    for (const AxisLabel& label : m_labels) {
        const double x = plot.left() + plot.width() * label.x / lastX;
        const double width = metrics.horizontalAdvance(label.text);
        // Labels are centred on their day but kept inside the widget: at a width of 400, a label
        // 30 wide on the last day at x 392 would start at 377 and is moved to 370. A label wider
        // than the widget starts at 0, which also keeps the upper limit from falling below the
        // lower one.
        const double left = std::clamp(x - width / 2, 0.0, width > this->width() ? 0.0 : this->width() - width);
        painter.drawText(QPointF(left, height() - 6), label.text);
    }
}

} // namespace larkmend::shell
