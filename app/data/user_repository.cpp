#include "data/user_repository.h"

#include "data/app_database.h"
#include "data/query_parts.h"
#include "data/record_list.h"
#include "data/row_reader.h"

namespace larkmend::data {

namespace {

const QString kUsers = QStringLiteral("users");

} // namespace

QCoro::Task<QList<User>> UserRepository::listCompanyUsers(qint64 companyId) const
{
    const sqlite::Database db = co_await AppDatabase::instance().getDatabase();
    sqlite::QueryOptions options;
    options.where = QStringLiteral("company_id = ?");
    options.whereArgs = {companyId};
    options.orderBy = QStringLiteral("full_name ASC");
    auto reading = queryRecordList<User>(db, kUsers, std::move(options));
    co_return co_await reading;
}

QCoro::Task<std::optional<User>> UserRepository::findUserById(qint64 companyId, qint64 id) const
{
    const sqlite::Database db = co_await AppDatabase::instance().getDatabase();
    sqlite::QueryOptions options;
    options.where = kIdInCompany;
    options.whereArgs = {id, companyId};
    options.limit = 1;
    auto querying = db.query(kUsers, std::move(options));
    const sqlite::Rows rows = co_await querying;
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return User::fromRow(rows.first());
}

QCoro::Task<std::optional<User>> UserRepository::findUserByUsername(qint64 companyId, QString username) const
{
    const sqlite::Database db = co_await AppDatabase::instance().getDatabase();
    sqlite::QueryOptions options;
    options.where = QStringLiteral("company_id = ? AND username = ?");
    options.whereArgs = {companyId, username};
    options.limit = 1;
    auto querying = db.query(kUsers, std::move(options));
    const sqlite::Rows rows = co_await querying;
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return User::fromRow(rows.first());
}

QCoro::Task<qint64> UserRepository::insertUser(User user) const
{
    const sqlite::Database db = co_await AppDatabase::instance().getDatabase();
    auto inserting = db.insert(kUsers, user.toRow());
    co_return co_await inserting;
}

QCoro::Task<int> UserRepository::updateUserRecord(User user) const
{
    const sqlite::Database db = co_await AppDatabase::instance().getDatabase();
    auto updating = db.update(kUsers, user.toRow(), kIdInCompany, {nullable(user.id), user.companyId});
    co_return co_await updating;
}

QCoro::Task<int> UserRepository::deleteUserRecord(qint64 companyId, qint64 id) const
{
    const sqlite::Database db = co_await AppDatabase::instance().getDatabase();
    auto deleting = db.remove(kUsers, kIdInCompany, {id, companyId});
    co_return co_await deleting;
}

} // namespace larkmend::data
