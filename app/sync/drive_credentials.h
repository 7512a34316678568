#pragma once

#include "sync/oauth_loopback_flow.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace larkmend::sync {

// The Drive credentials kept between runs, under "google_drive_credentials" in the protected storage only:
// a JSON object {"accessToken": {"type", "data", "expiry" (ISO 8601, UTC)}, "refreshToken" (left out when
// none), "idToken" (text or null), "scopes"}. A plain value that an older version left under that key in the
// preferences is moved into the protected storage and erased from the preferences.

QString credentialsJson(const OAuthTokens& tokens);
// Raises an AppError (without the text) when the JSON is not credentials.
OAuthTokens credentialsFromJson(const QString& json);

// The stored JSON text; none when nothing is stored.
QCoro::Task<std::optional<QString>> readStoredCredentials();
QCoro::Task<void> storeCredentials(OAuthTokens tokens);
QCoro::Task<void> removeStoredCredentials();

} // namespace larkmend::sync
