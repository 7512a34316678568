#include "shell/app_state.h"

#include "data/app_database.h"
#include "platform/app_error.h"
#include "platform/console.h"
#include "platform/preferences.h"
#include "platform/secret_store.h"
#include "shell/page_permissions.h"
#include "shell/preference_keys.h"
#include "shell/sync_services.h"

#include <QPointer>
#include <QTimer>

namespace larkmend::shell {

namespace {
constexpr int kRestoredSessionBackupDelayMs = 3000;
} // namespace

AppState::AppState(QObject* parent)
    : QObject(parent)
    , m_navigation([this](const QString& pageKey) { return hasPagePermission(m_session.currentUser(), pageKey); })
    , m_session(m_navigation)
    , m_companies(m_session)
{
    initAppState(); // started, not awaited
}

QCoro::Task<void> AppState::initAppState()
{
    QPointer<AppState> self(this);
    m_loading = true;
    emit changed();

    m_pcSettings.readVersion();
    if (!platform::SecretStore::instance().isAvailable())
        m_session.noteSessionsNotRemembered();
    try {
        platform::Preferences* preferences = co_await platform::Preferences::instance();
        if (!self)
            co_return;
        m_navigation.readSettings(*preferences);
        co_await m_pcSettings.readSettings(*preferences);
        if (!self)
            co_return;
        co_await startLanHostServices();
        if (!self)
            co_return;
        try {
            co_await data::AppDatabase::instance().getDatabase();
        } catch (const std::exception& error) {
            if (self)
                m_databaseError = platform::describeError(error);
            throw;
        }
        if (!self)
            co_return;
        m_databaseError.clear();
        co_await m_companies.loadCompanies();
        if (!self)
            co_return;
        co_await m_session.restoreSession();
        if (!self)
            co_return;
        if (m_session.currentCompany()) {
            QTimer::singleShot(kRestoredSessionBackupDelayMs, this, [] {
                if (SyncServices* services = SyncServices::instance())
                    services->scheduleAutoBackupCheck();
            });
        }
    } catch (const std::exception& error) {
        platform::consoleLine(QStringLiteral("Error initializing AppState: ") + platform::describeError(error));
    }
    if (!self)
        co_return;
    m_loading = false;
    emit changed();
}

QCoro::Task<void> AppState::startLanHostServices()
{
    platform::Preferences* preferences = co_await platform::Preferences::instance();
    if (!readPreference(*preferences, prefs::isLanHost).value_or(false))
        co_return;
    SyncServices* services = SyncServices::instance();
    if (!services)
        co_return;
    try {
        const QString key = readPreference(*preferences, prefs::lanHostKey).value_or(QString());
        if (!key.isEmpty())
            co_await services->startPairingHost(key);
        co_await services->startLocalSyncServer();
    } catch (const std::exception& error) {
        platform::consoleLine(QStringLiteral("Warning: Failed to start Local Sync Server: ") +
                              platform::describeError(error));
    }
}

} // namespace larkmend::shell
