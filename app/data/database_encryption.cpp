#include "data/database_encryption.h"

#include "platform/app_error.h"
#include "platform/console.h"

#include <QCoroFuture>
#include <QFile>
#include <QSaveFile>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>

namespace larkmend::data {

namespace {

const QByteArray kMagic = QByteArrayLiteral("LMENC");
// Large enough to keep the cipher busy, small enough that a file of any size costs the same memory.
constexpr int kChunkSize = 1 << 20;
constexpr int kBlockSize = 16;

enum class Direction { Encrypt, Decrypt };

// What a rewrite on the worker came to; the error is rethrown to the awaiting caller.
struct Outcome {
    bool rewritten = false;
    std::exception_ptr error;
};

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

std::atomic<qint64>& writeLimit()
{
    static std::atomic<qint64> limit{-1};
    return limit;
}

// One thread, so that two rewrites of a database file never overlap and a check sees the finished file.
QThreadPool& databaseFilePool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool();
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}

QByteArray repeatedPassphrase(const QString& passphrase, int length)
{
    const QByteArray bytes = passphrase.toUtf8();
    if (bytes.isEmpty())
        throw platform::AppError(QStringLiteral("The database passphrase is empty"));
    QByteArray repeated(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i)
        repeated[i] = bytes[i % bytes.size()];
    return repeated;
}

bool startsWithMagic(QFile& file)
{
    return file.peek(kMagic.size()) == kMagic;
}

platform::AppError cannotWrite(const QString& path, const QString& reason)
{
    return platform::AppError(QStringLiteral("Cannot write %1: %2").arg(path, reason));
}

platform::AppError cannotDecrypt(const QString& path)
{
    return platform::AppError(QStringLiteral("Cannot decrypt %1: wrong passphrase or damaged file").arg(path));
}

// Streams the file at `path` through the cipher into a temporary file beside `targetPath` that is renamed
// over it only once complete and flushed. Returns false when there was nothing to do.
bool rewrite(const QString& path, const QString& targetPath, Direction direction, const QByteArray& key,
             const QByteArray& iv)
{
    QFile source(path);
    if (!source.exists())
        return false;
    if (!source.open(QIODevice::ReadOnly))
        throw platform::AppError(QStringLiteral("Cannot read %1: %2").arg(path, source.errorString()));
    const bool encrypted = startsWithMagic(source);
    if (encrypted == (direction == Direction::Encrypt))
        return false;

    QSaveFile target(targetPath);
    if (!target.open(QIODevice::WriteOnly))
        throw cannotWrite(targetPath, target.errorString());
    qint64 written = 0;
    const auto write = [&](const char* data, qint64 size) {
        const qint64 limit = writeLimit();
        const qint64 allowed = limit < 0 ? size : std::clamp<qint64>(limit - written, 0, size);
        if (target.write(data, allowed) != allowed)
            throw cannotWrite(targetPath, target.errorString());
        if (allowed < size)
            throw cannotWrite(targetPath, QStringLiteral("No space left on device"));
        written += size;
    };
    // Decrypted bytes must be a database: a wrong passphrase whose padding happens to check gives anything
    // else. Compared as the bytes arrive, so a wrong key fails on the first chunk.
    const auto writePlain = [&](const char* data, qint64 size) {
        if (written < kSqliteHeader.size()) {
            const qint64 compared = std::min<qint64>(size, kSqliteHeader.size() - written);
            if (QByteArrayView(data, compared) != QByteArrayView(kSqliteHeader).sliced(written, compared))
                throw cannotDecrypt(path);
        }
        write(data, size);
    };

    const CipherContext cipher(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.constData());
    const auto* ivBytes = reinterpret_cast<const unsigned char*>(iv.constData());
    if (!cipher || !EVP_CipherInit_ex(cipher.get(), EVP_aes_256_cbc(), nullptr, keyBytes, ivBytes,
                                      direction == Direction::Encrypt ? 1 : 0))
        throw platform::AppError(QStringLiteral("Cannot start the cipher for %1").arg(path));

    if (direction == Direction::Encrypt)
        write(kMagic.constData(), kMagic.size());
    else
        source.skip(kMagic.size());
    QByteArray input(kChunkSize, Qt::Uninitialized);
    QByteArray output(kChunkSize + kBlockSize, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(output.data());
    for (;;) {
        const qint64 read = source.read(input.data(), kChunkSize);
        if (read < 0)
            throw platform::AppError(QStringLiteral("Cannot read %1: %2").arg(path, source.errorString()));
        int produced = 0;
        const bool ok = read > 0
                            ? EVP_CipherUpdate(cipher.get(), out, &produced,
                                               reinterpret_cast<const unsigned char*>(input.constData()), int(read))
                            : EVP_CipherFinal_ex(cipher.get(), out, &produced);
        if (!ok) // only a decryption fails here: bad padding or a cut-off last block
            throw cannotDecrypt(path);
        if (direction == Direction::Encrypt)
            write(output.constData(), produced);
        else
            writePlain(output.constData(), produced);
        if (read == 0)
            break;
    }
    // An empty file is a valid empty database; anything shorter than the header is not.
    if (direction == Direction::Decrypt && written > 0 && written < kSqliteHeader.size())
        throw cannotDecrypt(path);

    // Windows cannot rename over a file that is still open.
    source.close();
    if (!target.commit())
        throw cannotWrite(targetPath, target.errorString());
    return true;
}

// Returns whether the file was rewritten.
QCoro::Task<bool> rewriteInto(QString path, QString targetPath, QString passphrase, Direction direction)
{
    const QByteArray key = deriveDatabaseKey(passphrase);
    const QByteArray iv = deriveDatabaseIv(passphrase);
    QFuture<Outcome> rewriting = QtConcurrent::run(&databaseFilePool(), [path, targetPath, direction, key, iv] {
        Outcome outcome;
        try {
            outcome.rewritten = rewrite(path, targetPath, direction, key, iv);
        } catch (...) {
            outcome.error = std::current_exception();
        }
        return outcome;
    });
    const Outcome outcome = co_await rewriting;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return outcome.rewritten;
}

QCoro::Task<void> rewriteInPlace(QString path, QString passphrase, Direction direction)
{
    QString target = path;
    auto rewriting = rewriteInto(path, std::move(target), std::move(passphrase), direction);
    const bool rewritten = co_await rewriting;
    if (rewritten)
        platform::consoleLine((direction == Direction::Encrypt ? QStringLiteral("Database encrypted at rest: ")
                                                               : QStringLiteral("Database decrypted from rest: ")) +
                              path);
}

} // namespace

QCoro::Task<void> encryptDatabaseFile(QString path, QString passphrase)
{
    return rewriteInPlace(std::move(path), std::move(passphrase), Direction::Encrypt);
}

QCoro::Task<void> decryptDatabaseFile(QString path, QString passphrase)
{
    return rewriteInPlace(std::move(path), std::move(passphrase), Direction::Decrypt);
}

QCoro::Task<bool> decryptDatabaseFileInto(QString path, QString targetPath, QString passphrase)
{
    return rewriteInto(std::move(path), std::move(targetPath), std::move(passphrase), Direction::Decrypt);
}

QCoro::Task<bool> isEncryptedDatabaseFile(QString path)
{
    QFuture<bool> checking = QtConcurrent::run(&databaseFilePool(), [path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) && startsWithMagic(file);
    });
    co_return co_await checking;
}

QByteArray deriveDatabaseKey(const QString& passphrase)
{
    return repeatedPassphrase(passphrase, 32);
}

QByteArray deriveDatabaseIv(const QString& passphrase)
{
    return repeatedPassphrase(passphrase, kBlockSize);
}

void setDatabaseFileWriteLimitForTests(std::optional<qint64> bytes)
{
    writeLimit() = bytes.value_or(-1);
}

} // namespace larkmend::data
