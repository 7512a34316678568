#include "data/database_passphrase.h"

#include "platform/app_error.h"
#include "platform/secret_store.h"

namespace larkmend::data {

namespace {
// The default shared by every installation that has not been given a passphrase of its own.
const QString kDefaultDatabasePassphrase = QStringLiteral("LarkmendAtRestKey#26");
} // namespace

QCoro::Task<QString> databasePassphrase()
{
    const std::optional<QString> stored =
        co_await platform::SecretStore::instance().read(QStringLiteral("databasePassphrase"));
    const QString passphrase = stored.value_or(kDefaultDatabasePassphrase);
    if (passphrase.isEmpty())
        throw platform::AppError(QStringLiteral("The database passphrase is empty: the database cannot be encrypted "
                                                "or decrypted until one is set"));
    co_return passphrase;
}

} // namespace larkmend::data
