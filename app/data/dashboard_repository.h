#pragma once

#include "data/app_database.h"
#include "data/record_id.h"

#include <QCoroTask>
#include <QDate>
#include <QMap>
#include <QString>

namespace larkmend::data {

// The dashboard's four counters of one company.
struct DashboardCounters {
    qint64 totalClients = 0; // every client, deleted ones included
    qint64 totalJobs = 0;
    qint64 pendingJobs = 0;    // jobs not yet outwarded
    double totalRevenue = 0.0; // all payments received, rupees
};

// Payments received over a range of days.
struct RevenueSeries {
    double totalRevenue = 0.0;
    QMap<QString, double> dailyRevenue; // "yyyy-MM-dd" -> rupees received that day; days without payments absent
};

// Read-only figures of the dashboard. Payment dates are "yyyy-MM-dd" texts, so comparing and grouping the texts
// works on whole days.
class DashboardRepository {
public:
    explicit DashboardRepository(AppDatabase& database = AppDatabase::instance());

    QCoro::Task<DashboardCounters> dashboardCounters(CompanyId companyId) const;
    // From the first to the last day, both included.
    QCoro::Task<RevenueSeries> revenueSeries(CompanyId companyId, QDate start, QDate end) const;

private:
    AppDatabase& m_database;
};

} // namespace larkmend::data
