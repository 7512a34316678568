// The session operations of AppState: login, logout and the activity log.

#include "shell/app_state.h"

#include "data/app_database.h"
#include "data/company_repository.h"
#include "data/date_time_text.h"
#include "data/user_repository.h"
#include "platform/app_error.h"
#include "platform/console.h"
#include "platform/preferences.h"
#include "shell/password_hash.h"
#include "shell/session_token.h"
#include "shell/sync_services.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>

namespace larkmend::shell {

namespace {

constexpr int kLoginBackupDelayMs = 2000;

// The owner signs in with the company's own credentials and becomes a user that is never stored.
data::User ownerOf(const data::Company& company)
{
    data::User owner;
    owner.companyId = company.id.value_or(0);
    owner.fullName = company.name;
    owner.mobile = company.mobile;
    owner.email = company.email;
    owner.username = company.username;
    owner.password = company.password;
    owner.role = QStringLiteral("Admin");
    owner.permissions = {QStringLiteral("all")};
    owner.createdAt = company.createdAt;
    return owner;
}

QString startPageFor(const data::User& user)
{
    return user.role == QLatin1String("Technician") ? QStringLiteral("inwards") : QStringLiteral("dashboard");
}

} // namespace

void AppState::setSession(std::optional<data::Company> company, std::optional<data::User> user, QString pageKey)
{
    const qint64 previousCompanyId = m_currentCompany ? m_currentCompany->id.value_or(-1) : -1;
    m_currentCompany = std::move(company);
    m_currentUser = std::move(user);
    m_pageKey = std::move(pageKey);
    // A page that stays on screen across a session change is built anew, so it never shows the previous
    // company's data.
    ++m_pageReselectionCount;
    emit changed();
    const qint64 companyId = m_currentCompany ? m_currentCompany->id.value_or(-1) : -1;
    if (companyId != previousCompanyId)
        emit currentCompanyChanged(companyId);
}

// The keys that carry the session across a restart, and the token without which they restore nothing.
QCoro::Task<void> AppState::storeSession(qint64 companyId, std::optional<qint64> userId)
{
    platform::Preferences* preferences = co_await platform::Preferences::instance();
    co_await preferences->setBool(QStringLiteral("isLoggedIn"), true);
    co_await preferences->setInt(QStringLiteral("loggedInCompanyId"), companyId);
    if (userId)
        co_await preferences->setInt(QStringLiteral("loggedInUserId"), *userId);
    else
        co_await preferences->remove(QStringLiteral("loggedInUserId"));
    try {
        co_await storeSessionToken(companyId, userId);
    } catch (const std::exception& error) {
        // The session works; only its restore after a restart needs the token.
        platform::consoleLine(QStringLiteral("Error storing the session: ") + platform::describeError(error));
    }
}

QCoro::Task<void> AppState::beginSession(data::Company company, std::optional<data::User> user, QString pageKey)
{
    QPointer<AppState> self(this);
    const qint64 companyId = company.id.value_or(0);
    const std::optional<qint64> userId = user ? user->id : std::nullopt;
    const data::User loggedIn = user.value_or(ownerOf(company));
    setSession(std::move(company), std::move(user), std::move(pageKey));
    co_await storeSession(companyId, userId);
    if (!self)
        co_return;

    const QString details = userId ? QStringLiteral("User logged in: %1 (%2)").arg(loggedIn.username, loggedIn.role)
                                   : QStringLiteral("Company owner logged in: ") + loggedIn.username;
    co_await logActivity(QStringLiteral("LOGIN"), details);
    if (!self)
        co_return;
    QTimer::singleShot(kLoginBackupDelayMs, this, [] {
        if (SyncServices* services = SyncServices::instance())
            services->scheduleAutoBackupCheck();
    });
}

QCoro::Task<bool> AppState::login(QString companyName, QString username, QString password)
{
    QPointer<AppState> self(this);
    const data::CompanyRepository companies;
    const std::optional<data::Company> company = co_await companies.findCompanyByName(companyName);
    if (!self || !company)
        co_return false;
    const QString trimmed = username.trimmed();
    const bool asUser = co_await loginAsUser(*company, trimmed, password);
    if (!self)
        co_return false;
    if (asUser)
        co_return true;
    const bool asOwner = co_await loginAsOwner(*company, trimmed, password);
    co_return asOwner;
}

QCoro::Task<bool> AppState::loginAsUser(data::Company company, QString username, QString password)
{
    QPointer<AppState> self(this);
    std::optional<data::User> user;
    try {
        const sqlite::Database db = co_await data::AppDatabase::instance().getDatabase();
        QVariantList args{company.id.value_or(0), username};
        const sqlite::Rows rows = co_await db.rawQuery(
            QStringLiteral("SELECT * FROM users WHERE company_id = ? AND username = ? LIMIT 1"), std::move(args));
        if (rows.isEmpty())
            co_return false;
        user = data::User::fromRow(rows.first());
        const bool matches = co_await verifyPassword(password, user->password);
        if (!matches)
            co_return false;
        if (!isPasswordHash(user->password)) {
            user->password = co_await hashPassword(password);
            co_await data::UserRepository().updateUserRecord(*user);
        }
    } catch (const std::exception& error) {
        platform::consoleLine(QStringLiteral("Error authenticating in users table: ") + platform::describeError(error));
        co_return false;
    }
    if (!self)
        co_return false;
    const QString page = startPageFor(*user);
    co_await beginSession(std::move(company), std::move(user), page);
    co_return true;
}

QCoro::Task<bool> AppState::loginAsOwner(data::Company company, QString username, QString password)
{
    QPointer<AppState> self(this);
    if (company.username != username)
        co_return false;
    const bool matches = co_await verifyPassword(password, company.password);
    if (!self || !matches)
        co_return false;
    if (!isPasswordHash(company.password)) {
        company.password = co_await hashPassword(password);
        co_await data::CompanyRepository().updateCompanyRecord(company);
        if (!self)
            co_return false;
    }
    co_await beginSession(std::move(company), std::nullopt, QStringLiteral("dashboard"));
    co_return true;
}

QCoro::Task<void> AppState::logout()
{
    QPointer<AppState> self(this);
    if (m_currentUser) {
        const QString username = m_currentUser->username;
        co_await logActivity(QStringLiteral("LOGOUT"), QStringLiteral("User logged out: ") + username);
        if (!self)
            co_return;
    }
    setSession(std::nullopt, std::nullopt, QStringLiteral("dashboard"));

    platform::Preferences* preferences = co_await platform::Preferences::instance();
    co_await preferences->setBool(QStringLiteral("isLoggedIn"), false);
    co_await preferences->remove(QStringLiteral("loggedInCompanyId"));
    co_await preferences->remove(QStringLiteral("loggedInUserId"));
    try {
        co_await removeSessionToken();
    } catch (const std::exception& error) {
        platform::consoleLine(QStringLiteral("Error removing the session: ") + platform::describeError(error));
    }
}

QCoro::Task<void> AppState::logActivity(QString actionType, QString details)
{
    if (!m_currentCompany || !m_currentCompany->id)
        co_return;
    const QString username = m_currentUser ? m_currentUser->username : m_currentCompany->username;
    sqlite::Row row{{QStringLiteral("company_id"), *m_currentCompany->id},
                    {QStringLiteral("username"), username},
                    {QStringLiteral("action_type"), actionType},
                    {QStringLiteral("details"), details},
                    {QStringLiteral("timestamp"), data::dateTimeText({QDateTime::currentDateTime()})}};
    try {
        const sqlite::Database db = co_await data::AppDatabase::instance().getDatabase();
        co_await db.insert(QStringLiteral("activity_logs"), std::move(row));
    } catch (const std::exception& error) {
        platform::consoleLine(QStringLiteral("Error logging activity: ") + platform::describeError(error));
    }
}

} // namespace larkmend::shell
