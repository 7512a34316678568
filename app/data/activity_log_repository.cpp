#include "data/activity_log_repository.h"

#include "data/date_time_text.h"

namespace larkmend::data {

ActivityLogRepository::ActivityLogRepository(AppDatabase& database)
    : m_database(database)
{
}

QCoro::Task<qint64> ActivityLogRepository::insertActivityLog(ActivityLogEntry entry) const
{
    const sqlite::Database db = co_await m_database.getDatabase();
    sqlite::Row row{{QStringLiteral("company_id"), entry.companyId},
                    {QStringLiteral("username"), entry.username},
                    {QStringLiteral("action_type"), entry.actionType},
                    {QStringLiteral("details"), entry.details},
                    {QStringLiteral("timestamp"), dateTimeText({entry.timestamp})}};
    auto inserting = db.insert(QStringLiteral("activity_logs"), std::move(row));
    co_return co_await inserting;
}

} // namespace larkmend::data
