#pragma once

#include "sync/drive_client.h"
#include "sync/oauth_loopback_flow.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace larkmend::sync {

// How this installation reaches Google Drive. The OAuth client's id and secret come with the installation, not
// with the source: from the file "drive_oauth.json" beside the program ({"clientId": ..., "clientSecret": ...})
// or, overriding it, the environment variables LARKMEND_DRIVE_CLIENT_ID and LARKMEND_DRIVE_CLIENT_SECRET. The
// addresses are the service's own unless LARKMEND_DRIVE_AUTH_ADDRESS, LARKMEND_DRIVE_TOKEN_ADDRESS or
// LARKMEND_DRIVE_API_ADDRESS name others.
struct DriveSettings {
    OAuthClient oauth;
    QUrl apiAddress;
};
DriveSettings driveSettings();

// The one process-wide notice that the backups on Drive changed (a backup was taken or deleted); delivered on a
// later turn of the event loop.
class DriveBackupEvents : public QObject {
    Q_OBJECT
public:
    static DriveBackupEvents& instance();

signals:
    void driveBackupsChanged();
};

// Connects the application to the user's Google Drive and keeps one backup of the whole database there, in the
// encrypted form the database has at rest, as "larkmend.db" in the folder "Larkmend_Backups". Instances are
// cheap and independent; they share only the stored credentials and driveBackupsChanged. The caller keeps an
// instance alive until each of its operations has finished.
//
// Every operation but signInToDrive catches its own failure, writes one console line beginning with what
// failed, keeps the reason (lastError) and answers false, none or an empty list.
class DriveBackupService : public QObject {
    Q_OBJECT
public:
    DriveBackupService();
    ~DriveBackupService() override;

    bool isConnected() const { return m_tokens.has_value(); }
    // Why the last operation failed, for the user.
    const QString& lastError() const { return m_lastError; }

    // Runs the sign-in in the browser and connects; raises the failure.
    QCoro::Task<void> signInToDrive();
    QCoro::Task<void> signOutOfDrive();
    // Connects from the stored credentials when there are any; credentials that do not read, or that the
    // service refuses to renew, are removed.
    QCoro::Task<void> restoreDriveCredentials();
    QCoro::Task<std::optional<QString>> ensureDriveBackupFolder();
    // One backup at a time in the process: a backup asked for while another runs answers false at once.
    QCoro::Task<bool> backupToDrive();
    // The application's own backups in the folder, newest first.
    QCoro::Task<QList<DriveFileEntry>> listDriveBackups();
    QCoro::Task<bool> deleteDriveBackup(DriveFileEntry entry);
    // Replaces the database by the backup, checked first and undone on failure (the replaced file stays as
    // "<database path>.local_backup"), then restarts the user interface.
    QCoro::Task<bool> restoreDriveBackup(DriveFileEntry entry);

signals:
    void uploadProgress(qint64 sent, qint64 total);

private:
    // A valid access token, renewed (and stored) when it has expired.
    QCoro::Task<QString> accessToken();
    QCoro::Task<QString> backupFolderId();
    QCoro::Task<void> uploadBackup(QString path);
    void noteFailure(const QString& what, const std::exception& error);

    DriveSettings m_settings;
    // One per service, outliving every request it makes.
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<DriveClient> m_drive;
    std::optional<OAuthTokens> m_tokens;
    QString m_lastError;
};

// Opens the consent address in the default browser; "Could not launch <address>" when it cannot.
bool launchConsentUrl(const QUrl& address);

} // namespace larkmend::sync
