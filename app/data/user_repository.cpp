/*
 * Reads and writes user accounts, with each operation confined to one company. Reads build a
 * condition with bound values and hand it to the shared query helpers, which give back records.
 * Writes turn the record into a row and wrap the database task in an announcement naming the
 * table, the company and, for updates and deletions, the user.
 */
#include "data/user_repository.h"

#include "data/data_change.h"
#include "data/repository_queries.h"
#include "data/row_reader.h"

namespace larkmend::data {

namespace {

const QString kUsers = QStringLiteral("users");

} // namespace

UserRepository::UserRepository(AppDatabase& database)
    : m_database(database)
{
}

QCoro::Task<QList<User>> UserRepository::listCompanyUsers(CompanyId companyId) const
{
    return queryRecords<User>(
        m_database, kUsers,
        listOptions(QStringLiteral("company_id = ?"), {companyId.value()}, QStringLiteral("full_name ASC")));
}

QCoro::Task<std::optional<User>> UserRepository::findUserById(CompanyId companyId, Id<User> id) const
{
    // The values follow the placeholders by position, id first and company second. Swapping them
    // would still compile and look up the wrong row.
    sqlite::QueryOptions options = listOptions(kIdInCompany, {id.value(), companyId.value()});
    options.limit = 1;
    return queryFirstRecord<User>(m_database, kUsers, std::move(options));
}

QCoro::Task<std::optional<User>> UserRepository::findUserByUsername(CompanyId companyId, QString username) const
{
    sqlite::QueryOptions options =
        listOptions(QStringLiteral("company_id = ? AND username = ?"), {companyId.value(), username});
    // Usernames are unique within a company, so one row is all there can be.
    options.limit = 1;
    return queryFirstRecord<User>(m_database, kUsers, std::move(options));
}

QCoro::Task<qint64> UserRepository::insertUser(User user) const
{
    const qint64 companyId = user.companyId;
    return announceAdded(insertRow(m_database, kUsers, user.toRow()), ChangedTable::Users, companyId);
}

QCoro::Task<int> UserRepository::updateUserRecord(User user) const
{
    const qint64 companyId = user.companyId;
    // A user without an id is announced as -1, while the update itself receives the empty
    // optional.
    const qint64 userId = user.id.value_or(-1);
    return announceWritten(
        updateCompanyRow(m_database, kUsers, user.toRow(), user.companyId, user.id, QStringLiteral("User")),
        ChangedTable::Users, companyId, userId);
}

// Removes the row itself, unlike vendors, which are only flagged.
QCoro::Task<int> UserRepository::deleteUserRecord(CompanyId companyId, Id<User> id) const
{
    return announceWritten(deleteRows(m_database, kUsers, kIdInCompany, {id.value(), companyId.value()}),
                           ChangedTable::Users, companyId.value(), id.value());
}

} // namespace larkmend::data
