#pragma once

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QIODevice;
class QNetworkAccessManager;

namespace larkmend::sync {

// A file entry as the Drive interface lists it; the times are Drive's RFC 3339 texts, empty when not given.
struct DriveFileEntry {
    QString id;
    QString name;
    QString createdTime;
    QString modifiedTime;
    std::optional<QString> size; // bytes, as decimal text

    static DriveFileEntry fromJson(const QJsonObject& file);
};

// The few calls of the Drive v3 interface that the backup makes, at a configurable address. Every call takes
// a valid access token, which travels only in the Authorization header; redirects are not followed, so the
// token never goes to another host. Failures raise an AppError with Drive's own message or the HTTP status.
class DriveClient {
public:
    // Bytes sent so far and in all.
    using Progress = std::function<void(qint64, qint64)>;

    DriveClient(QNetworkAccessManager& network, QUrl apiAddress);

    QCoro::Task<QList<DriveFileEntry>> listFiles(QString accessToken, QString query, QString fields,
                                                 QString orderBy = {});
    // Creates a file without content and answers its id (a folder, by its MIME type).
    QCoro::Task<QString> createFile(QString accessToken, QJsonObject metadata);
    // Creates a file with the content of the file at `path` and answers its id.
    QCoro::Task<QString> uploadNewFile(QString accessToken, QJsonObject metadata, QString path, Progress progress);
    // Replaces a file's content by that of the file at `path`, its metadata unchanged.
    QCoro::Task<void> uploadContent(QString accessToken, QString fileId, QString path, Progress progress);
    // Writes a file's whole content to `target` as it arrives.
    QCoro::Task<void> downloadContent(QString accessToken, QString fileId, QIODevice* target);
    QCoro::Task<void> deleteFile(QString accessToken, QString fileId);

private:
    QUrl address(const QString& path, const QList<std::pair<QString, QString>>& query = {}) const;

    QNetworkAccessManager& m_network;
    QUrl m_apiAddress;
};

} // namespace larkmend::sync
