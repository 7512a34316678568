#pragma once

#include "database_fixture.h"

namespace larkmend::test {

// A test database with two companies, for the tests that show one company never reaches the other's rows:
// "Sharma Repairs", the company a test works in, and "Verma Mobiles", the other one.
class TwoCompanyFixture : public DatabaseFixture {
public:
    TwoCompanyFixture();

    qint64 company() const { return m_company; }
    qint64 otherCompany() const { return m_otherCompany; }

private:
    qint64 m_company = 0;
    qint64 m_otherCompany = 0;
};

} // namespace larkmend::test
