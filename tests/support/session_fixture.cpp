#include "session_fixture.h"

#include "await.h"

#include "data/company_repository.h"
#include "shell/app_state.h"
#include "shell/password_hash.h"

#include <QDateTime>
#include <QTest>

namespace larkmend::test {

namespace {

// Hashing is slow on purpose: the owner's password is hashed once for the whole run.
const QString& ownerPasswordHash()
{
    static const QString hash = await(shell::hashPassword(QStringLiteral("owner-pass")));
    return hash;
}

qint64 addCompany(const QString& name, const QString& country)
{
    data::Company company;
    company.name = name;
    company.username = QStringLiteral("owner");
    company.password = ownerPasswordHash();
    company.country = country;
    company.createdAt = {QDateTime::currentDateTime()};
    return await(data::CompanyRepository().insertCompany(company));
}

} // namespace

SessionFixture::SessionFixture(const QString& country)
{
    m_companyId = addCompany(QStringLiteral("Sharma Repairs"), country);
    m_otherCompanyId = addCompany(QStringLiteral("Verma Electronics"), country);
    m_scope = std::make_unique<shell::AppScope>();
    shell::AppState& state = m_scope->appState();
    if (!QTest::qWaitFor([&state] { return !state.isLoading(); }, 10000))
        qFatal("AppState did not finish starting");
    if (!await(state.login(QStringLiteral("Sharma Repairs"), QStringLiteral("owner"), QStringLiteral("owner-pass"))))
        qFatal("login failed");
}

SessionFixture::~SessionFixture()
{
    m_scope.reset();
}

} // namespace larkmend::test
