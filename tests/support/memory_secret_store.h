#pragma once

#include "platform/secret_store.h"

#include <QHash>

namespace larkmend::test {

// The protected storage of a test: a map in memory, installed for the lifetime of the object.
class MemorySecretStore : public platform::SecretStore {
public:
    MemorySecretStore() { platform::SecretStore::setInstanceForTests(this); }
    ~MemorySecretStore() override { platform::SecretStore::setInstanceForTests(nullptr); }

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        co_return m_values.contains(key) ? std::optional(m_values.value(key)) : std::nullopt;
    }
    QCoro::Task<void> write(QString key, QString value) override
    {
        m_values.insert(key, value);
        co_return;
    }
    QCoro::Task<void> remove(QString key) override
    {
        m_values.remove(key);
        co_return;
    }

    QHash<QString, QString> values() const { return m_values; }

private:
    QHash<QString, QString> m_values;
};

} // namespace larkmend::test
