/*
 * Turns the OAuth tokens into JSON text and back, and keeps that text under one key in the
 * protected storage. Reading asks the protected storage first and falls back to a plain value in
 * the preferences, which it erases once found. Parsing is separate from reading, so a caller gets
 * the raw text and passes it to credentialsFromJson, which raises when the text is unusable.
 */
#include "sync/drive_credentials.h"

#include "platform/app_error.h"
#include "platform/preferences.h"
#include "platform/secret_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace larkmend::sync {

namespace {

const QString kCredentialsKey = QStringLiteral("google_drive_credentials");

} // namespace

QString credentialsJson(const OAuthTokens& tokens)
{
    // The expiry is written in UTC so that its text ends in "Z" and reads back as the same instant
    // after a change of the computer's time zone.
    QJsonObject credentials{
        {QStringLiteral("accessToken"),
         QJsonObject{{QStringLiteral("type"), tokens.tokenType},
                     {QStringLiteral("data"), tokens.accessToken},
                     {QStringLiteral("expiry"), tokens.expiry.toUTC().toString(Qt::ISODateWithMs)}}},
        {QStringLiteral("idToken"), tokens.idToken ? QJsonValue(*tokens.idToken) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("scopes"), QJsonArray::fromStringList(tokens.scopes)}};
    if (!tokens.refreshToken.isEmpty())
        credentials.insert(QStringLiteral("refreshToken"), tokens.refreshToken);
    return QString::fromUtf8(QJsonDocument(credentials).toJson(QJsonDocument::Compact));
}

OAuthTokens credentialsFromJson(const QString& json)
{
    const QJsonObject credentials = QJsonDocument::fromJson(json.toUtf8()).object();
    const QJsonObject access = credentials.value(QStringLiteral("accessToken")).toObject();
    OAuthTokens tokens;
    tokens.tokenType = access.value(QStringLiteral("type")).toString(QStringLiteral("Bearer"));
    tokens.accessToken = access.value(QStringLiteral("data")).toString();
    tokens.expiry = QDateTime::fromString(access.value(QStringLiteral("expiry")).toString(), Qt::ISODateWithMs);
    tokens.refreshToken = credentials.value(QStringLiteral("refreshToken")).toString();
    if (const QJsonValue id = credentials.value(QStringLiteral("idToken")); id.isString())
        tokens.idToken = id.toString();
    for (const QJsonValue scope : credentials.value(QStringLiteral("scopes")).toArray())
        tokens.scopes.append(scope.toString());
    // Text that is not JSON leaves the fields empty and is caught here as well. A missing refresh
    // token is accepted, since credentialsJson leaves out an empty one.
    if (tokens.accessToken.isEmpty() || !tokens.expiry.isValid())
        throw platform::AppError(QStringLiteral("The stored Google Drive credentials cannot be read."));
    return tokens;
}

QCoro::Task<std::optional<QString>> readStoredCredentials()
{
    platform::SecretStore& secrets = platform::SecretStore::instance();
    auto reading = secrets.read(kCredentialsKey);
    std::optional<QString> stored = co_await reading;
    if (stored)
        co_return stored;
    platform::Preferences* preferences = co_await platform::Preferences::instance();
    const std::optional<QString> plain = preferences->getString(kCredentialsKey);
    if (!plain)
        co_return std::nullopt;
    // Moved only where it can be kept protected; without protected storage it is used once and erased.
    if (secrets.isAvailable()) {
        // Written before the plain value is erased: should the write raise, the preferences still
        // hold the credentials for the next attempt.
        auto moving = secrets.write(kCredentialsKey, *plain);
        co_await moving;
    }
    co_await preferences->remove(kCredentialsKey);
    co_return plain;
}

QCoro::Task<void> storeCredentials(OAuthTokens tokens)
{
    auto writing = platform::SecretStore::instance().write(kCredentialsKey, credentialsJson(tokens));
    co_await writing;
}

QCoro::Task<void> removeStoredCredentials()
{
    auto removing = platform::SecretStore::instance().remove(kCredentialsKey);
    co_await removing;
    // The plain copy has to go too, or the next readStoredCredentials would find it and bring the
    // removed credentials back.
    platform::Preferences* preferences = co_await platform::Preferences::instance();
    if (preferences->contains(kCredentialsKey))
        co_await preferences->remove(kCredentialsKey);
}

} // namespace larkmend::sync
