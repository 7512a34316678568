#pragma once

#include "database_fixture.h"

#include "shell/app_scope.h"

#include <QString>

#include <memory>

namespace larkmend::test {

// A test's database with a company whose owner is logged in, in a fresh scope of state holders, as the pages
// find it when the shell shows them.
class SessionFixture {
public:
    // The company, in the country given (its GSTIN rule and states follow it).
    explicit SessionFixture(const QString& country = QStringLiteral("India"));
    ~SessionFixture();

    shell::AppScope& scope() { return *m_scope; }
    qint64 companyId() const { return m_companyId; }
    // Another company of the same database, whose rows no page of the logged-in company may touch.
    qint64 otherCompanyId() const { return m_otherCompanyId; }
    DatabaseFixture& database() { return m_database; }

private:
    DatabaseFixture m_database;
    std::unique_ptr<shell::AppScope> m_scope;
    qint64 m_companyId = 0;
    qint64 m_otherCompanyId = 0;
};

} // namespace larkmend::test
