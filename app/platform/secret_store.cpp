#include "platform/secret_store.h"

#include "platform/app_error.h"

#ifdef Q_OS_WIN
#include "platform/windows/protected_data.h"

#include <QSettings>
#else
#include <QCoroSignal>
#include <qt6keychain/keychain.h>
#endif

namespace larkmend::platform {

namespace {

#ifdef Q_OS_WIN

// Each secret is protected for the current Windows user and PC by the system, and the protected bytes are kept
// under the user's own registry key: no other user, and no other PC, can read them back.
class ProtectedDataSecretStore : public SecretStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        const QByteArray blob = QByteArray::fromBase64(settings().value(key).toByteArray());
        if (blob.isEmpty())
            co_return std::nullopt;
        const std::optional<std::string> plain = windows::unprotectForUser(blob.toStdString());
        if (!plain)
            throw AppError(QStringLiteral("Cannot read from the protected storage: the system refused the value"));
        co_return QString::fromStdString(*plain);
    }

    QCoro::Task<void> write(QString key, QString value) override
    {
        const std::optional<std::string> blob = windows::protectForUser(value.toStdString());
        if (!blob)
            throw AppError(QStringLiteral("Cannot write to the protected storage: the system refused the value"));
        QSettings store = settings();
        store.setValue(key, QByteArray::fromStdString(*blob).toBase64());
        store.sync();
        if (store.status() != QSettings::NoError)
            throw AppError(QStringLiteral("Cannot write to the protected storage"));
        co_return;
    }

    QCoro::Task<void> remove(QString key) override
    {
        QSettings store = settings();
        store.remove(key);
        co_return;
    }

private:
    static QSettings settings()
    {
        return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Larkmend"),
                         QStringLiteral("Secrets"));
    }
};

using SystemSecretStore = ProtectedDataSecretStore;

#else

const QString kService = QStringLiteral("Larkmend");

// Runs a keychain job to its end; the caller owns the job.
QCoro::Task<void> finish(QKeychain::Job* job)
{
    job->setAutoDelete(false);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
}

// The keychain lives behind the session's message bus; without one there is no protected
// storage at all (a server, a bare X session), which reads as empty rather than as a failure.
bool hasBackend()
{
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
}

class KeychainSecretStore : public SecretStore {
public:
    bool isAvailable() const override { return hasBackend(); }

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        if (!hasBackend())
            co_return std::nullopt;
        QKeychain::ReadPasswordJob job(kService);
        job.setKey(key);
        co_await finish(&job);
        switch (job.error()) {
        case QKeychain::NoError:
            co_return job.textData();
        case QKeychain::EntryNotFound:
        case QKeychain::NoBackendAvailable:
            co_return std::nullopt;
        default:
            throw AppError(QStringLiteral("Cannot read from the protected storage: ") + job.errorString());
        }
    }

    QCoro::Task<void> write(QString key, QString value) override
    {
        if (!hasBackend())
            throw AppError(QStringLiteral("No protected storage is available on this system"));
        QKeychain::WritePasswordJob job(kService);
        job.setKey(key);
        job.setTextData(value);
        co_await finish(&job);
        if (job.error() != QKeychain::NoError)
            throw AppError(QStringLiteral("Cannot write to the protected storage: ") + job.errorString());
    }

    QCoro::Task<void> remove(QString key) override
    {
        if (!hasBackend())
            co_return;
        QKeychain::DeletePasswordJob job(kService);
        job.setKey(key);
        co_await finish(&job);
        if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
            throw AppError(QStringLiteral("Cannot remove from the protected storage: ") + job.errorString());
    }
};

using SystemSecretStore = KeychainSecretStore;

#endif

SecretStore*& testStore()
{
    static SecretStore* store = nullptr;
    return store;
}

} // namespace

SecretStore& SecretStore::instance()
{
    if (testStore())
        return *testStore();
    static SystemSecretStore system;
    return system;
}

void SecretStore::setInstanceForTests(SecretStore* store)
{
    testStore() = store;
}

} // namespace larkmend::platform
