#include "shell/app_state.h"

#include "data/app_database.h"
#include "data/company_repository.h"
#include "data/user_repository.h"
#include "platform/app_error.h"
#include "platform/console.h"
#include "platform/preferences.h"
#include "platform/secret_store.h"
#include "shell/page_permissions.h"
#include "shell/session_token.h"
#include "shell/sync_services.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace larkmend::shell {

namespace {
constexpr int kRestoredSessionBackupDelayMs = 3000;
} // namespace

AppState::AppState(QObject* parent)
    : QObject(parent)
{
    initAppState(); // started, not awaited
}

QCoro::Task<void> AppState::initAppState()
{
    QPointer<AppState> self(this);
    m_loading = true;
    emit changed();

    // The host program carries the package's version.
    const QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        platform::consoleLine(QStringLiteral("Error loading package info: the program carries no version"));
    else
        m_versionText = QStringLiteral("v") + version;
    try {
        co_await readSettings();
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
        co_await loadCompanies();
        if (!self)
            co_return;
        co_await restoreSession();
        if (!self)
            co_return;
        if (m_currentCompany) {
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

QCoro::Task<void> AppState::readSettings()
{
    QPointer<AppState> self(this);
    platform::Preferences* preferences = co_await platform::Preferences::instance();
    if (!self)
        co_return;
    m_gstEnabled = preferences->getBool(QStringLiteral("isGstEnabled")).value_or(true);
    m_defaultGstPercentage = preferences->getDouble(QStringLiteral("defaultGstPercentage")).value_or(18.0);
    m_sidebarCollapsed = preferences->getBool(QStringLiteral("isSidebarCollapsed")).value_or(false);
    m_defaultPrinterName = preferences->getString(QStringLiteral("defaultPrinterName"));
    m_enableDirectPrint = preferences->getBool(QStringLiteral("enableDirectPrint")).value_or(false);

    // The key belongs in the protected storage; a plain value left in the preferences is moved there.
    const QString keyName = QStringLiteral("geminiApiKey");
    std::optional<QString> key = co_await platform::SecretStore::instance().read(keyName);
    if (!self)
        co_return;
    if (!key) {
        if (const std::optional<QString> plain = preferences->getString(keyName); plain && !plain->isEmpty()) {
            co_await platform::SecretStore::instance().write(keyName, *plain);
            co_await preferences->remove(keyName);
            key = plain;
        }
    }
    if (self)
        m_geminiApiKey = key.value_or(QString());
}

QCoro::Task<void> AppState::startLanHostServices()
{
    platform::Preferences* preferences = co_await platform::Preferences::instance();
    if (!preferences->getBool(QStringLiteral("isLanHost")).value_or(false))
        co_return;
    SyncServices* services = SyncServices::instance();
    if (!services)
        co_return;
    try {
        const QString key = preferences->getString(QStringLiteral("lanHostKey")).value_or(QString());
        if (!key.isEmpty())
            co_await services->startPairingHost(key);
        co_await services->startLocalSyncServer();
    } catch (const std::exception& error) {
        platform::consoleLine(QStringLiteral("Warning: Failed to start Local Sync Server: ") +
                              platform::describeError(error));
    }
}

QCoro::Task<void> AppState::restoreSession()
{
    QPointer<AppState> self(this);
    platform::Preferences* preferences = co_await platform::Preferences::instance();
    const std::optional<qint64> companyId = preferences->getInt(QStringLiteral("loggedInCompanyId"));
    if (!preferences->getBool(QStringLiteral("isLoggedIn")).value_or(false) || !companyId)
        co_return;
    const std::optional<qint64> userId = preferences->getInt(QStringLiteral("loggedInUserId"));

    // Without the token that the login made, the preferences alone restore nothing.
    const bool trusted = co_await hasValidSessionToken(*companyId, userId);
    if (!self || !trusted)
        co_return;
    const std::optional<data::Company> company = co_await data::CompanyRepository().findCompanyById(*companyId);
    if (!self || !company)
        co_return;
    std::optional<data::User> user;
    if (userId) {
        user = co_await data::UserRepository().findUserById(*companyId, data::Id<data::User>(*userId));
        if (!self || !user)
            co_return;
    }
    m_currentCompany = company;
    m_currentUser = user;
}

bool AppState::hasPagePermission(const QString& pageKey) const
{
    return shell::hasPagePermission(m_currentUser, pageKey);
}

void AppState::selectPage(const QString& pageKey)
{
    if (!hasPagePermission(pageKey))
        return;
    if (pageKey == m_pageKey)
        ++m_pageReselectionCount;
    m_pageKey = pageKey;
    emit changed();
}

QCoro::Task<void> AppState::toggleSidebar()
{
    m_sidebarCollapsed = !m_sidebarCollapsed;
    const bool collapsed = m_sidebarCollapsed;
    emit changed();
    platform::Preferences* preferences = co_await platform::Preferences::instance();
    co_await preferences->setBool(QStringLiteral("isSidebarCollapsed"), collapsed);
}

void AppState::setExpandedMenuGroup(std::optional<QString> title)
{
    m_expandedMenuGroup = std::move(title);
    emit changed();
}

void AppState::triggerCelebration()
{
    ++m_celebrationCount;
    emit changed();
}

QCoro::Task<void> AppState::loadCompanies()
{
    QPointer<AppState> self(this);
    // The repositories hold no state: a local one lives in this coroutine, whatever happens to the object.
    const data::CompanyRepository repository;
    QList<data::Company> companies = co_await repository.listCompanies();
    if (!self)
        co_return;
    m_companies = std::move(companies);
    emit changed();
}

QCoro::Task<void> AppState::updateCompany(data::Company company)
{
    QPointer<AppState> self(this);
    const data::CompanyRepository repository;
    co_await repository.updateCompanyRecord(company);
    if (!self)
        co_return;
    co_await loadCompanies();
    if (!self)
        co_return;
    if (m_currentCompany && m_currentCompany->id == company.id)
        m_currentCompany = company;
    emit changed();
}

} // namespace larkmend::shell
