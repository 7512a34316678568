#pragma once

#include "data/app_database.h"
#include "data/record_id.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

namespace larkmend::data {

// One row of the activity log: who did what in which company, and when.
struct ActivityLogEntry {
    qint64 companyId = 0;
    QString username;
    QString actionType;
    QString details;
    QDateTime timestamp;
};

// All SQL on the `activity_logs` table. Every operation lets the database's failure through to its caller.
class ActivityLogRepository {
public:
    explicit ActivityLogRepository(AppDatabase& database = AppDatabase::instance());

    // Returns the new row's id; the timestamp is stored as local time without a zone offset.
    QCoro::Task<qint64> insertActivityLog(ActivityLogEntry entry) const;

    // The company's rows whose username, action type, details or timestamp contain the search text (any letter
    // case; "%" and "_" match themselves); every row for an empty search.
    QCoro::Task<qint64> countActivityLogs(CompanyId companyId, QString search) const;
    // One page of those rows, newest first, as stored (column maps); pages count from 1.
    QCoro::Task<sqlite::Rows> activityLogPage(CompanyId companyId, QString search, int page, int pageSize) const;
    // Every row of the company, newest first.
    QCoro::Task<sqlite::Rows> allActivityLogs(CompanyId companyId) const;

private:
    AppDatabase& m_database;
};

} // namespace larkmend::data
