#include "platform/secret_store.h"

#include "platform/app_error.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

namespace larkmend::platform {

namespace {

const QString kService = QStringLiteral("Larkmend");

// Runs a keychain job to its end; the caller owns the job.
QCoro::Task<void> finish(QKeychain::Job* job)
{
    job->setAutoDelete(false);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
}

// Outside Windows the keychain lives behind the session's message bus; without one there is no protected
// storage at all (a server, a bare X session), which reads as empty rather than as a failure.
bool hasBackend()
{
#ifdef Q_OS_WIN
    return true;
#else
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
#endif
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
    static KeychainSecretStore keychain;
    return keychain;
}

void SecretStore::setInstanceForTests(SecretStore* store)
{
    testStore() = store;
}

} // namespace larkmend::platform
