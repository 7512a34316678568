#include "platform/crypto.h"

#include "platform/app_error.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

namespace larkmend::platform {

namespace {

// OpenSSL frees its state from an exit handler unless told otherwise, and a pool thread that used it and ends
// after that handler ran (the thread pool's threads end while the process exits) then crashes in OpenSSL's
// per-thread cleanup. The process's memory goes back to the system at exit anyway, so OpenSSL is set up without
// the handler before anything else in the process can set it up with one.
[[maybe_unused]] const bool kOpenSslReady = OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;

} // namespace

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), count) != 1)
        throw AppError(QStringLiteral("The system could not supply random bytes"));
    return bytes;
}

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length)
{
    QByteArray key(length, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), iterations,
                          EVP_sha256(), length, reinterpret_cast<unsigned char*>(key.data())) != 1)
        throw AppError(QStringLiteral("Key derivation failed"));
    return key;
}

QByteArray hmacSha256(const QByteArray& key, const QByteArray& message)
{
    QByteArray digest(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.constData(), int(key.size()),
              reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()),
              reinterpret_cast<unsigned char*>(digest.data()), &length))
        throw AppError(QStringLiteral("Message authentication failed"));
    digest.truncate(int(length));
    return digest;
}

bool constantTimeEquals(const QByteArray& a, const QByteArray& b)
{
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

} // namespace larkmend::platform
