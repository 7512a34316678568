#pragma once

#include "platform/app_error.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace larkmend::sync {

// An OAuth 2.0 client of the installed-application kind: its id and secret and the service's two addresses.
struct OAuthClient {
    QString clientId;
    QString clientSecret;
    QUrl authorizationEndpoint;
    QUrl tokenEndpoint;
};

// The token service answered and refused (a revoked or expired grant), as opposed to not being reached.
class TokenRefusedError : public platform::AppError {
public:
    using AppError::AppError;
};

// What a sign-in yields. No member is ever written to the console.
struct OAuthTokens {
    QString tokenType;
    QString accessToken;
    QDateTime expiry;     // UTC
    QString refreshToken; // empty when the service gave none
    std::optional<QString> idToken;
    QStringList scopes;

    // Whether the access token is past its expiry, or close enough to it that a request could outlive it.
    bool accessTokenExpired(const QDateTime& now) const;
};

// Proof Key for Code Exchange: the verifier is 32 random bytes in base64url (43 characters), the challenge is
// the base64url SHA-256 of the verifier (method "S256").
struct Pkce {
    QByteArray verifier;
    QByteArray challenge;
};
Pkce makePkce();
QByteArray pkceChallenge(const QByteArray& verifier);

// The browser opens the address; false when it could not.
using ConsentLauncher = std::function<bool(const QUrl&)>;

// Signs the user in: listens on 127.0.0.1 at a port the system picks, hands the consent address (with the
// loopback redirect, a fresh `state` and the PKCE challenge) to `launch`, accepts exactly one callback that
// carries this sign-in's state, answers the browser with a short page, stops listening and exchanges the code
// (with the verifier) for tokens. A callback with another state, a refusal, a consent address that could not
// be opened or no answer within the wait fail with an AppError that holds no code, token or secret.
QCoro::Task<OAuthTokens> authorizeInstalledApp(QNetworkAccessManager& network, OAuthClient client, QStringList scopes,
                                               ConsentLauncher launch);

// A new access token for the tokens' refresh token; the refresh token is kept when the service sends none.
// A refusal by the service raises TokenRefusedError.
QCoro::Task<OAuthTokens> refreshAccessToken(QNetworkAccessManager& network, OAuthClient client, OAuthTokens tokens);

} // namespace larkmend::sync
