#pragma once

#include "data/company_records.h"
#include "data/company_repository.h"
#include "data/data_change.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

namespace larkmend::shell {

class SessionState;

// The companies of this database, ordered by name, and the writes to them. The session's current company is one
// of them: each write to the companies, and each committed write that changed the current company's row (a new
// bill or job raises its counter), hands the session the row as it is stored.
class CompaniesState : public QObject {
    Q_OBJECT
public:
    explicit CompaniesState(SessionState& session, QObject* parent = nullptr);

    const QList<data::Company>& companies() const { return m_companies; }

    QCoro::Task<void> loadCompanies();
    // Writes the company's row (the counters only as `counters` says), reloads the companies and, when it is
    // the current company, makes the stored row current.
    QCoro::Task<void> updateCompany(data::Company company, data::CounterWrites counters = {});
    QCoro::Task<void> setDefaultCompany(qint64 companyId);
    // Stores a new company and begins its owner's session; false when the name is taken or the write failed.
    QCoro::Task<bool> registerCompany(QString name, QString username, QString password, QString email, QString mobile,
                                      QString country);

signals:
    void companiesChanged();

private:
    // Reads the companies again and the current one with them.
    QCoro::Task<void> reloadCurrentCompany();
    QCoro::Task<void> followCompanyChange(data::DataChange change);
    bool isCurrent(qint64 companyId) const;

    SessionState& m_session;
    QList<data::Company> m_companies;
};

} // namespace larkmend::shell
