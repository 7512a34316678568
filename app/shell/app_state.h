#pragma once

#include "data/company_records.h"
#include "data/company_repository.h"
#include "data/data_change.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace larkmend::shell {

// The application's central state: the session (current company and user), the companies, what the shell
// shows and the settings of this PC. Created on first lookup; it starts itself at once.
//
// changed() follows every change of a field; the signals beside it say what changed, so that a screen listens
// only to what it shows: the session, the company list, the page, the menus, and the two requests that change
// no field (the page shown chosen again, a celebration).
// Makes this PC use its local database again. The host's database is closed while the preferences still say
// paired, so the client closes it without encrypting it (a client never rewrites the host's file); a failure of
// that close is printed and the pairing is forgotten all the same.
QCoro::Task<void> leavePairedHost();

class AppState : public QObject {
    Q_OBJECT
public:
    explicit AppState(QObject* parent = nullptr);

    const std::optional<data::Company>& currentCompany() const { return m_currentCompany; }
    // The current company's id; none while no company is current.
    std::optional<data::CompanyId> currentCompanyId() const;
    // The logged-in user; the company's owner is an in-memory user with the role "Admin" that is never stored.
    const std::optional<data::User>& currentUser() const { return m_currentUser; }
    const QList<data::Company>& companies() const { return m_companies; }
    bool isLoading() const { return m_loading; }
    // Why the database could not be opened at start, empty when it was; the start screen offers a retry.
    const QString& databaseError() const { return m_databaseError; }
    bool isSidebarCollapsed() const { return m_sidebarCollapsed; }
    const QString& pageKey() const { return m_pageKey; }
    const std::optional<QString>& expandedMenuGroup() const { return m_expandedMenuGroup; }
    const QString& geminiApiKey() const { return m_geminiApiKey; }
    bool isGstEnabled() const { return m_gstEnabled; }
    double defaultGstPercentage() const { return m_defaultGstPercentage; }
    const std::optional<QString>& defaultPrinterName() const { return m_defaultPrinterName; }
    bool enableDirectPrint() const { return m_enableDirectPrint; }
    const QString& versionText() const { return m_versionText; }
    // This PC uses the database of a host PC, at this address.
    bool isPairedClient() const { return m_pairedClient; }
    const QString& pairedHostIp() const { return m_pairedHostIp; }

    // Reads the settings, starts the LAN host services, opens the database, loads the companies and restores
    // the last login. Never fails towards its caller.
    QCoro::Task<void> initAppState();

    bool hasPagePermission(const QString& pageKey) const;
    void selectPage(const QString& pageKey);
    QCoro::Task<void> toggleSidebar();
    void setExpandedMenuGroup(std::optional<QString> title);
    void triggerCelebration();
    QCoro::Task<void> loadCompanies();
    // Writes the company's row (the counters only as `counters` says), reloads the companies and, when it is
    // the current company, makes the stored row current.
    QCoro::Task<void> updateCompany(data::Company company, data::CounterWrites counters = {});

    // The settings of this PC. Each stores its values, then notifies; a failing store reaches the caller, with
    // the fields already set keeping their new values and no notification.
    QCoro::Task<void> setGeminiApiKey(QString key);
    QCoro::Task<void> setGstSettings(bool enabled, double rate);
    // No printer (none or an empty name) removes the stored one.
    QCoro::Task<void> savePrinterSettings(std::optional<QString> printerName, bool directPrint);

    // The session.
    QCoro::Task<bool> login(QString companyName, QString username, QString password);
    QCoro::Task<void> logout();
    QCoro::Task<void> logActivity(QString actionType, QString details);

    // The companies.
    QCoro::Task<void> setDefaultCompany(qint64 companyId);
    QCoro::Task<bool> registerCompany(QString name, QString username, QString password, QString email, QString mobile,
                                      QString country);

    // Stops using the host PC's database: forgets the pairing and closes the host's file, so that the next use
    // of the database opens this PC's own. The caller then restarts the application.
    QCoro::Task<void> disconnectPairedClient();

signals:
    void changed();
    // The current company or user changed, or the current company's record did.
    void sessionChanged();
    // The session moved to another company (-1: none); the holders of the scope follow it.
    void currentCompanyChanged(qint64 companyId);
    void companiesChanged();
    void pageChanged();
    // The page shown was chosen again: it is built anew.
    void pageReselected();
    void sidebarCollapsedChanged();
    void expandedMenuGroupChanged();
    void celebrationRequested();

private:
    // Reads the companies again and the current one with them, after a write changed its row in the database
    // (a new bill or job raises its counter).
    QCoro::Task<void> reloadCurrentCompany();
    QCoro::Task<void> followCompanyChange(data::DataChange change);
    QCoro::Task<void> readSettings();
    QCoro::Task<void> startLanHostServices();
    QCoro::Task<void> restoreSession();
    QCoro::Task<bool> loginAsUser(data::Company company, QString username, QString password);
    QCoro::Task<bool> loginAsOwner(data::Company company, QString username, QString password);
    QCoro::Task<void> beginSession(data::Company company, std::optional<data::User> user, QString pageKey);
    QCoro::Task<void> storeSession(qint64 companyId, std::optional<qint64> userId);
    void setSession(std::optional<data::Company> company, std::optional<data::User> user, QString pageKey);
    void setCompanies(QList<data::Company> companies);
    void noteSessionsNotRemembered();

    std::optional<data::Company> m_currentCompany;
    QList<data::Company> m_companies;
    bool m_loading = true;
    QString m_databaseError;
    bool m_sidebarCollapsed = false;
    QString m_pageKey;
    std::optional<QString> m_expandedMenuGroup;
    QString m_geminiApiKey;
    bool m_gstEnabled = true;
    double m_defaultGstPercentage = 18.0;
    std::optional<QString> m_defaultPrinterName;
    bool m_enableDirectPrint = false;
    std::optional<data::User> m_currentUser;
    QString m_versionText;
    bool m_pairedClient = false;
    QString m_pairedHostIp;
    // Said once: without protected storage no session outlives the run.
    bool m_toldSessionsNotRemembered = false;
};

// The in-memory user that the company's owner becomes at login: role "Admin", every page, never stored.
data::User companyOwner(const data::Company& company);

} // namespace larkmend::shell
