#pragma once

#include "data/company_records.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace larkmend::shell {

// The application's central state: the session (current company and user), the companies, what the shell
// shows, this PC's settings and the counters through which screens ask for a rebuild or a celebration.
// Created on first lookup; it starts itself at once. Emits changed() whenever a field changes.
class AppState : public QObject {
    Q_OBJECT
public:
    explicit AppState(QObject* parent = nullptr);

    const std::optional<data::Company>& currentCompany() const { return m_currentCompany; }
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
    int pageReselectionCount() const { return m_pageReselectionCount; }
    int celebrationCount() const { return m_celebrationCount; }

    // Reads the settings, starts the LAN host services, opens the database, loads the companies and restores
    // the last login. Never fails towards its caller.
    QCoro::Task<void> initAppState();

    bool hasPagePermission(const QString& pageKey) const;
    void selectPage(const QString& pageKey);
    QCoro::Task<void> toggleSidebar();
    void setExpandedMenuGroup(std::optional<QString> title);
    void triggerCelebration();
    QCoro::Task<void> loadCompanies();
    QCoro::Task<void> updateCompany(data::Company company);

    // The session.
    QCoro::Task<bool> login(QString companyName, QString username, QString password);
    QCoro::Task<void> logout();
    QCoro::Task<void> logActivity(QString actionType, QString details);

    // The companies.
    QCoro::Task<void> setDefaultCompany(qint64 companyId);
    QCoro::Task<bool> registerCompany(QString name, QString username, QString password, QString email, QString mobile,
                                      QString country);

signals:
    void changed();
    // The session moved to another company (-1: none); the holders of the scope follow it.
    void currentCompanyChanged(qint64 companyId);

private:
    QCoro::Task<void> readSettings();
    QCoro::Task<void> startLanHostServices();
    QCoro::Task<void> restoreSession();
    QCoro::Task<bool> loginAsUser(data::Company company, QString username, QString password);
    QCoro::Task<bool> loginAsOwner(data::Company company, QString username, QString password);
    QCoro::Task<void> beginSession(data::Company company, std::optional<data::User> user, QString pageKey);
    static QCoro::Task<void> storeSession(qint64 companyId, std::optional<qint64> userId);
    void setSession(std::optional<data::Company> company, std::optional<data::User> user, QString pageKey);

    std::optional<data::Company> m_currentCompany;
    QList<data::Company> m_companies;
    bool m_loading = true;
    QString m_databaseError;
    bool m_sidebarCollapsed = false;
    QString m_pageKey = QStringLiteral("dashboard");
    std::optional<QString> m_expandedMenuGroup;
    QString m_geminiApiKey;
    bool m_gstEnabled = true;
    double m_defaultGstPercentage = 18.0;
    std::optional<QString> m_defaultPrinterName;
    bool m_enableDirectPrint = false;
    std::optional<data::User> m_currentUser;
    QString m_versionText;
    int m_pageReselectionCount = 0;
    int m_celebrationCount = 0;
};

} // namespace larkmend::shell
