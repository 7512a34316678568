#pragma once

#include <QCoroTask>
#include <QDate>
#include <QString>

#include <optional>

class QWidget;

namespace larkmend::reports {

// The days a report covers, from its start day to its end day, both whole. Only the days count: a record
// belongs when its moment lies after 23:59:59 of the day before the start (to the microsecond) and before
// 00:00:00 of the day after the end.
struct ReportPeriod {
    QDate start;
    QDate end;

    // The calendar month of `today`: its first day to its last.
    static ReportPeriod monthOf(QDate today);

    // Whether a stored date text (a bare day reads as that day's midnight) falls in the period; an unreadable
    // text falls in none.
    bool contains(const QString& dateText) const;

    // "Report Period: 01 Jan 2025 to 31 Jan 2025", the line under a report's title bar.
    QString line() const;

    bool operator==(const ReportPeriod&) const = default;
};

// The "Filter by Date Range" action: the date-range picker over the page, from 2000-01-01 to 2100-01-01, opening
// on the period. Resumes with the period picked, or none when the picker was closed without one.
QCoro::Task<std::optional<ReportPeriod>> pickReportPeriod(QWidget* page, ReportPeriod period);

} // namespace larkmend::reports
