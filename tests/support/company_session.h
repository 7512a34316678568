#pragma once

#include "shell/app_scope.h"

#include <QString>

#include <memory>

namespace larkmend::test {

// A scope of state holders whose session is the owner of a company stored in the test's database (a
// DatabaseFixture must be open), as the screens of a logged-in user see it.
class CompanySession {
public:
    explicit CompanySession(const QString& companyName = QStringLiteral("Sharma Repairs"),
                            const QString& country = QStringLiteral("India"));
    ~CompanySession();
    CompanySession(const CompanySession&) = delete;
    CompanySession& operator=(const CompanySession&) = delete;

    shell::AppScope& scope() { return *m_scope; }
    qint64 companyId() const { return m_companyId; }

private:
    std::unique_ptr<shell::AppScope> m_scope;
    qint64 m_companyId = 0;
};

} // namespace larkmend::test
