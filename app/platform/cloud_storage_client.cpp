/*
 * Uploads, checks and downloads storage objects as coroutines. Each operation builds its address
 * and request, sends it through the client's one network manager and hands the reply to
 * finished(), which waits within the limits and gives back status and body. The operation then
 * judges the status: 404 means absence to objectExists() and downloadBytes(), and other statuses
 * outside 200 to 299 raise through requireSuccess().
 */
#include "platform/cloud_storage_client.h"

#include "platform/owned_reply.h"
#include "platform/secure_address.h"
#include "platform/service_error.h"

#include <QCoroNetworkReply>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace larkmend::platform {

namespace {

constexpr int kNotFound = 404;

// What came back for a request.
struct Answer {
    // Stays 0 when the reply carries no HTTP status; failureText() then has no code to name and
    // uses the transport's error.
    int status = 0;
    QByteArray body;
    QString transportError;
};

QString timeoutText(std::chrono::milliseconds timeout)
{
    // Dividing as double keeps the fraction: 1500 ms reads as 1.5 seconds, where integer division
    // would say 1.
    return QStringLiteral("No answer within %1 seconds.").arg(double(timeout.count()) / 1000.0);
}

QString tooLargeText(qint64 maxBytes)
{
    return QStringLiteral("The object is larger than %1 bytes.").arg(maxBytes);
}

// The service's own message in an error answer, else the HTTP status or the transport's error.
QString failureText(const Answer& answer)
{
    QString message = serviceErrorMessage(answer.body);
    if (!message.isEmpty())
        return message;
    return answer.status > 0 ? QStringLiteral("HTTP %1").arg(answer.status) : answer.transportError;
}

// Waits for the reply, cancelling it once `timeout` has passed or once its body grows past `maxBytes` (when
// given). An answer of the service, whatever its status, comes back; a cancelled or failed transfer raises.
QCoro::Task<Answer> finished(std::unique_ptr<QNetworkReply> reply, std::chrono::milliseconds timeout,
                             std::optional<qint64> maxBytes = std::nullopt)
{
    // A cancelled reply resumes this coroutine from inside its abort().
    QNetworkReply* pending = reply.release();
    const OwnedReply ending(pending);
    // The handlers below hold these by shared pointer rather than by reference, so they do not
    // depend on this coroutine's frame.
    auto timedOut = std::make_shared<bool>(false);
    auto tooLarge = std::make_shared<bool>(false);
    auto body = std::make_shared<QByteArray>();
    // The reply is the timer's context object, so a reply destroyed earlier takes the pending call
    // with it. The time counts from here over the whole transfer, not from the last byte received.
    QTimer::singleShot(timeout, pending, [pending, timedOut] {
        *timedOut = true;
        pending->abort();
    });
    if (maxBytes) {
        const qint64 limit = *maxBytes;
        // A declared length past the limit stops the transfer before its body comes; an undeclared one as soon
        // as what arrived passes it. The reply is cancelled once the signal that told has returned.
        const auto stop = [pending, tooLarge] {
            // Both signals can call this, and more than once; the flag lets only the first call
            // queue an abort.
            if (!*tooLarge)
                QMetaObject::invokeMethod(pending, &QNetworkReply::abort, Qt::QueuedConnection);
            *tooLarge = true;
        };
        // A missing length header converts to 0, which passes this test and leaves the check to
        // the bytes counted in readyRead.
        QObject::connect(pending, &QNetworkReply::metaDataChanged, pending, [pending, limit, stop] {
            if (pending->header(QNetworkRequest::ContentLengthHeader).toLongLong() > limit)
                stop();
        });
        QObject::connect(pending, &QNetworkReply::readyRead, pending, [pending, body, tooLarge, limit, stop] {
            // Read before the flag is tested, so pieces arriving ahead of the queued abort are
            // drained from the reply and dropped.
            const QByteArray piece = pending->readAll();
            if (*tooLarge)
                return;
            body->append(piece);
            // With a limit of 10, pieces of 6 and 4 bytes are kept, as 10 is not above it; pieces
            // of 6 and 5 make 11, so the body is emptied and the transfer stopped.
            if (body->size() > limit) {
                body->clear();
                stop();
            }
        });
    }
    co_await pending;
    // The flags are tested before the reply's own error, because an aborted reply also reports one
    // and the caller would lose the real reason.
    if (*timedOut)
        throw CloudStorageTimeout(timeoutText(timeout));
    if (*tooLarge)
        throw AppError(tooLargeText(*maxBytes));
    // Without a limit no handler has read anything, so the whole body is taken here; with one,
    // only what the handler has not yet taken.
    body->append(pending->readAll());
    const Answer answer{pending->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), *body,
                        pending->errorString()};
    if (answer.status == 0 && pending->error() != QNetworkReply::NoError)
        throw AppError(answer.transportError);
    co_return answer;
}

// Raises the failure of an answer that is not a success.
void requireSuccess(const Answer& answer)
{
    // Redirects are not followed, so a 302 ends here as a failure too, as "HTTP 302" when its body
    // holds no message.
    if (answer.status < 200 || answer.status >= 300)
        throw AppError(failureText(answer));
}

} // namespace

QString defaultStorageBucket(const QString& projectId)
{
    return projectId + QStringLiteral(".appspot.com");
}

CloudStorageClient::CloudStorageClient(QString apiKey, QString bucket, QUrl address)
    : m_apiKey(std::move(apiKey))
    , m_bucket(std::move(bucket))
    , m_address(std::move(address))
    , m_network(std::make_unique<QNetworkAccessManager>())
{
}

// Defined here because the header only forward-declares QNetworkAccessManager, and unique_ptr
// needs the complete type to delete it.
CloudStorageClient::~CloudStorageClient() = default;

QUrl CloudStorageClient::objectsAddress() const
{
    // The shop's files would travel in clear.
    if (!isSecureAddress(m_address))
        throw AppError(QStringLiteral("The cloud storage must be reached over HTTPS: ") +
                       m_address.toString(QUrl::RemoveUserInfo));
    QUrl url = m_address;
    QString path = url.path(QUrl::FullyEncoded);
    // An address ending in a slash would otherwise give "//v0/b/"; "/" is cut to an empty path,
    // and "/store/" to "/store".
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    // The path is already percent-encoded, and StrictMode keeps it so; the default mode would
    // encode each percent sign again, turning "%2F" into "%252F".
    url.setPath(path + QStringLiteral("/v0/b/") + QString::fromLatin1(QUrl::toPercentEncoding(m_bucket)) +
                    QStringLiteral("/o"),
                QUrl::StrictMode);
    return url;
}

QUrl CloudStorageClient::objectAddress(const QString& objectPath) const
{
    // For example, "companies/7/a.db" is appended to the bucket's address as
    // "/companies%2F7%2Fa.db".
    QUrl url = objectsAddress();
    // The whole path is one segment: its slashes travel encoded.
    url.setPath(url.path(QUrl::FullyEncoded) + QLatin1Char('/') +
                    QString::fromLatin1(QUrl::toPercentEncoding(objectPath)),
                QUrl::StrictMode);
    return url;
}

namespace {

QNetworkRequest storageRequest(const QUrl& url, const QString& apiKey)
{
    QNetworkRequest request(url);
    request.setRawHeader("x-goog-api-key", apiKey.toUtf8());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

QNetworkRequest uploadRequest(QUrl url, const QString& objectPath, const QString& apiKey, const QByteArray& contentType)
{
    // Encoding the name keeps a "&" or "#" in the object path from ending the parameter early.
    url.setQuery(QStringLiteral("name=") + QString::fromLatin1(QUrl::toPercentEncoding(objectPath)), QUrl::StrictMode);
    QNetworkRequest request = storageRequest(url, apiKey);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    return request;
}

} // namespace

QCoro::Task<void> CloudStorageClient::uploadFile(QString objectPath, QString filePath, QByteArray contentType,
                                                 std::chrono::milliseconds timeout)
{
    const QNetworkRequest request = uploadRequest(objectsAddress(), objectPath, m_apiKey, contentType);
    auto file = std::make_unique<QFile>(filePath);
    if (!file->open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot read %1: %2").arg(filePath, file->errorString()));
    std::unique_ptr<QNetworkReply> reply(m_network->post(request, file.get()));
    // The network manager reads the file while the transfer runs, so the file must live as long as
    // the reply; as its child it is deleted with it.
    file.release()->setParent(reply.get());
    auto waiting = finished(std::move(reply), timeout);
    const Answer answer = co_await waiting;
    requireSuccess(answer);
}

QCoro::Task<void> CloudStorageClient::uploadBytes(QString objectPath, QByteArray bytes, QByteArray contentType,
                                                  std::chrono::milliseconds timeout)
{
    const QNetworkRequest request = uploadRequest(objectsAddress(), objectPath, m_apiKey, contentType);
    std::unique_ptr<QNetworkReply> reply(m_network->post(request, bytes));
    auto waiting = finished(std::move(reply), timeout);
    const Answer answer = co_await waiting;
    requireSuccess(answer);
}

QCoro::Task<bool> CloudStorageClient::objectExists(QString objectPath, std::chrono::milliseconds timeout)
{
    std::unique_ptr<QNetworkReply> reply(m_network->get(storageRequest(objectAddress(objectPath), m_apiKey)));
    auto waiting = finished(std::move(reply), timeout);
    const Answer answer = co_await waiting;
    if (answer.status == kNotFound)
        co_return false;
    requireSuccess(answer);
    co_return true;
}

QCoro::Task<std::optional<QByteArray>> CloudStorageClient::downloadBytes(QString objectPath, qint64 maxBytes,
                                                                         std::chrono::milliseconds timeout)
{
    QUrl url = objectAddress(objectPath);
    // With this parameter the service sends the object's content; the same address without it, as
    // objectExists() asks, answers with metadata.
    url.setQuery(QStringLiteral("alt=media"));
    std::unique_ptr<QNetworkReply> reply(m_network->get(storageRequest(url, m_apiKey)));
    // The limit counts the body whatever the status, so an oversized error answer also raises as
    // too large.
    auto waiting = finished(std::move(reply), timeout, maxBytes);
    const Answer answer = co_await waiting;
    if (answer.status == kNotFound)
        co_return std::nullopt;
    requireSuccess(answer);
    if (answer.body.isEmpty())
        co_return std::nullopt;
    co_return answer.body;
}

} // namespace larkmend::platform
