/*
 * Signs a user in through the browser and turns the result into OAuth tokens.
 * authorizeInstalledApp opens a loopback HTTP listener, launches the consent address and waits in
 * awaitAuthorizationCode, which reads the request target of a connection and answers the browser.
 * The code it yields goes to requestTokens, which posts a form and lays the answer over a token
 * set passed in; refreshAccessToken takes the same path with a refresh token. The listener must be
 * bound before the consent address is built, because the redirect contains its port. Failures
 * leave the tasks as exceptions.
 */
#include "sync/oauth_loopback_flow.h"

#include "platform/clock.h"
#include "platform/crypto.h"

#include <QCoroAbstractSocket>
#include <QCoroNetworkReply>
#include <QCoroTcpServer>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <chrono>
#include <memory>
#include <utility>

namespace larkmend::sync {

namespace {

using namespace std::chrono_literals;

// How long the sign-in waits for the browser to come back, and for one request to arrive whole.
constexpr auto kCallbackWait = 5min;
// Counts for each single wait for bytes, in either direction, and starts afresh with the next
// wait.
constexpr auto kRequestWait = 3s;
constexpr qsizetype kMaxRequestSize = qsizetype{16} * 1024;
constexpr int kTokenRequestTimeoutMs = 30'000;
// An access token this close to its expiry is renewed before it is used.
constexpr qint64 kExpiryMarginSeconds = 60;

QByteArray base64Url(const QByteArray& bytes)
{
    // Without padding the text holds only letters, digits, "-" and "_", so it stands in an address
    // unescaped: 32 bytes give 43 characters, 16 bytes give 22.
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray page(const QString& text)
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Larkmend</title></head><body><p>" +
           text.toHtmlEscaped().toUtf8() + "</p></body></html>";
}

QCoro::Task<void> answerBrowser(QTcpSocket* socket, int status, QByteArray reason, QByteArray body)
{
    const QByteArray response =
        "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
        "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + QByteArray::number(body.size()) +
        "\r\nConnection: close\r\n\r\n" + body;
    socket->write(response);
    // write() only queues the bytes. The callers destroy the socket soon after this task ends,
    // which would drop what is still queued, so the queue is drained first; a wait that fails
    // gives up on the rest.
    while (socket->bytesToWrite() > 0) {
        auto writing = qCoro(socket).waitForBytesWritten(kRequestWait);
        if (!(co_await writing))
            break;
    }
    socket->disconnectFromHost();
}

// The request target of one HTTP request ("/?code=..."), none when the request did not arrive whole in time.
QCoro::Task<std::optional<QByteArray>> readRequestTarget(QTcpSocket* socket)
{
    QByteArray received;
    while (!received.contains("\r\n\r\n")) {
        if (received.size() > kMaxRequestSize)
            co_return std::nullopt;
        auto reading = qCoro(socket).waitForReadyRead(kRequestWait);
        if (!(co_await reading))
            co_return std::nullopt;
        received += socket->readAll();
    }
    // "GET /?code=x HTTP/1.1" splits into three parts, of which the middle one is the target.
    // Headers are read up to the blank line but not used.
    const QList<QByteArray> requestLine = received.left(received.indexOf("\r\n")).split(' ');
    if (requestLine.size() != 3 || requestLine.at(0) != "GET")
        co_return std::nullopt;
    co_return requestLine.at(1);
}

// The authorisation code of the one callback with `state`; the listener stops once it has it.
QCoro::Task<QString> awaitAuthorizationCode(QTcpServer& server, QByteArray state)
{
    // Fixed once for the whole loop, so connections that are skipped do not prolong the wait; the
    // steady clock also ignores changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + kCallbackWait;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left <= 0ms)
            throw platform::AppError(QStringLiteral("The browser did not come back within five minutes."));
        auto accepting = qCoro(server).waitForNewConnection(left);
        std::unique_ptr<QTcpSocket> socket(co_await accepting);
        // No socket means the wait ran out; the next round finds no time left and throws there.
        if (!socket)
            continue;
        auto reading = readRequestTarget(socket.get());
        const std::optional<QByteArray> target = co_await reading;
        if (!target)
            continue;
        // A request target has no scheme or host, so one is put in front for QUrl to parse; only
        // the path and the query are read from it.
        const QUrl url(QStringLiteral("http://127.0.0.1") + QString::fromLatin1(*target));
        if (url.path() != QLatin1String("/")) {
            // The browser's own extra requests (an icon) are not the callback.
            auto answering = answerBrowser(socket.get(), 404, "Not Found", {});
            co_await answering;
            continue;
        }
        const QUrlQuery query(url);
        // Checked before the code is looked at. A callback without a state gives an empty text,
        // which differs from the 22 characters sent out, and so ends the sign-in like a wrong one;
        // only requests for other paths are passed over.
        const QByteArray given = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded).toUtf8();
        if (!platform::constantTimeEquals(given, state)) {
            auto answering = answerBrowser(socket.get(), 400, "Bad Request",
                                           page(QStringLiteral("This answer does not belong to the sign-in "
                                                               "Larkmend started. Start the sign-in again.")));
            co_await answering;
            throw platform::AppError(QStringLiteral("The browser's answer did not belong to this sign-in."));
        }
        // Closing stops new connections but leaves the accepted socket open, so the page can still
        // be sent.
        server.close();
        const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
        const QString refusal = query.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
        if (code.isEmpty()) {
            auto answering = answerBrowser(socket.get(), 200, "OK",
                                           page(QStringLiteral("The sign-in was not completed. You can close "
                                                               "this window.")));
            co_await answering;
            throw platform::AppError(QStringLiteral("The sign-in was refused: ") +
                                     (refusal.isEmpty() ? QStringLiteral("no authorisation code") : refusal));
        }
        auto answering = answerBrowser(socket.get(), 200, "OK",
                                       page(QStringLiteral("Signed in. You can close this window and return "
                                                           "to Larkmend.")));
        co_await answering;
        co_return code;
    }
}

using Form = QList<std::pair<QString, QString>>;

// Every value percent-encoded, "+" included, which a form body would otherwise read as a space.
QByteArray formBody(const Form& form)
{
    QByteArrayList fields;
    // Encoding also covers "&" and "=", so a value cannot break the field structure: "a&b=c"
    // becomes "a%26b%3Dc".
    for (const auto& [name, value] : form)
        fields << QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    return fields.join('&');
}

// Posts the form to the token address and reads the tokens from the answer.
QCoro::Task<OAuthTokens> requestTokens(QNetworkAccessManager& network, QUrl tokenEndpoint, Form form,
                                       OAuthTokens previous)
{
    QNetworkRequest request(tokenEndpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    request.setTransferTimeout(kTokenRequestTimeoutMs);
    // A redirect would carry the code or the secret elsewhere.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    const QByteArray body = formBody(form);
    std::unique_ptr<QNetworkReply> reply(network.post(request, body));
    // The task is awaited through a plain pointer while the unique_ptr keeps ownership, so the
    // reply is deleted on every way out, exceptions included.
    QNetworkReply* pending = reply.get();
    co_await pending;

    // Read before the error check because a refusal also explains itself in a JSON body. A body
    // that is not JSON gives an empty object, and the lookups below then find nothing.
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Redirects are not followed and Qt does not count them as errors, hence the test for 300 and
    // above. The status is 0 when no HTTP answer came, for example after the transfer timeout, and
    // the message then uses Qt's own text.
    if (reply->error() != QNetworkReply::NoError || status >= 300) {
        const QString error = answer.value(QStringLiteral("error")).toString();
        if (!error.isEmpty())
            throw TokenRefusedError(QStringLiteral("The token request was refused: ") + error);
        throw platform::AppError(QStringLiteral("The token request failed: ") +
                                 (status > 0 ? QStringLiteral("HTTP %1").arg(status) : reply->errorString()));
    }
    const QString accessToken = answer.value(QStringLiteral("access_token")).toString();
    if (accessToken.isEmpty())
        throw platform::AppError(QStringLiteral("The token answer holds no access token."));

    // Starts from the earlier set, so a refresh token, id token or scope list that the answer
    // leaves out stays as it was; access token, type and expiry are replaced each time.
    OAuthTokens tokens = std::move(previous);
    tokens.accessToken = accessToken;
    tokens.tokenType = answer.value(QStringLiteral("token_type")).toString(QStringLiteral("Bearer"));
    const qint64 lifetime = answer.value(QStringLiteral("expires_in")).toInteger(3600);
    // The lifetime counts from the arrival of the answer, 3600 seconds if none is given: received
    // at 12:00:00, the token expires at 13:00:00 and counts as expired from 12:59:00.
    tokens.expiry = platform::Clock::now().toUTC().addSecs(lifetime);
    if (const QString refresh = answer.value(QStringLiteral("refresh_token")).toString(); !refresh.isEmpty())
        tokens.refreshToken = refresh;
    if (const QJsonValue id = answer.value(QStringLiteral("id_token")); id.isString())
        tokens.idToken = id.toString();
    if (const QString granted = answer.value(QStringLiteral("scope")).toString(); !granted.isEmpty())
        tokens.scopes = granted.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    co_return tokens;
}

} // namespace

bool OAuthTokens::accessTokenExpired(const QDateTime& now) const
{
    // Exactly 60 seconds left counts as expired, 61 does not. Tokens without an access token or a
    // valid expiry count as expired too, so a default-constructed set does.
    return accessToken.isEmpty() || !expiry.isValid() || now.secsTo(expiry) <= kExpiryMarginSeconds;
}

QByteArray pkceChallenge(const QByteArray& verifier)
{
    // The hash covers the verifier's base64url text as it is later sent, not the random bytes
    // behind it.
    return base64Url(QCryptographicHash::hash(verifier, QCryptographicHash::Sha256));
}

Pkce makePkce()
{
    const QByteArray verifier = base64Url(platform::randomBytes(32));
    return {verifier, pkceChallenge(verifier)};
}

QCoro::Task<OAuthTokens> authorizeInstalledApp(QNetworkAccessManager& network, OAuthClient client, QStringList scopes,
                                               ConsentLauncher launch)
{
    QTcpServer server;
    // Port 0 lets the system choose a free port, which serverPort() reports only after listening
    // has begun.
    if (!server.listen(QHostAddress::LocalHost, 0))
        throw platform::AppError(QStringLiteral("Cannot listen for the sign-in on this PC: ") + server.errorString());
    // Used unchanged in the consent address and again in the token request, since OAuth requires
    // both to match. Its path "/" is the one awaitAuthorizationCode accepts.
    const QString redirect = QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());
    const Pkce pkce = makePkce();
    const QByteArray state = base64Url(platform::randomBytes(16));

    QUrlQuery consent;
    consent.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    consent.addQueryItem(QStringLiteral("client_id"), client.clientId);
    consent.addQueryItem(QStringLiteral("redirect_uri"), redirect);
    consent.addQueryItem(QStringLiteral("scope"), scopes.join(QLatin1Char(' ')));
    consent.addQueryItem(QStringLiteral("state"), QString::fromLatin1(state));
    consent.addQueryItem(QStringLiteral("code_challenge"), QString::fromLatin1(pkce.challenge));
    consent.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    // A refresh token every time, also after a sign-out forgot the last one.
    consent.addQueryItem(QStringLiteral("access_type"), QStringLiteral("offline"));
    consent.addQueryItem(QStringLiteral("prompt"), QStringLiteral("consent"));
    QUrl consentUrl = client.authorizationEndpoint;
    // Replaces any query the configured address already had.
    consentUrl.setQuery(consent);
    if (!launch(consentUrl))
        throw platform::AppError(QStringLiteral("The browser could not be opened for the sign-in."));

    auto waiting = awaitAuthorizationCode(server, state);
    const QString code = co_await waiting;

    const Form form{{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                    {QStringLiteral("code"), code},
                    {QStringLiteral("redirect_uri"), redirect},
                    {QStringLiteral("client_id"), client.clientId},
                    {QStringLiteral("client_secret"), client.clientSecret},
                    {QStringLiteral("code_verifier"), QString::fromLatin1(pkce.verifier)}};
    OAuthTokens requested;
    // The token service may leave out the scopes when it granted what was asked, so the requested
    // ones go in as the starting value.
    requested.scopes = scopes;
    auto exchanging = requestTokens(network, client.tokenEndpoint, form, requested);
    co_return co_await exchanging;
}

QCoro::Task<OAuthTokens> refreshAccessToken(QNetworkAccessManager& network, OAuthClient client, OAuthTokens tokens)
{
    if (tokens.refreshToken.isEmpty())
        throw platform::AppError(QStringLiteral("The access has expired and there is no refresh token."));
    const Form form{{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                    {QStringLiteral("refresh_token"), tokens.refreshToken},
                    {QStringLiteral("client_id"), client.clientId},
                    {QStringLiteral("client_secret"), client.clientSecret}};
    auto refreshing = requestTokens(network, client.tokenEndpoint, form, tokens);
    co_return co_await refreshing;
}

} // namespace larkmend::sync
