#pragma once

#include "shell/companies_state.h"
#include "shell/navigation_state.h"
#include "shell/pc_settings.h"
#include "shell/session_state.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

namespace larkmend::shell {

// The application's central state, in four slices that a screen takes one by one: the session (current company
// and user), the companies, what the shell shows and the settings of this PC. AppState owns them and starts them:
// created on first lookup, it starts itself at once.
class AppState : public QObject {
    Q_OBJECT
public:
    explicit AppState(QObject* parent = nullptr);

    SessionState& session() { return m_session; }
    CompaniesState& companies() { return m_companies; }
    NavigationState& navigation() { return m_navigation; }
    PcSettings& pcSettings() { return m_pcSettings; }

    bool isLoading() const { return m_loading; }
    // Why the database could not be opened at start, empty when it was; the start screen offers a retry.
    const QString& databaseError() const { return m_databaseError; }

    // Reads the settings, starts the LAN host services, opens the database, loads the companies and restores
    // the last login. Never fails towards its caller.
    QCoro::Task<void> initAppState();

signals:
    // The start began or ended, or its database error changed.
    void changed();

private:
    QCoro::Task<void> startLanHostServices();

    // The navigation asks the session whether a page may open, and a session moves the navigation's page;
    // the companies keep the session's company row in step.
    PcSettings m_pcSettings;
    NavigationState m_navigation;
    SessionState m_session;
    CompaniesState m_companies;
    bool m_loading = true;
    QString m_databaseError;
};

} // namespace larkmend::shell
