/*
 * Ties a stored session to one company and one user by a keyed hash kept in the secret store.
 * Storing creates the key if there is none yet, then writes the hash; checking computes the hash
 * again from the stored key and compares the two. Removal deletes the hash but leaves the key, so
 * the next login reuses it.
 */
#include "shell/session_token.h"

#include "platform/crypto.h"
#include "platform/secret_store.h"

namespace larkmend::shell {

namespace {

const QString kKeyName = QStringLiteral("sessionKey");
const QString kTokenName = QStringLiteral("sessionToken");

QByteArray sessionSubject(qint64 companyId, std::optional<qint64> userId)
{
    // Company 7 with user 3 gives "7:3"; without a user id it gives "7:owner", which no numeric id
    // can equal.
    return QByteArray::number(companyId) + ':' + (userId ? QByteArray::number(*userId) : QByteArray("owner"));
}

QString tokenFor(const QString& key, qint64 companyId, std::optional<qint64> userId)
{
    return QString::fromLatin1(
        platform::hmacSha256(QByteArray::fromBase64(key.toLatin1()), sessionSubject(companyId, userId)).toHex());
}

} // namespace

QCoro::Task<void> storeSessionToken(qint64 companyId, std::optional<qint64> userId)
{
    platform::SecretStore& store = platform::SecretStore::instance();
    std::optional<QString> key = co_await store.read(kKeyName);
    if (!key || key->isEmpty()) {
        key = QString::fromLatin1(platform::randomBytes(32).toBase64());
        co_await store.write(kKeyName, *key);
    }
    const QString token = tokenFor(*key, companyId, userId);
    co_await store.write(kTokenName, token);
}

QCoro::Task<bool> hasValidSessionToken(qint64 companyId, std::optional<qint64> userId)
{
    platform::SecretStore& store = platform::SecretStore::instance();
    const std::optional<QString> key = co_await store.read(kKeyName);
    const std::optional<QString> token = co_await store.read(kTokenName);
    if (!key || key->isEmpty() || !token)
        co_return false;
    co_return platform::constantTimeEquals(tokenFor(*key, companyId, userId).toLatin1(), token->toLatin1());
}

QCoro::Task<void> removeSessionToken()
{
    co_await platform::SecretStore::instance().remove(kTokenName);
}

} // namespace larkmend::shell
