/*
 * Imitates Google's sign-in and the Drive file calls on a local HTTP server, with the files kept
 * in a list in memory. The constructor points the application at it through environment variables
 * and takes the place of the URL launcher. Sign-in starts in Launcher::open, which keeps the
 * consent address and calls the redirect address back; token() checks the exchange against that
 * kept address and issues an access token. Other requests must carry the newest token before
 * drive() serves them.
 */
#include "fake_google_drive.h"

#include "platform/clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

namespace larkmend::test {

namespace {

CannedHttpServer::Answer json(int status, const QJsonObject& body)
{
    return {.status = status, .body = QJsonDocument(body).toJson(QJsonDocument::Compact)};
}

// Drive wraps its errors in an object that repeats the status, unlike the token endpoint, whose
// "error" is a bare string.
CannedHttpServer::Answer driveError(int status, const QString& message)
{
    return json(status, {{"error", QJsonObject{{"code", status}, {"message", message}}}});
}

// The parts of a multipart/related body, each without its headers.
QList<QByteArray> multipartBodies(const QByteArray& contentType, const QByteArray& body)
{
    // The boundary may stand with or without quotes in the Content-Type header.
    const QRegularExpression boundaryForm(QStringLiteral("boundary=\"?([^\";]+)\"?"));
    const QByteArray boundary = "--" + boundaryForm.match(QString::fromLatin1(contentType)).captured(1).toLatin1();
    QList<QByteArray> parts;
    qsizetype at = body.indexOf(boundary);
    while (at >= 0) {
        const qsizetype start = at + boundary.size();
        // The closing boundary is followed by two more dashes: with boundary "b", "--b" starts a
        // part and "--b--" ends the body.
        if (body.mid(start, 2) == "--")
            break;
        const qsizetype next = body.indexOf(boundary, start);
        if (next < 0)
            break;
        QByteArray part = body.mid(start, next - start);
        const qsizetype headersEnd = part.indexOf("\r\n\r\n");
        // The blank line ends the part's own headers; the 4 skips its "\r\n\r\n".
        part = part.mid(headersEnd + 4);
        part.chop(2); // the CR LF before the next boundary
        parts.append(part);
        // The boundary that ended this part also begins the next one, so the search goes on from
        // it and not from behind it.
        at = next;
    }
    return parts;
}

} // namespace

FakeGoogleDrive::FakeGoogleDrive()
    : m_launcher(*this)
    , m_clock(QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC))
{
    // The handler takes every request, so answers set by path on this server are not used.
    m_server.setHandler([this](const CannedHttpServer::Request& request) { return answer(request); });
    // Set before the test body runs; code that read these variables earlier would not see the
    // fake's addresses, whose port differs between runs.
    qputenv("LARKMEND_DRIVE_CLIENT_ID", clientId.toUtf8());
    qputenv("LARKMEND_DRIVE_CLIENT_SECRET", clientSecret.toUtf8());
    qputenv("LARKMEND_DRIVE_AUTH_ADDRESS", m_server.address("/auth").toEncoded());
    qputenv("LARKMEND_DRIVE_TOKEN_ADDRESS", m_server.address("/token").toEncoded());
    qputenv("LARKMEND_DRIVE_API_ADDRESS", m_server.address("/").toEncoded());
    platform::UrlLauncher::setInstanceForTests(&m_launcher);
}

FakeGoogleDrive::~FakeGoogleDrive()
{
    // Taken out while m_launcher still exists, as members are destroyed only after this body. The
    // variables go too, so that a later test does not call a server that is gone.
    platform::UrlLauncher::setInstanceForTests(nullptr);
    for (const char* name : {"LARKMEND_DRIVE_CLIENT_ID", "LARKMEND_DRIVE_CLIENT_SECRET", "LARKMEND_DRIVE_AUTH_ADDRESS",
                             "LARKMEND_DRIVE_TOKEN_ADDRESS", "LARKMEND_DRIVE_API_ADDRESS"})
        qunsetenv(name);
}

// Gives the tokens of a finished sign-in without going through one. They hold the access token of
// this moment: once token() issues another, requests with this one get a 401.
sync::OAuthTokens FakeGoogleDrive::grantedTokens() const
{
    sync::OAuthTokens tokens;
    tokens.tokenType = QStringLiteral("Bearer");
    tokens.accessToken = accessToken;
    // Reckoned from the platform's clock, not from m_clock, which only stamps files.
    tokens.expiry = platform::Clock::now().toUTC().addSecs(3600);
    tokens.refreshToken = refreshToken;
    tokens.scopes = {QStringLiteral("https://www.googleapis.com/auth/drive.file"),
                     QStringLiteral("https://www.googleapis.com/auth/drive.appdata")};
    return tokens;
}

// Takes the file's content and description from the caller but overwrites its id and both times.
// Uploads and folder creation go through here as well, so ids are unique across all of them.
QString FakeGoogleDrive::addFile(File file)
{
    file.id = QStringLiteral("file%1").arg(m_nextId++);
    file.createdTime = file.modifiedTime = nextTime();
    files.append(file);
    return file.id;
}

// Answers copies, so changing them leaves the stored files as they are. Drive allows several files
// of one name, hence a list.
QList<FakeGoogleDrive::File> FakeGoogleDrive::filesNamed(const QString& name) const
{
    QList<File> named;
    std::copy_if(files.begin(), files.end(), std::back_inserter(named),
                 [&name](const File& file) { return file.name == name && !file.trashed; });
    return named;
}

// Moves on a minute per call, so no two stamps are equal and sorting by time has one result: the
// first is 09:01, the second 09:02.
QDateTime FakeGoogleDrive::nextTime()
{
    m_clock = m_clock.addSecs(60);
    return m_clock;
}

bool FakeGoogleDrive::Launcher::open(const QUrl& url)
{
    // Kept even when the browser cannot open, so a test can look at the address; token() later
    // compares the exchange with it.
    m_fake.consentUrl = url;
    if (m_fake.browser == Browser::CannotOpen)
        return false;
    const QUrlQuery consent(url);
    QUrl back(consent.queryItemValue("redirect_uri", QUrl::FullyDecoded));
    QUrlQuery answer;
    if (m_fake.browser == Browser::DeniesAccess) {
        // A refusal still returns to the redirect address and carries the state, as OAuth asks.
        answer.addQueryItem("error", "access_denied");
    } else {
        // QUrlQuery takes percent sequences in a value as already encoded, so the value is encoded
        // before it is added.
        answer.addQueryItem("code", QString::fromLatin1(QUrl::toPercentEncoding(m_fake.authorizationCode)));
    }
    const QString state = m_fake.browser == Browser::ForgesState ? QStringLiteral("forged-state")
                                                                 : consent.queryItemValue("state", QUrl::FullyDecoded);
    answer.addQueryItem("state", QString::fromLatin1(QUrl::toPercentEncoding(state)));
    back.setQuery(answer.query(QUrl::FullyEncoded), QUrl::StrictMode);
    FakeGoogleDrive* fake = &m_fake;
    // The browser comes back a little later, as a real one does.
    QTimer::singleShot(0, &m_fake.m_network, [fake, back] {
        QNetworkReply* reply = fake->m_network.get(QNetworkRequest(back));
        QObject::connect(reply, &QNetworkReply::finished, reply, [fake, reply] {
            // What the application's own callback listener answered, kept for the test to check.
            fake->callbackStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            fake->callbackPage = reply->readAll();
            reply->deleteLater();
        });
    });
    return true;
}

CannedHttpServer::Answer FakeGoogleDrive::answer(const CannedHttpServer::Request& request)
{
    // Comes before the path is looked at, so token requests fail too while this is set.
    if (failing)
        return driveError(500, "Backend Error");
    // The request holds only path and query; a made-up host makes it a full address that QUrl can
    // split.
    const QUrl url(QStringLiteral("http://fake") + QString::fromLatin1(request.path));
    // The token endpoint is served before the bearer check, because a client asks there when it
    // has no valid access token.
    if (url.path() == "/token")
        return token(QUrlQuery(QString::fromLatin1(request.body)));
    if (request.headers.value("authorization") != "Bearer " + accessToken.toUtf8())
        return driveError(401, "Invalid Credentials");
    return drive(request);
}

CannedHttpServer::Answer FakeGoogleDrive::token(const QUrlQuery& form)
{
    // Refused requests are recorded as well, since this comes before the checks.
    tokenRequests.append(form);
    if (form.queryItemValue("client_id", QUrl::FullyDecoded) != clientId ||
        form.queryItemValue("client_secret", QUrl::FullyDecoded) != clientSecret)
        return json(401, {{"error", "invalid_client"}});
    const QString grant = form.queryItemValue("grant_type");
    QJsonObject tokens{{"token_type", "Bearer"}, {"expires_in", 3599}};
    if (grant == "authorization_code") {
        const QUrlQuery consent(consentUrl);
        // PKCE: the consent address carried only the challenge, so hashing the verifier sent now
        // must give that same challenge. The redirect address must also be the one used at
        // consent.
        const QByteArray verifier = form.queryItemValue("code_verifier", QUrl::FullyDecoded).toLatin1();
        if (form.queryItemValue("code", QUrl::FullyDecoded) != authorizationCode ||
            sync::pkceChallenge(verifier) != consent.queryItemValue("code_challenge").toLatin1() ||
            form.queryItemValue("redirect_uri", QUrl::FullyDecoded) !=
                consent.queryItemValue("redirect_uri", QUrl::FullyDecoded))
            return json(400, {{"error", "invalid_grant"}});
        // Only the code exchange hands out a refresh token and scope; a refresh answers with a new
        // access token alone, and the client has to keep its old refresh token.
        tokens.insert("refresh_token", refreshToken);
        tokens.insert("scope", consent.queryItemValue("scope", QUrl::FullyDecoded));
    } else if (grant == "refresh_token") {
        if (refusesRefresh || form.queryItemValue("refresh_token", QUrl::FullyDecoded) != refreshToken)
            return json(400, {{"error", "invalid_grant"}});
    } else {
        return json(400, {{"error", "unsupported_grant_type"}});
    }
    // Replaces the one accepted token, so the previous one stops working at once.
    accessToken = QStringLiteral("ya29.access-token-%1").arg(++m_issuedTokens);
    tokens.insert("access_token", accessToken);
    return json(200, tokens);
}

QJsonObject FakeGoogleDrive::describe(const File& file) const
{
    QJsonObject entry{{"id", file.id},
                      {"name", file.name},
                      {"mimeType", file.mimeType},
                      {"createdTime", file.createdTime.toString(Qt::ISODateWithMs)},
                      {"modifiedTime", file.modifiedTime.toString(Qt::ISODateWithMs)}};
    // Folders have no size in Drive, and other files give theirs as a string, as its JSON does for
    // 64-bit numbers.
    if (file.mimeType != "application/vnd.google-apps.folder")
        entry.insert("size", QString::number(file.content.size()));
    return entry;
}

// Decides whether a file meets a Drive search query, whose terms must all hold. Only the forms the
// patterns below know are understood; an empty query matches every file, trashed ones included.
bool FakeGoogleDrive::matches(const File& file, QString query) const
{
    static const QRegularExpression appProperty(
        QStringLiteral(R"(appProperties has \{ key='([^']*)' and value='([^']*)' \})"));
    if (const QRegularExpressionMatch match = appProperty.match(query); match.hasMatch()) {
        if (file.appProperties.value(match.captured(1)).toString() != match.captured(2))
            return false;
        // Removed before the split because it has an " and " inside its braces. From
        // "appProperties has { key='k' and value='v' } and trashed=false" there remains " and
        // trashed=false", which splits into the one term "trashed=false".
        query.remove(match.capturedStart(), match.capturedLength());
    }
    static const QRegularExpression field(QStringLiteral(R"(^(mimeType|name)='([^']*)'$)"));
    static const QRegularExpression parent(QStringLiteral(R"(^'([^']*)' in parents$)"));
    for (const QString& clause : query.split(QStringLiteral(" and "), Qt::SkipEmptyParts)) {
        const QString term = clause.trimmed();
        if (term.isEmpty())
            continue;
        if (term == "trashed=false") {
            if (file.trashed)
                return false;
        } else if (const QRegularExpressionMatch match = field.match(term); match.hasMatch()) {
            const QString value = match.captured(1) == "name" ? file.name : file.mimeType;
            if (value != match.captured(2))
                return false;
        } else if (const QRegularExpressionMatch inParents = parent.match(term); inParents.hasMatch()) {
            if (!file.parents.contains(inParents.captured(1)))
                return false;
        } else {
            // An unknown term matches nothing, so a new kind of query in the application shows up
            // as an empty list with this warning; teach it here.
            qWarning("The fake Drive does not know the query term %s", qPrintable(term));
            return false;
        }
    }
    return true;
}

CannedHttpServer::Answer FakeGoogleDrive::drive(const CannedHttpServer::Request& request)
{
    const QUrl url(QStringLiteral("http://fake") + QString::fromLatin1(request.path));
    const QUrlQuery query(url);
    const QString path = url.path();
    // Answers an iterator into `files`, valid only until the list is changed.
    const auto find = [this](const QString& id) {
        return std::find_if(files.begin(), files.end(), [&id](const File& file) { return file.id == id; });
    };

    if (request.method == "GET" && path == "/drive/v3/files") {
        QList<File> found;
        for (const File& file : std::as_const(files))
            if (matches(file, query.queryItemValue("q", QUrl::FullyDecoded)))
                found.append(file);
        // Without this order the files come in the order they were added.
        if (query.queryItemValue("orderBy", QUrl::FullyDecoded) == "modifiedTime desc")
            std::stable_sort(found.begin(), found.end(),
                             [](const File& a, const File& b) { return a.modifiedTime > b.modifiedTime; });
        QJsonArray list;
        for (const File& file : std::as_const(found))
            list.append(describe(file));
        return json(200, {{"files", list}});
    }
    if (request.method == "POST" && path == "/drive/v3/files") {
        const QJsonObject metadata = QJsonDocument::fromJson(request.body).object();
        // Metadata alone makes an entry with no content; only the name and type are taken from it.
        File file{.name = metadata.value("name").toString(), .mimeType = metadata.value("mimeType").toString()};
        return json(200, {{"id", addFile(file)}});
    }
    if (request.method == "POST" && path == "/upload/drive/v3/files" &&
        query.queryItemValue("uploadType") == "multipart") {
        const QList<QByteArray> parts = multipartBodies(request.headers.value("content-type"), request.body);
        // One part is the JSON metadata and the second the content, in that order.
        if (parts.size() != 2)
            return driveError(400, "Bad multipart body");
        const QJsonObject metadata = QJsonDocument::fromJson(parts.at(0)).object();
        File file{.name = metadata.value("name").toString(),
                  .mimeType = QStringLiteral("application/octet-stream"),
                  .parents = metadata.value("parents").toVariant().toStringList(),
                  .appProperties = metadata.value("appProperties").toObject(),
                  .content = parts.at(1)};
        return json(200, {{"id", addFile(file)}});
    }
    const QString uploadPrefix = QStringLiteral("/upload/drive/v3/files/");
    if (request.method == "PATCH" && path.startsWith(uploadPrefix) && query.queryItemValue("uploadType") == "media") {
        const auto file = find(path.mid(uploadPrefix.size()));
        if (file == files.end())
            return driveError(404, "File not found");
        // New content keeps the id, name and creation time; only the modified time moves, which
        // puts the file first in a newest-first list.
        file->content = request.body;
        file->modifiedTime = nextTime();
        return json(200, {{"id", file->id}});
    }
    const QString filePrefix = QStringLiteral("/drive/v3/files/");
    if (path.startsWith(filePrefix)) {
        const auto file = find(path.mid(filePrefix.size()));
        if (file == files.end())
            return driveError(404, "File not found");
        if (request.method == "GET" && query.queryItemValue("alt") == "media")
            return {.status = 200, .body = file->content};
        if (request.method == "DELETE") {
            // Gone for good, not moved to the trash, so later calls with this id get a 404.
            files.erase(file);
            return {.status = 204, .body = {}};
        }
    }
    // Requests the fake does not know fail loudly instead of seeming to succeed.
    return driveError(400, "Unexpected request");
}

} // namespace larkmend::test
