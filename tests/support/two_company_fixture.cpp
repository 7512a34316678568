/*
 * Creates both companies anew before each case and copies their ids and the database handle into
 * members the cases use directly.
 */
#include "two_company_fixture.h"

#include "company_session.h"

namespace larkmend::test {

TwoCompanyFixture::TwoCompanyFixture()
    : m_company(addOwnedCompany(QStringLiteral("Sharma Repairs")))
    , m_otherCompany(addOwnedCompany(QStringLiteral("Verma Mobiles")))
{
}

void TwoCompanyTest::init()
{
    m_fixture = std::make_unique<TwoCompanyFixture>();
    m_db = m_fixture->database();
    m_company = m_fixture->company();
    m_other = m_fixture->otherCompany();
}

void TwoCompanyTest::cleanup()
{
    // The handle is let go before the fixture it came from.
    m_db = {};
    m_fixture.reset();
}

} // namespace larkmend::test
