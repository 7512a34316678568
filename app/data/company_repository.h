#pragma once

#include "data/app_database.h"
#include "data/company_records.h"
#include "data/record_id.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace larkmend::data {

// Which numbering counters a company update writes. Bills and repair jobs raise them as they are saved, so an
// editor that did not change one leaves the stored value as it is.
struct CounterWrites {
    bool jobIdStart = true;
    bool billingIdStart = true;
};

// All SQL on the `companies` table, apart from the login query and the schema steps of the migrations. Every
// operation lets the database's failure through to its caller.
class CompanyRepository {
public:
    explicit CompanyRepository(AppDatabase& database = AppDatabase::instance());

    // Names compare exactly: letter case and spaces count.
    QCoro::Task<std::optional<Company>> findCompanyByName(QString name) const;
    QCoro::Task<bool> companyNameExists(QString name) const;
    QCoro::Task<QList<Company>> listCompanies() const;
    QCoro::Task<std::optional<Company>> findCompanyById(CompanyId id) const;
    QCoro::Task<void> updateCompanyRecord(Company company, CounterWrites counters = {}) const;
    // The first company ever stored becomes the default; the signature is added later by an update, so a new
    // company starts without one. A name that another company has fails.
    QCoro::Task<qint64> insertCompany(Company company) const;
    // Makes this company the one default, in one transaction; an id of no company leaves none the default.
    QCoro::Task<void> markDefaultCompany(CompanyId companyId) const;

private:
    AppDatabase& m_database;
};

} // namespace larkmend::data
