#pragma once

#include "shell/app_scope.h"

#include <QString>

#include <memory>

namespace larkmend::test {

// The password of the owners that addOwnedCompany stores, and its hash (made once per run: hashing is slow on
// purpose).
inline const QString kOwnerPassword = QStringLiteral("owner-pass");
const QString& ownerPasswordHash();

// Stores a company whose owner logs in as "owner" with the password of `passwordHash`; answers its id.
qint64 addOwnedCompany(const QString& name, const QString& passwordHash = ownerPasswordHash(),
                       const QString& country = QStringLiteral("India"));

// A started generation of the UI with the user logged in to the company (a DatabaseFixture must be open).
std::unique_ptr<shell::AppScope> loggedInScope(const QString& companyName,
                                               const QString& username = QStringLiteral("owner"),
                                               const QString& password = kOwnerPassword);

// A scope of state holders whose session is the owner of a company stored in the test's database, as the screens
// of a logged-in user see it.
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
    qint64 m_companyId = 0;
    std::unique_ptr<shell::AppScope> m_scope;
};

} // namespace larkmend::test
