#include "data/activity_log_repository.h"

#include "data/date_time_text.h"
#include "data/repository_queries.h"

namespace larkmend::data {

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

} // namespace larkmend::data
