#pragma once

#include "database_fixture.h"

#include <QObject>

#include <memory>

namespace larkmend::test {

// A test database with two companies, for the tests that show one company never reaches the other's rows:
// "Sharma Repairs", the company a test works in, and "Verma Mobiles", the other one. The owner of each logs in
// as "owner" with kOwnerPassword.
class TwoCompanyFixture : public DatabaseFixture {
public:
    TwoCompanyFixture();

    qint64 company() const { return m_company; }
    qint64 otherCompany() const { return m_otherCompany; }

private:
    qint64 m_company = 0;
    qint64 m_otherCompany = 0;
};

// The base of the test classes whose every case starts in a fresh TwoCompanyFixture. A class that stores more
// before each case, or ends more after it, declares its own init() or cleanup() around these.
class TwoCompanyTest : public QObject {
    Q_OBJECT

protected slots:
    void init();
    void cleanup();

protected:
    std::unique_ptr<TwoCompanyFixture> m_fixture;
    sqlite::Database m_db;
    qint64 m_company = 0;
    qint64 m_other = 0;
};

} // namespace larkmend::test
