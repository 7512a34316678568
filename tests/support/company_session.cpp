#include "company_session.h"

#include "await.h"

#include "data/company_repository.h"
#include "shell/app_state.h"
#include "shell/password_hash.h"

#include <QtTest>

namespace larkmend::test {

const QString& ownerPasswordHash()
{
    static const QString hash = await(shell::hashPassword(kOwnerPassword));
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
