/*
 * Computes the dashboard's figures in SQL on each call and keeps no result. Both methods put their
 * related queries into a single run on the database's executor, so one trip yields the whole set
 * of figures, and each query is limited to one company.
 */
#include "data/dashboard_repository.h"

#include "data/repository_queries.h"

namespace larkmend::data {

DashboardRepository::DashboardRepository(AppDatabase& database)
    : m_database(database)
{
}

QCoro::Task<DashboardCounters> DashboardRepository::dashboardCounters(CompanyId companyId) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    // The company id is captured by value, as the work runs later on the executor.
    auto counting = db.run([company = companyId.value()](sqlite::Executor& e) {
        const QVariantList args{company};
        DashboardCounters counters;
        counters.totalClients = firstInteger(
            e.rawQuery(QStringLiteral("SELECT count(*) as count FROM clients WHERE company_id = ?"), args));
        counters.totalJobs = firstInteger(
            e.rawQuery(QStringLiteral("SELECT count(*) as count FROM inward_entries WHERE company_id = ?"), args));
        // Counts a subset of totalJobs. A NULL flag would not equal 0 and so would not count as
        // pending.
        counters.pendingJobs = firstInteger(e.rawQuery(
            QStringLiteral("SELECT count(*) as count FROM inward_entries WHERE company_id = ? AND is_outwarded = 0"),
            args));
        // SUM over no payments gives one row holding NULL rather than 0, and firstReal receives
        // that row.
        counters.totalRevenue = firstReal(
            e.rawQuery(QStringLiteral("SELECT SUM(amount) as total FROM payments WHERE company_id = ?"), args));
        return counters;
    });
    co_return co_await counting;
}

QCoro::Task<RevenueSeries> DashboardRepository::revenueSeries(CompanyId companyId, QDate start, QDate end) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    const QString format = QStringLiteral("yyyy-MM-dd");
    // An invalid QDate formats to an empty text, which sorts before every date: as the start it
    // sets no lower bound, as the end it lets no dated payment in.
    const QVariantList args{companyId.value(), start.toString(format), end.toString(format)};
    auto reading = db.run([args](sqlite::Executor& e) {
        RevenueSeries series;
        // Uses the same bounds as the daily query, so total and days agree: payments of 100 and 50
        // on one day and 30 on the next give 180 here and the entries 150 and 30.
        series.totalRevenue = firstReal(e.rawQuery(
            QStringLiteral(
                "SELECT SUM(amount) as total FROM payments WHERE company_id = ? AND date >= ? AND date <= ?"),
            args));
        const sqlite::Rows days = e.rawQuery(QStringLiteral("SELECT date, SUM(amount) as daily_total\n"
                                                            "FROM payments\n"
                                                            "WHERE company_id = ? AND date >= ? AND date <= ?\n"
                                                            "GROUP BY date\n"
                                                            "ORDER BY date ASC"),
                                             args);
        // Grouping yields one row per date, so no insert overwrites an earlier day.
        for (const sqlite::Row& day : days)
            series.dailyRevenue.insert(day.value(QStringLiteral("date")).toString(),
                                       day.value(QStringLiteral("daily_total")).toDouble());
        return series;
    });
    co_return co_await reading;
}

} // namespace larkmend::data
