#pragma once

#include "canned_http_server.h"

#include "platform/url_launcher.h"
#include "sync/oauth_loopback_flow.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

namespace larkmend::test {

// Google's sign-in, token service and Drive on 127.0.0.1 for one test, with the browser that follows the
// consent address: the application's Drive settings point here while it lives (through the environment), and it
// is the process's URL launcher. Drive keeps its files in memory and answers the few calls the backup makes,
// evaluating their queries; every Drive call must carry the access token the token service last handed out.
class FakeGoogleDrive {
public:
    struct File {
        QString id;
        QString name;
        QString mimeType;
        QStringList parents;
        QJsonObject appProperties;
        QByteArray content;
        QDateTime createdTime;
        QDateTime modifiedTime;
        bool trashed = false;
    };

    // What the browser does with the consent address.
    enum class Browser {
        GrantsAccess, // comes back to the redirect address with the code and the state
        ForgesState,  // comes back with the code and another state
        DeniesAccess, // comes back with error=access_denied
        CannotOpen,   // the address could not be opened
    };

    static inline const QString clientId = QStringLiteral("1234-test.apps.example.com");
    static inline const QString clientSecret = QStringLiteral("TESTSECRET-abcdefghijklmnopqrstuvwx");

    FakeGoogleDrive();
    ~FakeGoogleDrive();
    FakeGoogleDrive(const FakeGoogleDrive&) = delete;
    FakeGoogleDrive& operator=(const FakeGoogleDrive&) = delete;

    // Tokens as a finished sign-in would have stored them, valid for the fake's token service.
    sync::OAuthTokens grantedTokens() const;
    // A file put on Drive by someone else; returns its id.
    QString addFile(File file);
    // The files that are not trashed, with this name.
    QList<File> filesNamed(const QString& name) const;

    Browser browser = Browser::GrantsAccess;
    bool refusesRefresh = false;
    // Every answer is a server error from now on, as when Drive is down.
    bool failing = false;
    // The consent address the application opened, and what the browser was shown on its way back.
    QUrl consentUrl;
    int callbackStatus = 0;
    QByteArray callbackPage;
    // The token service's forms, in order.
    QList<QUrlQuery> tokenRequests;
    QString accessToken = QStringLiteral("ya29.access-token-1");
    QString refreshToken = QStringLiteral("1//refresh-token");
    const QString authorizationCode = QStringLiteral("4/auth-code+with/specials");

    const QList<CannedHttpServer::Request>& requests() const { return m_server.requests(); }
    QList<File> files;

private:
    class Launcher : public platform::UrlLauncher {
    public:
        explicit Launcher(FakeGoogleDrive& fake)
            : m_fake(fake)
        {
        }
        bool open(const QUrl& url) override;

    private:
        FakeGoogleDrive& m_fake;
    };

    CannedHttpServer::Answer answer(const CannedHttpServer::Request& request);
    CannedHttpServer::Answer token(const QUrlQuery& form);
    CannedHttpServer::Answer drive(const CannedHttpServer::Request& request);
    bool matches(const File& file, QString query) const;
    QJsonObject describe(const File& file) const;
    QDateTime nextTime();

    CannedHttpServer m_server;
    Launcher m_launcher;
    QNetworkAccessManager m_network;
    int m_nextId = 1;
    QDateTime m_clock;
    int m_issuedTokens = 1;
};

} // namespace larkmend::test
