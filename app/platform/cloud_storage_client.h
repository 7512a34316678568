#pragma once

#include "platform/app_error.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace larkmend::platform {

// An operation on the cloud storage did not finish within its time.
class CloudStorageTimeout : public AppError {
public:
    using AppError::AppError;
};

// The default storage bucket of a cloud project: "<projectId>.appspot.com".
QString defaultStorageBucket(const QString& projectId);

// A client of the cloud storage's REST interface for the objects of one bucket, named by their paths
// ("companies/7/larkmend.db"). The API key travels in a request header, never in an address; requests go only
// over HTTPS (plain HTTP to a loopback host alone) and never along a redirect. Every operation ends within its
// time-out: past it the request is cancelled and CloudStorageTimeout raised. Other failures raise an AppError
// with the service's own message or the HTTP status.
class CloudStorageClient {
public:
    // `address` is the storage service's (cloudStorageAddress() in the application).
    CloudStorageClient(QString apiKey, QString bucket, QUrl address);
    ~CloudStorageClient();

    // Stores the file's content (or the bytes) as the object, replacing an object of that path.
    QCoro::Task<void> uploadFile(QString objectPath, QString filePath, QByteArray contentType,
                                 std::chrono::milliseconds timeout);
    QCoro::Task<void> uploadBytes(QString objectPath, QByteArray bytes, QByteArray contentType,
                                  std::chrono::milliseconds timeout);
    // Whether the object exists (its metadata could be read); false when the service does not know it.
    QCoro::Task<bool> objectExists(QString objectPath, std::chrono::milliseconds timeout);
    // The object's content; none when the object does not exist or is empty. An object larger than `maxBytes`
    // fails without being read further.
    QCoro::Task<std::optional<QByteArray>> downloadBytes(QString objectPath, qint64 maxBytes,
                                                         std::chrono::milliseconds timeout);

private:
    QUrl objectsAddress() const;
    QUrl objectAddress(const QString& objectPath) const;

    QString m_apiKey;
    QString m_bucket;
    QUrl m_address;
    // One per client, outliving every request it makes.
    std::unique_ptr<QNetworkAccessManager> m_network;
};

} // namespace larkmend::platform
