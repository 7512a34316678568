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
    await(data::AppDatabase::instance().closeAndEncryptDatabase());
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
