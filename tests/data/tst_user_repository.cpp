/*
 * Checks the user repository against a database with two companies: the order of the list, where a
 * username must be unique, and that an id reaches a row only together with its own company.
 * TwoCompanyTest supplies the ids m_company and m_other. The tests write users through the
 * repository and read them back as lists of usernames or by id; updates and deletes by id are
 * judged by the row count they return.
 */
#include "await.h"
#include "record_keys.h"
#include "test_registry.h"
#include "two_company_fixture.h"

#include "data/user_repository.h"
#include "platform/sqlite/database_error.h"

#include <QtTest>

using namespace larkmend;
using larkmend::test::await;

namespace {

data::User user(qint64 companyId, const QString& fullName, const QString& username)
{
    data::User user;
    user.companyId = companyId;
    user.fullName = fullName;
    user.username = username;
    user.password = QStringLiteral("salt$hash");
    user.permissions = {QStringLiteral("inwards")};
    user.createdAt = {QDateTime(QDate(2025, 3, 4), QTime(10, 0))};
    return user;
}

QStringList usernames(const QList<data::User>& users)
{
    return test::keysOf(users, &data::User::username);
}

} // namespace

class UserRepositoryTest : public test::TwoCompanyTest {
    Q_OBJECT

private slots:
    void companyUsersAreByFullName()
    {
        const data::UserRepository repository;
        await(repository.insertUser(user(m_company, "Vikram", "vik")));
        await(repository.insertUser(user(m_other, "Anil", "anil")));
        await(repository.insertUser(user(m_company, "Deepa", "deepa")));
        // Deepa comes before Vikram though she was inserted last, so the order is that of the full
        // name and not of the row id. Anil belongs to the other company and is left out.
        QCOMPARE(usernames(await(repository.listCompanyUsers(m_company))), (QStringList{"deepa", "vik"}));
    }

    void aUsernameIsUniqueWithinItsCompany()
    {
        const data::UserRepository repository;
        await(repository.insertUser(user(m_company, "Deepa", "deepa")));
        data::User vikram = user(m_company, "Vikram", "vik");
        vikram.id = await(repository.insertUser(vikram));
        // Another company may use the same username.
        await(repository.insertUser(user(m_other, "Deepa", "deepa")));

        QVERIFY_THROWS_EXCEPTION(sqlite::DatabaseError, await(repository.insertUser(user(m_company, "D", "deepa"))));
        vikram.username = QStringLiteral("deepa");
        // Changing a username must meet the same rule as inserting one; the list read afterwards
        // shows that the stored name is still vik.
        QVERIFY_THROWS_EXCEPTION(sqlite::DatabaseError, await(repository.updateUserRecord(vikram)));
        QCOMPARE(usernames(await(repository.listCompanyUsers(m_company))), (QStringList{"deepa", "vik"}));
    }

    void usersAreReachedByIdOnlyWithinTheirCompany()
    {
        const data::UserRepository repository;
        const qint64 theirs = await(repository.insertUser(user(m_other, "Anil", "anil")));

        QVERIFY(!await(repository.findUserById(m_company, data::Id<data::User>(theirs))));
        // The record names m_company but carries the id of the other company's user, so the update
        // matches no row and returns 0 instead of throwing.
        data::User renamed = user(m_company, "Renamed", "renamed");
        renamed.id = theirs;
        QCOMPARE(await(repository.updateUserRecord(renamed)), 0);
        QCOMPARE(await(repository.deleteUserRecord(m_company, data::Id<data::User>(theirs))), 0);
        const auto kept = await(repository.findUserById(m_other, data::Id<data::User>(theirs)));
        QVERIFY(kept);
        QCOMPARE(kept->username, QStringLiteral("anil"));

        QCOMPARE(await(repository.deleteUserRecord(m_other, data::Id<data::User>(theirs))), 1);
        // Deleting an id that is already gone is no error: the count is 0 where the first call
        // gave 1.
        QCOMPARE(await(repository.deleteUserRecord(m_other, data::Id<data::User>(theirs))), 0);
    }
};

LARKMEND_TEST_GUILESS_MAIN(UserRepositoryTest)
#include "tst_user_repository.moc"
