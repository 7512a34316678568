#include "database_fixture.h"

#include "await.h"

#include "data/app_database.h"

namespace larkmend::test {

DatabaseFixture::DatabaseFixture()
{
    data::AppDatabase::instance().resetShutdownForTests();
    m_env.makeDrives(1);
}

DatabaseFixture::~DatabaseFixture()
{
    // The last close of this test's run: it gives up the lock beside the database before the folder goes.
    await(data::AppDatabase::instance().closeForShutdown());
}

sqlite::Database DatabaseFixture::database()
{
    return await(data::AppDatabase::instance().getDatabase());
}

qint64 DatabaseFixture::addCompany(const QString& name)
{
    const sqlite::Row company{{"name", name},
                              {"username", name.toLower().remove(' ')},
                              {"password", QStringLiteral("not a real hash")},
                              {"created_at", QStringLiteral("2026-01-01T09:00:00.000")}};
    return await(database().insert(QStringLiteral("companies"), company));
}

} // namespace larkmend::test
