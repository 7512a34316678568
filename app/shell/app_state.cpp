#include "shell/app_state.h"

#include "data/app_database.h"
#include "data/company_repository.h"
#include "data/user_repository.h"
#include "platform/app_error.h"
#include "platform/console.h"
#include "platform/preferences.h"
#include "platform/secret_store.h"
#include "shell/page_permissions.h"
#include "shell/page_registry.h"
#include "shell/preference_keys.h"
#include "shell/session_token.h"
#include "shell/sync_services.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace larkmend::shell {

namespace {
constexpr int kRestoredSessionBackupDelayMs = 3000;
} // namespace

AppState::AppState(QObject* parent)
    : QObject(parent)
    , m_pageKey(page::dashboard)
{
    data::DataChanges::instance().follow(this, data::ChangedTable::Companies, [this](data::DataChange change) {
        return followCompanyChange(std::move(change));
    });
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
    if (!platform::SecretStore::instance().isAvailable())
        noteSessionsNotRemembered();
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

void AppState::noteSessionsNotRemembered()
{
    if (m_toldSessionsNotRemembered)
        return;
    m_toldSessionsNotRemembered = true;
    platform::consoleLine(
        QStringLiteral("No protected storage on this PC: logins will not be remembered after the application closes."));
}

QCoro::Task<void> AppState::readSettings()
{
    QPointer<AppState> self(this);
    platform::Preferences* preferences = co_await platform::Preferences::instance();
    if (!self)
        co_return;
    m_gstEnabled = readPreference(*preferences, prefs::isGstEnabled).value_or(true);
    m_defaultGstPercentage = readPreference(*preferences, prefs::defaultGstPercentage).value_or(18.0);
    m_sidebarCollapsed = readPreference(*preferences, prefs::isSidebarCollapsed).value_or(false);
    m_defaultPrinterName = readPreference(*preferences, prefs::defaultPrinterName);
    m_enableDirectPrint = readPreference(*preferences, prefs::enableDirectPrint).value_or(false);
    m_pairedClient = readPreference(*preferences, prefs::isPairedClient).value_or(false);
    m_pairedHostIp = readPreference(*preferences, prefs::pairedHostIp).value_or(QString());

    // The key belongs in the protected storage; a plain value left in the preferences is moved there. Without
    // protected storage it stays where it is rather than being lost.
    platform::SecretStore& secrets = platform::SecretStore::instance();
    const QString keyName = prefs::geminiApiKey.name;
    std::optional<QString> key = co_await secrets.read(keyName);
    if (!self)
        co_return;
    if (!key) {
        if (const std::optional<QString> plain = readPreference(*preferences, prefs::geminiApiKey);
            plain && !plain->isEmpty()) {
            if (secrets.isAvailable()) {
                co_await secrets.write(keyName, *plain);
                co_await removePreference(*preferences, prefs::geminiApiKey);
            }
            key = plain;
        }
    }
    if (self)
        m_geminiApiKey = key.value_or(QString());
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

QCoro::Task<void> AppState::restoreSession()
{
    QPointer<AppState> self(this);
    platform::Preferences* preferences = co_await platform::Preferences::instance();
    const std::optional<qint64> companyId = readPreference(*preferences, prefs::loggedInCompanyId);
    if (!readPreference(*preferences, prefs::isLoggedIn).value_or(false) || !companyId)
        co_return;
    const std::optional<qint64> userId = readPreference(*preferences, prefs::loggedInUserId);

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
    } else {
        user = companyOwner(*company);
    }
    m_currentCompany = company;
    m_currentUser = user;
    emit sessionChanged();
    emit currentCompanyChanged(*companyId);
}

bool AppState::hasPagePermission(const QString& pageKey) const
{
    return shell::hasPagePermission(m_currentUser, pageKey);
}

void AppState::selectPage(const QString& pageKey)
{
    if (!hasPagePermission(pageKey))
        return;
    if (pageKey == m_pageKey) {
        emit pageReselected();
        return;
    }
    m_pageKey = pageKey;
    emit pageChanged();
    emit changed();
}

QCoro::Task<void> AppState::toggleSidebar()
{
    m_sidebarCollapsed = !m_sidebarCollapsed;
    const bool collapsed = m_sidebarCollapsed;
    emit sidebarCollapsedChanged();
    emit changed();
    platform::Preferences* preferences = co_await platform::Preferences::instance();
    co_await writePreference(*preferences, prefs::isSidebarCollapsed, collapsed);
}

void AppState::setExpandedMenuGroup(std::optional<QString> title)
{
    m_expandedMenuGroup = std::move(title);
    emit expandedMenuGroupChanged();
    emit changed();
}

void AppState::triggerCelebration()
{
    emit celebrationRequested();
}

void AppState::setCompanies(QList<data::Company> companies)
{
    m_companies = std::move(companies);
    emit companiesChanged();
    emit changed();
}

QCoro::Task<void> AppState::loadCompanies()
{
    QPointer<AppState> self(this);
    // The repositories hold no state: a local one lives in this coroutine, whatever happens to the object.
    const data::CompanyRepository repository;
    QList<data::Company> companies = co_await repository.listCompanies();
    if (self)
        setCompanies(std::move(companies));
}

QCoro::Task<void> AppState::updateCompany(data::Company company, data::CounterWrites counters)
{
    QPointer<AppState> self(this);
    const data::CompanyRepository repository;
    auto writing = repository.updateCompanyRecord(company, counters);
    co_await writing;
    if (!self)
        co_return;
    // The stored row becomes current: counters that were not written keep what bills and jobs made of them.
    auto reloading = reloadCurrentCompany();
    co_await reloading;
}

QCoro::Task<void> AppState::setGeminiApiKey(QString key)
{
    QPointer<AppState> self(this);
    auto storing = platform::SecretStore::instance().write(QString(prefs::geminiApiKey.name), key);
    co_await storing;
    if (!self)
        co_return;
    m_geminiApiKey = key;
    emit changed();
}

QCoro::Task<void> AppState::setGstSettings(bool enabled, double rate)
{
    QPointer<AppState> self(this);
    m_gstEnabled = enabled;
    m_defaultGstPercentage = rate;
    platform::Preferences* preferences = co_await platform::Preferences::instance();
    co_await writePreference(*preferences, prefs::isGstEnabled, enabled);
    co_await writePreference(*preferences, prefs::defaultGstPercentage, rate);
    if (self)
        emit changed();
}

QCoro::Task<void> AppState::savePrinterSettings(std::optional<QString> printerName, bool directPrint)
{
    QPointer<AppState> self(this);
    if (printerName && printerName->isEmpty())
        printerName.reset();
    m_defaultPrinterName = printerName;
    m_enableDirectPrint = directPrint;
    platform::Preferences* preferences = co_await platform::Preferences::instance();
    if (printerName)
        co_await writePreference(*preferences, prefs::defaultPrinterName, *printerName);
    else
        co_await removePreference(*preferences, prefs::defaultPrinterName);
    co_await writePreference(*preferences, prefs::enableDirectPrint, directPrint);
    if (self)
        emit changed();
}

QCoro::Task<void> leavePairedHost()
{
    try {
        co_await data::AppDatabase::instance().closeAndEncryptDatabase();
    } catch (const std::exception& error) {
        platform::consoleLine(QStringLiteral("Error closing the host's database: ") + platform::describeError(error));
    }
    platform::Preferences* preferences = co_await platform::Preferences::instance();
    co_await writePreference(*preferences, prefs::isPairedClient, false);
    co_await writePreference(*preferences, prefs::pairedHostIp, QString());
}

QCoro::Task<void> AppState::disconnectPairedClient()
{
    QPointer<AppState> self(this);
    co_await leavePairedHost();
    if (!self)
        co_return;
    m_pairedClient = false;
    m_pairedHostIp.clear();
    emit changed();
}

std::optional<data::CompanyId> AppState::currentCompanyId() const
{
    if (!m_currentCompany || !m_currentCompany->id)
        return std::nullopt;
    return data::CompanyId(*m_currentCompany->id);
}

} // namespace larkmend::shell
