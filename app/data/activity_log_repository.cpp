/*
 * Builds and runs the SQL on the activity_logs table: one insert, and three reads that each stay
 * within one company. The count and the page take their condition from the same helper, so for the
 * same search a total and its pages follow one rule for which rows match.
 */
#include "data/activity_log_repository.h"

#include "data/date_time_text.h"
#include "data/repository_queries.h"

#include <algorithm>

namespace larkmend::data {

namespace {

// A WHERE condition with the values for its question marks. Binding goes by position, so text and
// values must grow together and in the same order.
struct LogFilter {
    QString where;
    QVariantList args;
};

// The search is bound as arguments, never written into the statement.
LogFilter logFilter(CompanyId companyId, const QString& search)
{
    LogFilter filter{QStringLiteral("company_id = ?"), {companyId.value()}};
    if (!search.isEmpty()) {
        // The parentheses matter: AND binds tighter than OR, so without them a match on
        // action_type would bring in other companies' rows.
        filter.where += QStringLiteral(" AND (username LIKE ? ESCAPE '\\' OR action_type LIKE ? ESCAPE '\\' OR details "
                                       "LIKE ? ESCAPE '\\' OR timestamp LIKE ? ESCAPE '\\')");
        const QString pattern = searchPattern(search);
        filter.args << pattern << pattern << pattern << pattern;
    }
    return filter;
}

} // namespace

ActivityLogRepository::ActivityLogRepository(AppDatabase& database)
    : m_database(database)
{
}

QCoro::Task<qint64> ActivityLogRepository::insertActivityLog(ActivityLogEntry entry) const
{
    sqlite::Row row{{QStringLiteral("company_id"), entry.companyId},
                    {QStringLiteral("username"), entry.username},
                    {QStringLiteral("action_type"), entry.actionType},
                    {QStringLiteral("details"), entry.details},
                    {QStringLiteral("timestamp"), dateTimeText({entry.timestamp})}};
    return insertRow(m_database, QStringLiteral("activity_logs"), std::move(row));
}

QCoro::Task<qint64> ActivityLogRepository::countActivityLogs(CompanyId companyId, QString search) const
{
    LogFilter filter = logFilter(companyId, search);
    return queryCount(m_database, QStringLiteral("SELECT COUNT(*) FROM activity_logs WHERE ") + filter.where,
                      std::move(filter.args));
}

QCoro::Task<sqlite::Rows> ActivityLogRepository::activityLogPage(CompanyId companyId, QString search, int page,
                                                                 int pageSize) const
{
    LogFilter filter = logFilter(companyId, search);
    // Appended last because LIMIT and OFFSET follow the condition. Page 3 of 50 rows binds 50 and
    // 100; page 0 or below reads as page 1.
    filter.args << pageSize << (std::max(page, 1) - 1) * pageSize;
    return rawQueryRows(m_database,
                        QStringLiteral("SELECT * FROM activity_logs WHERE ") + filter.where +
                            QStringLiteral(" ORDER BY timestamp DESC LIMIT ? OFFSET ?"),
                        std::move(filter.args));
}

// Has no search and no limit, so the result grows with the company's log.
QCoro::Task<sqlite::Rows> ActivityLogRepository::allActivityLogs(CompanyId companyId) const
{
    return rawQueryRows(m_database,
                        QStringLiteral("SELECT * FROM activity_logs WHERE company_id = ? ORDER BY timestamp DESC"),
                        {companyId.value()});
}

} // namespace larkmend::data
