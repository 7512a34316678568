#include "two_company_fixture.h"

namespace larkmend::test {

TwoCompanyFixture::TwoCompanyFixture()
    : m_company(addCompany(QStringLiteral("Sharma Repairs")))
    , m_otherCompany(addCompany(QStringLiteral("Verma Mobiles")))
{
}

} // namespace larkmend::test
