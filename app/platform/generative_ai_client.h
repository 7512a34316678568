#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace larkmend::platform {

// The generative-AI service's web address. Taken from the environment variable LARKMEND_GENERATIVE_AI; the
// service's own address when it is not set.
QUrl generativeAiAddress();

// One part of a request's content: a text, or bytes with their MIME type.
struct ContentPart {
    QString text;
    QByteArray data;
    QString mimeType;

    static ContentPart fromText(QString text) { return {std::move(text), {}, {}}; }
    static ContentPart fromData(QByteArray data, QString mimeType)
    {
        return {{}, std::move(data), std::move(mimeType)};
    }
};

// A client of the service's content generation. The API key travels in a request header, never in the address,
// only over HTTPS (plain HTTP to a loopback host alone) and never along a redirect; no error it raises carries
// the key.
class GenerativeAiClient {
public:
    GenerativeAiClient(QString apiKey, QUrl baseAddress, std::chrono::milliseconds timeout);
    ~GenerativeAiClient();

    // Asks the model for one content made of the parts, in their order; answers the reply's text, none when the
    // reply carries none. Fails with an AppError holding the service's own message, the transport's error,
    // "No answer within <n> seconds." or the reason the reply could not be read.
    QCoro::Task<std::optional<QString>> generateContent(QString model, QList<ContentPart> parts);

private:
    QString withoutKey(QString text) const;

    QString m_apiKey;
    QUrl m_baseAddress;
    std::chrono::milliseconds m_timeout;
    // One per client, outliving every request it makes.
    std::unique_ptr<QNetworkAccessManager> m_network;
};

} // namespace larkmend::platform
