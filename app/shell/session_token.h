#pragma once

#include <QCoroTask>

#include <optional>

namespace larkmend::shell {

// A stored session is restored only with the token that its login created: an HMAC-SHA-256 over the company
// and the user (or the owner) with a key of this installation. Key and token live in the protected storage,
// so editing the preferences alone never opens a company.
QCoro::Task<void> storeSessionToken(qint64 companyId, std::optional<qint64> userId);
QCoro::Task<bool> hasValidSessionToken(qint64 companyId, std::optional<qint64> userId);
QCoro::Task<void> removeSessionToken();

} // namespace larkmend::shell
