#pragma once

#include "data/company_records.h"
#include "data/record_id.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>

namespace larkmend::shell {

class NavigationState;

// The session: the current company and the logged-in user, the login and logout that change them, and the
// activity log they write to. A session that began is stored, with the token that lets it be restored after a
// restart.
class SessionState : public QObject {
    Q_OBJECT
public:
    // A session moves the shown page to where it starts.
    explicit SessionState(NavigationState& navigation, QObject* parent = nullptr);

    const std::optional<data::Company>& currentCompany() const { return m_currentCompany; }
    // The current company's id; none while no company is current.
    std::optional<data::CompanyId> currentCompanyId() const;
    // The logged-in user; the company's owner is an in-memory user with the role "Admin" that is never stored.
    const std::optional<data::User>& currentUser() const { return m_currentUser; }

    QCoro::Task<bool> login(QString companyName, QString username, QString password);
    QCoro::Task<void> logout();
    QCoro::Task<void> logActivity(QString actionType, QString details);

signals:
    // The current company or user changed, or the current company's record did.
    void sessionChanged();
    // The session moved to another company (-1: none); the holders of the scope follow it.
    void currentCompanyChanged(qint64 companyId);

private:
    // The application's start restores the last session; the companies begin the session of a company they
    // registered and hand over the current company's row when they read it again.
    friend class AppState;
    friend class CompaniesState;

    QCoro::Task<void> restoreSession();
    // Takes the current company's row from the companies read again; a company not among them stays as it is.
    void takeCompanyRow(const QList<data::Company>& companies);
    QCoro::Task<bool> loginAsUser(data::Company company, QString username, QString password);
    QCoro::Task<bool> loginAsOwner(data::Company company, QString username, QString password);
    QCoro::Task<void> beginSession(data::Company company, std::optional<data::User> user, QString pageKey);
    QCoro::Task<void> storeSession(qint64 companyId, std::optional<qint64> userId);
    void setSession(std::optional<data::Company> company, std::optional<data::User> user, QString pageKey);
    static QCoro::Task<void> writeActivity(qint64 companyId, QString username, QString actionType, QString details);
    void noteSessionsNotRemembered();

    NavigationState& m_navigation;
    std::optional<data::Company> m_currentCompany;
    std::optional<data::User> m_currentUser;
    // Said once: without protected storage no session outlives the run.
    bool m_toldSessionsNotRemembered = false;
};

// The in-memory user that the company's owner becomes at login: role "Admin", every page, never stored.
data::User companyOwner(const data::Company& company);

} // namespace larkmend::shell
