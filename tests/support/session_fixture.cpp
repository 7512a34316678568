/*
 * Stores two companies in the same country, logs in the first one's owner, and drops that login
 * scope before the rest of the fixture goes.
 */
#include "session_fixture.h"

#include "company_session.h"

namespace larkmend::test {

SessionFixture::SessionFixture(const QString& country)
{
    m_companyId = addOwnedCompany(QStringLiteral("Sharma Repairs"), ownerPasswordHash(), country);
    m_otherCompanyId = addOwnedCompany(QStringLiteral("Verma Electronics"), ownerPasswordHash(), country);
    m_scope = loggedInScope(QStringLiteral("Sharma Repairs"));
}

SessionFixture::~SessionFixture()
{
    m_scope.reset();
}

} // namespace larkmend::test
