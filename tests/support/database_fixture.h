#pragma once

#include "memory_secret_store.h"
#include "test_environment.h"

#include "platform/sqlite/database.h"

#include <QString>

namespace larkmend::test {

// A test's own application database: a fresh file of the current schema, opened through the application's
// database helper (so repositories that use the process's helper see it) and closed again at the end.
class DatabaseFixture {
public:
    DatabaseFixture();
    ~DatabaseFixture();

    sqlite::Database database();
    // Inserts a company with the given name and returns its id.
    qint64 addCompany(const QString& name);

    TestEnvironment& environment() { return m_env; }
    // The protected storage the fixture installed; a test that puts another in its place gives this one back.
    MemorySecretStore& secrets() { return m_secrets; }

private:
    TestEnvironment m_env;
    MemorySecretStore m_secrets;
};

} // namespace larkmend::test
