/*
 * Sends a prompt of text and binary parts to a generative language service and returns the text of
 * its reply. generateContent() refuses an insecure address, builds the JSON with requestBody(),
 * posts it and waits; it then sorts out time-outs, service failures and unreadable replies, in
 * that order, before replyText() extracts the answer. Failure texts from the service or the
 * transport pass through withoutKey() before they are raised.
 */
#include "platform/generative_ai_client.h"

#include "platform/app_error.h"
#include "platform/secure_address.h"
#include "platform/service_error.h"

#include <QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace larkmend::platform {

namespace {

QJsonObject requestBody(const QList<ContentPart>& parts)
{
    QJsonArray partList;
    for (const ContentPart& part : parts) {
        // An empty MIME type marks a text part; with one set, only the data is sent, as base64,
        // since JSON cannot hold raw bytes.
        if (part.mimeType.isEmpty()) {
            partList.append(QJsonObject{{QStringLiteral("text"), part.text}});
        } else {
            const QJsonObject inlineData{{QStringLiteral("mime_type"), part.mimeType},
                                         {QStringLiteral("data"), QString::fromLatin1(part.data.toBase64())}};
            partList.append(QJsonObject{{QStringLiteral("inline_data"), inlineData}});
        }
    }
    const QJsonObject content{{QStringLiteral("parts"), partList}};
    return QJsonObject{{QStringLiteral("contents"), QJsonArray{content}}};
}

// The texts of the first candidate's parts, joined; none when it has no text.
std::optional<QString> replyText(const QJsonObject& reply)
{
    // Missing or wrongly typed values convert to empty arrays and objects, so a reply of another
    // shape ends as no text rather than as an error.
    const QJsonArray candidates = reply.value(QStringLiteral("candidates")).toArray();
    if (candidates.isEmpty())
        return std::nullopt;
    const QJsonArray parts = candidates.first()
                                 .toObject()
                                 .value(QStringLiteral("content"))
                                 .toObject()
                                 .value(QStringLiteral("parts"))
                                 .toArray();
    std::optional<QString> text;
    for (const QJsonValue part : parts) {
        const QJsonValue partText = part.toObject().value(QStringLiteral("text"));
        // Parts "Hel" and "lo" give "Hello", and a part without a text string is skipped. An empty
        // string still counts as text, so the result is then present but empty.
        if (partText.isString())
            text = text.value_or(QString()) + partText.toString();
    }
    return text;
}

} // namespace

QUrl generativeAiAddress()
{
    const QString setting = qEnvironmentVariable("LARKMEND_GENERATIVE_AI").trimmed();
    return QUrl(setting.isEmpty() ? QStringLiteral("https://generativelanguage.googleapis.com") : setting);
}

GenerativeAiClient::GenerativeAiClient(QString apiKey, QUrl baseAddress, std::chrono::milliseconds timeout)
    : m_apiKey(std::move(apiKey))
    , m_baseAddress(std::move(baseAddress))
    , m_timeout(timeout)
    , m_network(std::make_unique<QNetworkAccessManager>())
{
}

GenerativeAiClient::~GenerativeAiClient() = default;

QString GenerativeAiClient::withoutKey(QString text) const
{
    // Replacing an empty string would insert the stars between all the characters of the text.
    if (!m_apiKey.isEmpty())
        text.replace(m_apiKey, QStringLiteral("***"));
    return text;
}

QCoro::Task<std::optional<QString>> GenerativeAiClient::generateContent(QString model, QList<ContentPart> parts)
{
    // The key would travel in clear.
    if (!isSecureAddress(m_baseAddress))
        throw AppError(QStringLiteral("The AI service must be reached over HTTPS: ") +
                       m_baseAddress.toString(QUrl::RemoveUserInfo));
    QUrl url = m_baseAddress;
    QString path = url.path();
    // A base path of "/" is cut to an empty one, so the address does not begin its path with
    // "//v1beta".
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/v1beta/models/") + model + QStringLiteral(":generateContent"));
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("x-goog-api-key", m_apiKey.toUtf8());
    // Qt aborts the request when no bytes move for this long, and the reply then ends with
    // OperationCanceledError, which is tested below.
    request.setTransferTimeout(int(m_timeout.count()));
    // A redirect could carry the key to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    const QByteArray body = QJsonDocument(requestBody(parts)).toJson(QJsonDocument::Compact);
    std::unique_ptr<QNetworkReply> reply(m_network->post(request, body));
    QNetworkReply* pending = reply.get();
    co_await pending;

    const QByteArray answer = reply->readAll();
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(answer, &parseError);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Must come before the general error test, which a cancelled reply would also meet, and which
    // would report it in other words.
    if (reply->error() == QNetworkReply::OperationCanceledError)
        throw AppError(QStringLiteral("No answer within %1 seconds.").arg(double(m_timeout.count()) / 1000.0));
    // An unfollowed redirect is no error to Qt, so the status test is what turns a 302 into a
    // failure.
    if (reply->error() != QNetworkReply::NoError || status >= 300) {
        const QString message = serviceErrorMessage(answer);
        if (!message.isEmpty())
            throw AppError(withoutKey(message));
        throw AppError(withoutKey(status > 0 ? QStringLiteral("HTTP %1").arg(status) : reply->errorString()));
    }
    // Judged only after the HTTP failures, so that an error page in HTML is reported by its status
    // and not as bad JSON.
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw AppError(QStringLiteral("The service's reply is not JSON: ") + parseError.errorString());
    // An empty optional here means that the service answered properly but its first candidate held
    // no text.
    co_return replyText(document.object());
}

} // namespace larkmend::platform
