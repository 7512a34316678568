#include "company_session.h"

#include "await.h"

#include "data/company_repository.h"
#include "shell/app_state.h"
#include "shell/password_hash.h"

#include <QtTest>

namespace larkmend::test {

namespace {

const QString kPassword = QStringLiteral("owner-pass");

// Hashing is slow on purpose: the password is hashed once for the whole run.
const QString& passwordHash()
{
    static const QString hash = await(shell::hashPassword(kPassword));
    return hash;
}

} // namespace

CompanySession::CompanySession(const QString& companyName, const QString& country)
{
    data::Company company;
    company.name = companyName;
    company.username = QStringLiteral("owner");
    company.password = passwordHash();
    company.country = country;
    company.createdAt = {QDateTime::currentDateTime()};
    m_companyId = await(data::CompanyRepository().insertCompany(company));

    m_scope = std::make_unique<shell::AppScope>();
    if (!QTest::qWaitFor([this] { return !m_scope->appState().isLoading(); }, 10000))
        qFatal("AppState did not finish starting");
    if (!await(m_scope->appState().login(companyName, QStringLiteral("owner"), kPassword)))
        qFatal("login failed");
}

CompanySession::~CompanySession() = default;

} // namespace larkmend::test
