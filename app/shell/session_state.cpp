/*
 * Keeps the logged-in company and user, and carries them through login, restart and logout. login
 * tries the company's users first and its owner second; either way beginSession stores the
 * session, logs it and only then publishes it through setSession. restoreSession rebuilds the same
 * state from the preferences and the session token, and logout clears both stores before it
 * empties the session. The coroutines hold a QPointer to the object and check it after
 * suspensions, because the object may be gone when they resume.
 */
#include "shell/session_state.h"

#include "data/activity_log_repository.h"
#include "data/company_repository.h"
#include "data/user_repository.h"
#include "platform/app_error.h"
#include "platform/console.h"
#include "platform/preferences.h"
#include "platform/secret_store.h"
#include "shell/navigation_state.h"
#include "shell/page_permissions.h"
#include "shell/page_registry.h"
#include "shell/password_hash.h"
#include "shell/preference_keys.h"
#include "shell/session_token.h"
#include "shell/sync_services.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace larkmend::shell {

namespace {

constexpr int kLoginBackupDelayMs = 2000;

// Technicians start on the inwards page, everyone else on the dashboard.
QString startPageFor(const data::User& user)
{
    return hasRole(user, Role::Technician) ? QString(page::inwards) : QString(page::dashboard);
}

} // namespace

// Presents the company's own account as a user, so that the rest of the session code handles one
// type. No user id is set, since the owner has no row among the users.
data::User companyOwner(const data::Company& company)
{
    data::User owner;
    owner.companyId = company.id.value_or(0);
    owner.fullName = company.name;
    owner.mobile = company.mobile;
    owner.email = company.email;
    owner.username = company.username;
    owner.password = company.password;
    owner.role = roleName(Role::Admin);
    owner.permissions = {QStringLiteral("all")};
    owner.createdAt = company.createdAt;
    return owner;
}

SessionState::SessionState(NavigationState& navigation, QObject* parent)
    : QObject(parent)
    , m_navigation(navigation)
{
}

// Replaces the whole session in one step. The page is placed before sessionChanged and its move
// announced after it, so listeners that rebuild on the session change already find the new page in
// place.
void SessionState::setSession(std::optional<data::Company> company, std::optional<data::User> user, QString pageKey)
{
    // -1 stands for no company. Going from company 3 to none announces -1, while a new user of
    // company 3 announces no company change.
    const qint64 previousCompanyId = m_currentCompany ? m_currentCompany->id.value_or(-1) : -1;
    m_currentCompany = std::move(company);
    m_currentUser = std::move(user);
    const bool pageMoves = m_navigation.placePage(std::move(pageKey));
    // The page area builds its page anew on a session change, so no page shows the previous company's data.
    emit sessionChanged();
    if (pageMoves)
        m_navigation.announcePageMove();
    const qint64 companyId = m_currentCompany ? m_currentCompany->id.value_or(-1) : -1;
    if (companyId != previousCompanyId)
        emit currentCompanyChanged(companyId);
}

// The keys that carry the session across a restart, and the token without which they restore nothing.
QCoro::Task<void> SessionState::storeSession(qint64 companyId, std::optional<qint64> userId)
{
    QPointer<SessionState> self(this);
    platform::Preferences* preferences = co_await platform::Preferences::instance();
    co_await writePreference(*preferences, prefs::isLoggedIn, true);
    co_await writePreference(*preferences, prefs::loggedInCompanyId, companyId);
    // An owner login removes the user id that an earlier login may have left; otherwise the next
    // start would look for that user instead of the owner.
    if (userId)
        co_await writePreference(*preferences, prefs::loggedInUserId, *userId);
    else
        co_await removePreference(*preferences, prefs::loggedInUserId);
    // The token is kept only in protected storage. Without it the session still runs, but
    // restoreSession will find no token to accept.
    if (!platform::SecretStore::instance().isAvailable())
        co_return;
    try {
        co_await storeSessionToken(companyId, userId);
    } catch (const std::exception&) {
        // The session works; only its restore after a restart needs the token.
        if (self)
            noteSessionsNotRemembered();
    }
}

QCoro::Task<void> SessionState::beginSession(data::Company company, std::optional<data::User> user, QString pageKey)
{
    QPointer<SessionState> self(this);
    const qint64 companyId = company.id.value_or(0);
    // Taken from the argument and not from loggedIn: an absent id is what marks an owner session
    // in the preferences, the token and the log text.
    const std::optional<qint64> userId = user ? user->id : std::nullopt;
    // Built before company is moved into setSession below.
    const data::User loggedIn = user.value_or(companyOwner(company));
    // Stored before anyone hears of the session, so that what listeners start finds it in the preferences.
    co_await storeSession(companyId, userId);
    if (!self)
        co_return;
    // Logged before anyone hears of the session too: the reloads that the news starts would queue the row (and
    // the login's return) behind them.
    const QString details = userId ? QStringLiteral("User logged in: %1 (%2)").arg(loggedIn.username, loggedIn.role)
                                   : QStringLiteral("Company owner logged in: ") + loggedIn.username;
    co_await writeActivity(companyId, loggedIn.username, QStringLiteral("LOGIN"), details);
    if (!self)
        co_return;
    setSession(std::move(company), loggedIn, std::move(pageKey));
    // The timer is bound to this object and is dropped with it. The services are looked up when it
    // fires, not now, and a null instance skips the check.
    QTimer::singleShot(kLoginBackupDelayMs, this, [] {
        if (SyncServices* services = SyncServices::instance())
            services->scheduleAutoBackupCheck();
    });
}

QCoro::Task<bool> SessionState::login(QString companyName, QString username, QString password)
{
    QPointer<SessionState> self(this);
    const data::CompanyRepository companies;
    const std::optional<data::Company> company = co_await companies.findCompanyByName(companyName);
    // An unknown company gives the same false as a wrong password, so the caller cannot tell the
    // two apart.
    if (!self || !company)
        co_return false;
    const QString trimmed = username.trimmed();
    // Users come first: where a user and the owner share a username, the user's password is tried
    // before the owner's.
    const bool asUser = co_await loginAsUser(*company, trimmed, password);
    if (!self)
        co_return false;
    if (asUser)
        co_return true;
    const bool asOwner = co_await loginAsOwner(*company, trimmed, password);
    co_return asOwner;
}

// Returns false when no user matches. A failed lookup, check or password update is printed and
// also counts as no match, so that login still goes on to the owner's account.
QCoro::Task<bool> SessionState::loginAsUser(data::Company company, QString username, QString password)
{
    QPointer<SessionState> self(this);
    std::optional<data::User> user;
    try {
        const data::UserRepository users;
        user = co_await users.findUserByUsername(company.id.value_or(0), username);
        if (!user)
            co_return false;
        const bool matches = co_await verifyPassword(password, user->password);
        if (!matches)
            co_return false;
        // Upgrades a password stored as plain text, now that the typed one is known to match. The
        // copy in user takes the hash too, so the session holds the same value as the database.
        if (!isPasswordHash(user->password)) {
            user->password = co_await hashPassword(password);
            co_await users.updateUserRecord(*user);
        }
    } catch (const std::exception& error) {
        platform::consoleLine(QStringLiteral("Error authenticating in users table: ") + platform::describeError(error));
        co_return false;
    }
    if (!self)
        co_return false;
    // Chosen before user is moved into the call. beginSession stands outside the try block, so a
    // failure to store the session reaches the caller of login instead of passing for a wrong
    // password.
    const QString page = startPageFor(*user);
    co_await beginSession(std::move(company), std::move(user), page);
    co_return true;
}

QCoro::Task<bool> SessionState::loginAsOwner(data::Company company, QString username, QString password)
{
    QPointer<SessionState> self(this);
    // An exact, case-sensitive comparison; login has already trimmed the typed name.
    if (company.username != username)
        co_return false;
    // Unlike in loginAsUser, nothing is caught here: a failure of the check or of the update below
    // reaches the caller.
    const bool matches = co_await verifyPassword(password, company.password);
    if (!self || !matches)
        co_return false;
    if (!isPasswordHash(company.password)) {
        company.password = co_await hashPassword(password);
        co_await data::CompanyRepository().updateCompanyRecord(company);
        if (!self)
            co_return false;
    }
    // No user is passed, which makes beginSession treat this as the owner's session.
    co_await beginSession(std::move(company), std::nullopt, page::dashboard);
    co_return true;
}

QCoro::Task<void> SessionState::logout()
{
    QPointer<SessionState> self(this);
    // Logged while the session is still set, because logActivity takes the company and the
    // username from it.
    if (m_currentUser) {
        const QString username = m_currentUser->username;
        co_await logActivity(QStringLiteral("LOGOUT"), QStringLiteral("User logged out: ") + username);
        if (!self)
            co_return;
    }

    platform::Preferences* preferences = co_await platform::Preferences::instance();
    // Cleared first: restoreSession stops at this flag, so the session stays ended even if
    // removing the token fails below, which is why that failure is only printed.
    co_await writePreference(*preferences, prefs::isLoggedIn, false);
    co_await removePreference(*preferences, prefs::loggedInCompanyId);
    co_await removePreference(*preferences, prefs::loggedInUserId);
    try {
        co_await removeSessionToken();
    } catch (const std::exception& error) {
        platform::consoleLine(QStringLiteral("Error removing the session: ") + platform::describeError(error));
    }
    // The session in memory ends last. If a preference write above throws, the user is still
    // logged in here.
    if (self)
        setSession(std::nullopt, std::nullopt, page::dashboard);
}

QCoro::Task<void> SessionState::logActivity(QString actionType, QString details)
{
    // Without a company that has an id there is nothing to file the entry under, so the call does
    // nothing.
    if (!m_currentCompany || !m_currentCompany->id)
        co_return;
    const QString username = m_currentUser ? m_currentUser->username : m_currentCompany->username;
    co_await writeActivity(*m_currentCompany->id, username, std::move(actionType), std::move(details));
}

// Takes the company and username as arguments because beginSession logs before the session is set.
// A failed insert is printed and goes no further, so logging cannot stop a login or a logout.
QCoro::Task<void> SessionState::writeActivity(qint64 companyId, QString username, QString actionType, QString details)
{
    data::ActivityLogEntry entry{
        .companyId = companyId,
        .username = std::move(username),
        .actionType = std::move(actionType),
        .details = std::move(details),
        .timestamp = QDateTime::currentDateTime(),
    };
    try {
        const data::ActivityLogRepository log;
        auto inserting = log.insertActivityLog(std::move(entry));
        co_await inserting;
    } catch (const std::exception& error) {
        platform::consoleLine(QStringLiteral("Error logging activity: ") + platform::describeError(error));
    }
}

void SessionState::noteSessionsNotRemembered()
{
    // Told once for the life of this object, however many logins follow.
    if (m_toldSessionsNotRemembered)
        return;
    m_toldSessionsNotRemembered = true;
    platform::consoleLine(
        QStringLiteral("No protected storage on this PC: logins will not be remembered after the application closes."));
}

// Sets the session only when every check passes; each early return leaves it as it was. The
// company and user are read again from the database, so changes made since the login are picked
// up.
QCoro::Task<void> SessionState::restoreSession()
{
    QPointer<SessionState> self(this);
    platform::Preferences* preferences = co_await platform::Preferences::instance();
    const std::optional<qint64> companyId = readPreference(*preferences, prefs::loggedInCompanyId);
    if (!readPreference(*preferences, prefs::isLoggedIn).value_or(false) || !companyId)
        co_return;
    // Absent for an owner's login. The token is checked against this same pair of company and
    // user.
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
        // A user who no longer exists ends the restore; falling through to the owner would give
        // the session the owner's rights.
        if (!self || !user)
            co_return;
    } else {
        user = companyOwner(*company);
    }
    // Set directly and not through setSession, so the current page stays where it is, and the
    // company is announced without comparing it with an earlier one.
    m_currentCompany = company;
    m_currentUser = user;
    emit sessionChanged();
    emit currentCompanyChanged(*companyId);
}

// Refreshes the session's company from newly loaded rows. The id stays the same, so sessionChanged
// is emitted but currentCompanyChanged is not, and the current user is left alone.
void SessionState::takeCompanyRow(const QList<data::Company>& companies)
{
    if (!m_currentCompany || !m_currentCompany->id)
        return;
    const qint64 id = *m_currentCompany->id;
    const auto found =
        std::find_if(companies.cbegin(), companies.cend(), [id](const data::Company& c) { return c.id == id; });
    // A list without the current company leaves the session untouched; it does not log anyone out.
    if (found == companies.cend())
        return;
    m_currentCompany = *found;
    emit sessionChanged();
}

std::optional<data::CompanyId> SessionState::currentCompanyId() const
{
    if (!m_currentCompany || !m_currentCompany->id)
        return std::nullopt;
    return data::CompanyId(*m_currentCompany->id);
}

} // namespace larkmend::shell
