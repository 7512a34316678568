/*
 * Derives and checks salted PBKDF2 password texts. hashPassword and verifyPassword run hashNow and
 * verifyNow on Qt's global thread pool and suspend their callers until the result is there.
 * isPasswordHash recognises the stored form by its shape, which decides whether verifyNow derives
 * a digest or compares the texts directly.
 */
#include "shell/password_hash.h"

#include "platform/crypto.h"

#include <QCoroFuture>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>

namespace larkmend::shell {

namespace {

const QString kMethod = QStringLiteral("pbkdf2-sha256");
constexpr int kIterations = 210'000;
constexpr int kSaltBytes = 16;
constexpr int kDigestBytes = 32;

QString hashNow(const QString& password)
{
    const QByteArray salt = platform::randomBytes(kSaltBytes);
    const QByteArray digest = platform::pbkdf2Sha256(password.toUtf8(), salt, kIterations, kDigestBytes);
    return QStringList{kMethod, QString::number(kIterations), QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(digest.toBase64())}
        .join(QLatin1Char('$'));
}

bool verifyNow(const QString& password, const QString& stored)
{
    if (!isPasswordHash(stored))
        return platform::constantTimeEquals(password.toUtf8(), stored.toUtf8());
    // The shape test found exactly three separators, so the split gives four parts and the indexes
    // below exist.
    const QStringList parts = stored.split(QLatin1Char('$'));
    bool ok = false;
    // The count comes from the stored text, not from kIterations, so changing the constant leaves
    // existing hashes verifiable.
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray digest = QByteArray::fromBase64(parts[3].toLatin1());
    if (salt.isEmpty() || digest.isEmpty())
        return false;
    return platform::constantTimeEquals(platform::pbkdf2Sha256(password.toUtf8(), salt, iterations, int(digest.size())),
                                        digest);
}

} // namespace

bool isPasswordHash(const QString& stored)
{
    // Base64 has no '$', so the separators between the four parts are the only ones.
    return stored.startsWith(kMethod + QLatin1Char('$')) && stored.count(QLatin1Char('$')) == 3;
}

QCoro::Task<QString> hashPassword(QString password)
{
    QFuture<QString> hashing = QtConcurrent::run(hashNow, password);
    co_return co_await hashing;
}

QCoro::Task<bool> verifyPassword(QString password, QString stored)
{
    QFuture<bool> verifying = QtConcurrent::run(verifyNow, password, stored);
    co_return co_await verifying;
}

} // namespace larkmend::shell
