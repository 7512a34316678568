#pragma once

#include "data/app_database.h"
#include "data/company_records.h"
#include "data/record_id.h"

#include <QCoroTask>
#include <QList>

#include <optional>

namespace larkmend::data {

// All SQL on the `users` table. A user is reached by its id only within its own
// company, so one company never reads or changes another's accounts. Every operation lets the database's
// failure through to its caller.
class UserRepository {
public:
    explicit UserRepository(AppDatabase& database = AppDatabase::instance());

    QCoro::Task<QList<User>> listCompanyUsers(CompanyId companyId) const;
    QCoro::Task<std::optional<User>> findUserById(CompanyId companyId, Id<User> id) const;
    // The company's user who logs in with this username; usernames compare exactly, letter case included.
    QCoro::Task<std::optional<User>> findUserByUsername(CompanyId companyId, QString username) const;
    // A second user of one company with the same username fails on the table's unique constraint.
    QCoro::Task<qint64> insertUser(User user) const;
    // Writes the row of the user's id within the user's company; returns the rows changed.
    QCoro::Task<int> updateUserRecord(User user) const;
    QCoro::Task<int> deleteUserRecord(CompanyId companyId, Id<User> id) const;

private:
    AppDatabase& m_database;
};

} // namespace larkmend::data
