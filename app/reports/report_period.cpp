/*
 * Tests stored date texts against a span of whole days whose bounds are built in local time, words
 * the span for display, and lets the user pick another span through an awaited dialog.
 */
#include "reports/report_period.h"

#include "data/date_time_text.h"
#include "ui/date_range_dialog.h"
#include "ui/list_page.h"
#include "ui/show_dialog.h"

#include <QPointer>

namespace larkmend::reports {

namespace {

// Microseconds since the epoch: the bounds are exact to the microsecond that a stored text can carry.
qint64 microseconds(const QDateTime& moment, int microsecond = 0)
{
    return moment.toMSecsSinceEpoch() * 1000 + microsecond;
}

} // namespace

ReportPeriod ReportPeriod::monthOf(QDate today)
{
    const QDate first(today.year(), today.month(), 1);
    // Stepping back from the first of the next month copes with every month length: for 10 Feb
    // 2024 it is 1 Mar less a day, so 29 Feb.
    return {first, first.addMonths(1).addDays(-1)};
}

bool ReportPeriod::contains(const QString& dateText) const
{
    const std::optional<data::DateTime> read = data::parseDateTimeText(dateText);
    if (!read)
        return false;
    const qint64 at = microseconds(read->moment, read->microsecond);
    // Start bound less a second, end bound plus a second, both excluded.
    const qint64 after = microseconds(QDateTime(start, QTime(0, 0), Qt::LocalTime).addSecs(-1));
    // For an end of 31 Jan 2025 this is 1 Feb 00:00:00, so 31 Jan 23:59:59.999999 still counts and
    // midnight does not.
    const qint64 before = microseconds(QDateTime(end, QTime(23, 59, 59), Qt::LocalTime).addSecs(1));
    return at > after && at < before;
}

QString ReportPeriod::line() const
{
    return QStringLiteral("Report Period: ") + ui::shownDay(start.startOfDay()) + QStringLiteral(" to ") +
           ui::shownDay(end.startOfDay());
}

QCoro::Task<std::optional<ReportPeriod>> pickReportPeriod(QWidget* page, ReportPeriod period)
{
    auto* dialog = new ui::DateRangeDialog(QDate(2000, 1, 1), QDate(2100, 1, 1), period.start, period.end, page);
    // The dialog can be destroyed while the coroutine is suspended; the guarded pointer then reads
    // null, which is answered like a cancelled pick.
    const QPointer<ui::DateRangeDialog> picker(dialog);
    auto picking = ui::showDialog(dialog);
    const int answer = co_await picking;
    if (!picker || answer != QDialog::Accepted)
        co_return std::nullopt;
    co_return ReportPeriod{picker->start(), picker->end()};
}

} // namespace larkmend::reports
