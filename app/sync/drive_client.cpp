/*
 * Carries out the backup's Drive v3 calls as coroutines. A call builds its URL from the
 * configurable address, adds the bearer token, starts the request on the shared network manager
 * and hands the reply to one common waiter, which answers the body or raises an AppError. No state
 * is kept between calls; the network manager is held by reference and has to outlive them. Uploads
 * read from a file tied to the reply's lifetime, and a download is written to its target while it
 * arrives.
 */
#include "sync/drive_client.h"

#include "platform/app_error.h"
#include "platform/owned_reply.h"
#include "platform/service_error.h"

#include <QCoroNetworkReply>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrlQuery>

#include <memory>

namespace larkmend::sync {

namespace {

// Limits the time without any bytes moving, not the whole transfer: an upload that keeps going for
// ten minutes passes, one that stalls for 120 seconds is aborted.
constexpr int kTransferTimeoutMs = 120'000;

QNetworkRequest authorised(const QUrl& url, const QString& accessToken)
{
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + accessToken.toUtf8());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(kTransferTimeoutMs);
    return request;
}

// Waits for the reply and answers its body; a failure raises Drive's message or the HTTP status.
QCoro::Task<QByteArray> finished(std::unique_ptr<QNetworkReply> handed)
{
    const platform::OwnedReply reply(handed.release());
    QNetworkReply* pending = reply.get();
    co_await pending;
    const QByteArray body = reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // With manual redirects QNetworkReply reports no error for a 302, so the status is tested as
    // well; otherwise the redirect's body would pass as a result.
    if (reply->error() != QNetworkReply::NoError || status >= 300) {
        const QString message = platform::serviceErrorMessage(body);
        if (!message.isEmpty())
            throw platform::AppError(message);
        // A bare 503 becomes "HTTP 503". When no HTTP answer came, as with a refused connection,
        // the missing attribute reads as 0 and Qt's own error text is used.
        throw platform::AppError(status > 0 ? QStringLiteral("HTTP %1").arg(status) : reply->errorString());
    }
    co_return body;
}

QString idOf(const QByteArray& body)
{
    // A body that is not JSON parses to a null document with an empty object, so it fails the same
    // way as an answer without "id".
    QString id = QJsonDocument::fromJson(body).object().value(QStringLiteral("id")).toString();
    if (id.isEmpty())
        throw platform::AppError(QStringLiteral("Drive answered without a file id."));
    return id;
}

void reportProgress(QNetworkReply* reply, const DriveClient::Progress& progress)
{
    // Calling an empty std::function would throw. The connection holds its own copy of the
    // callback and has the reply as context, so it ends with the reply.
    if (progress)
        QObject::connect(reply, &QNetworkReply::uploadProgress, reply, progress);
}

std::unique_ptr<QFile> openForUpload(const QString& path)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        throw platform::AppError(QStringLiteral("Cannot read %1: %2").arg(path, file->errorString()));
    return file;
}

// A file id goes into the request's path: only the characters Drive's ids are made of pass.
QString pathOf(const QString& fileId)
{
    // The pattern needs at least one character, so an empty id is refused too; with it deleteFile
    // would address "/drive/v3/files/" and no single file. "a/b" is refused because its slash
    // would add a path segment.
    static const QRegularExpression idForm(QStringLiteral("^[A-Za-z0-9_-]+$"));
    if (!idForm.match(fileId).hasMatch())
        throw platform::AppError(QStringLiteral("Not a Drive file id: ") + fileId);
    return fileId;
}

} // namespace

DriveFileEntry DriveFileEntry::fromJson(const QJsonObject& file)
{
    DriveFileEntry entry{.id = file.value(QStringLiteral("id")).toString(),
                         .name = file.value(QStringLiteral("name")).toString(),
                         .createdTime = file.value(QStringLiteral("createdTime")).toString(),
                         .modifiedTime = file.value(QStringLiteral("modifiedTime")).toString(),
                         .size = std::nullopt};
    // Drive sends the size as a JSON string; anything else leaves it unset, which keeps "not
    // given" apart from "0".
    if (const QJsonValue size = file.value(QStringLiteral("size")); size.isString())
        entry.size = size.toString();
    return entry;
}

DriveClient::DriveClient(QNetworkAccessManager& network, QUrl apiAddress)
    : m_network(network)
    , m_apiAddress(std::move(apiAddress))
{
}

QUrl DriveClient::address(const QString& path, const QList<std::pair<QString, QString>>& query) const
{
    QUrl url = m_apiAddress;
    QString base = url.path();
    // The paths handed in start with a slash, so the base loses its own: "/proxy/" and
    // "/drive/v3/files" give "/proxy/drive/v3/files", and a bare "/" becomes empty.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + path);
    if (!query.isEmpty()) {
        // Every value fully percent-encoded: a query text holds quotes, "=" and "+".
        QStringList fields;
        for (const auto& [name, value] : query)
            fields << QString::fromLatin1(QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value));
        // The text is already encoded and must be taken as such: DecodedMode would turn "%2B" into
        // "%252B".
        url.setQuery(fields.join(QLatin1Char('&')), QUrl::StrictMode);
    }
    return url;
}

QCoro::Task<QList<DriveFileEntry>> DriveClient::listFiles(QString accessToken, QString query, QString fields,
                                                          QString orderBy)
{
    QList<std::pair<QString, QString>> parameters{{QStringLiteral("q"), query}, {QStringLiteral("fields"), fields}};
    if (!orderBy.isEmpty())
        parameters.append({QStringLiteral("orderBy"), orderBy});
    const QNetworkRequest request = authorised(address(QStringLiteral("/drive/v3/files"), parameters), accessToken);
    auto listing = finished(std::unique_ptr<QNetworkReply>(m_network.get(request)));
    const QByteArray body = co_await listing;
    QList<DriveFileEntry> entries;
    // A body without a "files" array gives an empty list, not a failure; the entries keep the
    // order of the answer.
    const QJsonArray files = QJsonDocument::fromJson(body).object().value(QStringLiteral("files")).toArray();
    for (const QJsonValue file : files)
        entries.append(DriveFileEntry::fromJson(file.toObject()));
    co_return entries;
}

QCoro::Task<QString> DriveClient::createFile(QString accessToken, QJsonObject metadata)
{
    QNetworkRequest request = authorised(
        address(QStringLiteral("/drive/v3/files"), {{QStringLiteral("fields"), QStringLiteral("id")}}), accessToken);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json; charset=UTF-8"));
    const QByteArray body = QJsonDocument(metadata).toJson(QJsonDocument::Compact);
    auto creating = finished(std::unique_ptr<QNetworkReply>(m_network.post(request, body)));
    const QByteArray answer = co_await creating;
    co_return idOf(answer);
}

QCoro::Task<QString> DriveClient::uploadNewFile(QString accessToken, QJsonObject metadata, QString path,
                                                Progress progress)
{
    std::unique_ptr<QFile> file = openForUpload(path);
    auto* parts = new QHttpMultiPart(QHttpMultiPart::RelatedType);
    QHttpPart description;
    description.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json; charset=UTF-8"));
    description.setBody(QJsonDocument(metadata).toJson(QJsonDocument::Compact));
    QHttpPart content;
    content.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    // The part only borrows the file, which has to stay open until the upload ends. Parents see to
    // that: the file belongs to the parts, and these, once the request exists, to the reply.
    content.setBodyDevice(file.get());
    file.release()->setParent(parts);
    parts->append(description);
    parts->append(content);

    const QNetworkRequest request = authorised(
        address(QStringLiteral("/upload/drive/v3/files"), {{QStringLiteral("uploadType"), QStringLiteral("multipart")},
                                                           {QStringLiteral("fields"), QStringLiteral("id")}}),
        accessToken);
    QNetworkReply* reply = m_network.post(request, parts);
    parts->setParent(reply);
    reportProgress(reply, progress);
    auto uploading = finished(std::unique_ptr<QNetworkReply>(reply));
    const QByteArray answer = co_await uploading;
    co_return idOf(answer);
}

QCoro::Task<void> DriveClient::uploadContent(QString accessToken, QString fileId, QString path, Progress progress)
{
    std::unique_ptr<QFile> file = openForUpload(path);
    QNetworkRequest request = authorised(address(QStringLiteral("/upload/drive/v3/files/") + pathOf(fileId),
                                                 {{QStringLiteral("uploadType"), QStringLiteral("media")},
                                                  {QStringLiteral("fields"), QStringLiteral("id")}}),
                                         accessToken);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
    // QNetworkAccessManager has no call of its own for PATCH. The file is read while the request
    // runs, hence it becomes the reply's child.
    QNetworkReply* reply = m_network.sendCustomRequest(request, "PATCH", file.get());
    file.release()->setParent(reply);
    reportProgress(reply, progress);
    auto uploading = finished(std::unique_ptr<QNetworkReply>(reply));
    co_await uploading;
}

// The target is borrowed: it has to stay alive and open for writing until the task has finished.
QCoro::Task<void> DriveClient::downloadContent(QString accessToken, QString fileId, QIODevice* target)
{
    const QNetworkRequest request = authorised(address(QStringLiteral("/drive/v3/files/") + pathOf(fileId),
                                                       {{QStringLiteral("alt"), QStringLiteral("media")}}),
                                               accessToken);
    QNetworkReply* reply = m_network.get(request);
    // The content goes to the file as it arrives, so a large backup is never held whole in memory. An error
    // answer's body may reach the file too; the caller discards the file when the download fails.
    auto writeFailed = std::make_shared<bool>(false);
    // Connected before control returns to the event loop, so no piece is missed. An exception must
    // not leave a slot, so a short write only sets the flag, which is checked after the wait.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, target, writeFailed] {
        const QByteArray piece = reply->readAll();
        if (target->write(piece) != piece.size())
            *writeFailed = true;
    });
    auto downloading = finished(std::unique_ptr<QNetworkReply>(reply));
    const QByteArray rest = co_await downloading;
    // The slot has already taken the earlier pieces, so the body answered here is just the
    // remainder, and writing it last keeps the content in order.
    if (target->write(rest) != rest.size() || *writeFailed)
        throw platform::AppError(QStringLiteral("Cannot write the download: ") + target->errorString());
}

QCoro::Task<void> DriveClient::deleteFile(QString accessToken, QString fileId)
{
    const QNetworkRequest request =
        authorised(address(QStringLiteral("/drive/v3/files/") + pathOf(fileId)), accessToken);
    auto deleting = finished(std::unique_ptr<QNetworkReply>(m_network.deleteResource(request)));
    co_await deleting;
}

} // namespace larkmend::sync
