#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace larkmend::platform {

// The operating system's protected per-user storage for secrets (keys, tokens). Secrets never go to the
// preferences store or the console.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    // Absent when the store holds nothing under `key` (or the system has no protected storage).
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;
    // Whether the system offers protected storage at all; without it nothing is kept and writes fail.
    virtual bool isAvailable() const { return true; }

    // The process's store: the system's (Windows's per-user data protection, the keychain elsewhere) unless a
    // test put another in its place.
    static SecretStore& instance();
    // Tests: use `store` (not owned) until called again with nullptr.
    static void setInstanceForTests(SecretStore* store);
};

} // namespace larkmend::platform
