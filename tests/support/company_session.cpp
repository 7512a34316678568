#include "company_session.h"

#include "await.h"

#include "data/company_repository.h"
#include "shell/app_state.h"

#include <QtTest>

namespace larkmend::test {

// kOwnerPassword stored as the program stores a password, with 1,000 rounds instead of the program's own count:
// a login checks it the same way (the stored value says its rounds), at a small part of the cost, which under
// AddressSanitizer is seconds per login. The program's own count is tested with the hash itself.
const QString& ownerPasswordHash()
{
    static const QString hash =
        QStringLiteral("pbkdf2-sha256$1000$AQIDBAUGBwgJCgsMDQ4PEA==$KkyQtWkBA3st8c4zJ1eKcqS3i3qXZ4ISqmY2IYWcLi4=");
    return hash;
}

qint64 addOwnedCompany(const QString& name, const QString& passwordHash, const QString& country)
{
    data::Company company;
    company.name = name;
    company.username = QStringLiteral("owner");
    company.password = passwordHash;
    company.country = country;
    company.createdAt = {QDateTime::currentDateTime()};
    return await(data::CompanyRepository().insertCompany(company));
}

std::unique_ptr<shell::AppScope> loggedInScope(const QString& companyName, const QString& username,
                                               const QString& password)
{
    auto scope = std::make_unique<shell::AppScope>();
    if (!QTest::qWaitFor([&scope] { return !scope->appState().isLoading(); }, 10000))
        qFatal("AppState did not finish starting");
    if (!await(scope->session().login(companyName, username, password)))
        qFatal("login failed");
    return scope;
}

CompanySession::CompanySession(const QString& companyName, const QString& country)
    : m_companyId(addOwnedCompany(companyName, ownerPasswordHash(), country))
    , m_scope(loggedInScope(companyName))
{
}

CompanySession::~CompanySession() = default;

} // namespace larkmend::test
