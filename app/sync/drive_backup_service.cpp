/*
 * Keeps a snapshot of the database as a single file in a Google Drive folder, and lists, deletes
 * and restores such files. Requests to Drive take their token from accessToken(), which renews an
 * expired one, so m_tokens is the state that sign-in, restored credentials and every transfer
 * share. The helpers throw; the operations built on them mostly catch, leave the reason in
 * m_lastError through noteFailure() and answer false or an empty result, while signInToDrive()
 * also rethrows. Successful backups and deletions are announced through DriveBackupEvents. The
 * coroutines use members after each await, so a service has to outlive the tasks it started.
 */
#include "sync/drive_backup_service.h"

#include "data/app_database.h"
#include "data/database_backup.h"
#include "platform/app_error.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/standard_folders.h"
#include "platform/url_launcher.h"
#include "shell/app_root.h"
#include "sync/drive_credentials.h"
#include "ui/write_outcome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryFile>

namespace larkmend::sync {

namespace {

// Existing backups are found again by these names. A changed folder name makes the next backup
// start a new folder, and a changed file name hides the files already uploaded.
const QString kFolderName = QStringLiteral("Larkmend_Backups");
const QString kFolderMimeType = QStringLiteral("application/vnd.google-apps.folder");
const QString kBackupFileName = QStringLiteral("larkmend.db");
// Marks the files this application wrote, so that only its own backups are offered for a restore.
const QString kAppPropertyKey = QStringLiteral("larkmend");
const QString kAppPropertyValue = QStringLiteral("backup");
// The first scope shows the application only files it created or was given, so a folder of the
// same name made by hand in the browser is not found.
const QStringList kScopes{QStringLiteral("https://www.googleapis.com/auth/drive.file"),
                          QStringLiteral("https://www.googleapis.com/auth/drive.appdata")};

// A variable that is unset or holds only spaces counts as no setting and yields the fallback.
QUrl addressSetting(const char* variable, const QString& fallback)
{
    const QString setting = qEnvironmentVariable(variable).trimmed();
    return QUrl(setting.isEmpty() ? fallback : setting);
}

// A value placed between single quotes in a Drive query.
QString quoted(QString value)
{
    // Backslashes go first. In the other order the backslash put before a quote would itself be
    // doubled, and the quote would end the string early. For example, a'b\c becomes 'a\'b\\c'.
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

// For a folder id F1 this gives: 'F1' in parents and name='larkmend.db' and appProperties has {
// key='larkmend' and value='backup' } and trashed=false. A file of the right name without the
// property is passed over, as is one in the bin.
QString ownBackupsQuery(const QString& folderId)
{
    return quoted(folderId) + QStringLiteral(" in parents and name=") + quoted(kBackupFileName) +
           QStringLiteral(" and appProperties has { key=") + quoted(kAppPropertyKey) + QStringLiteral(" and value=") +
           quoted(kAppPropertyValue) + QStringLiteral(" } and trashed=false");
}

// Whether a backup is running in this process: all of them would share the folder's one file.
bool& backupRunning()
{
    // Returned by reference so that backupToDrive() can both test and set it. It is a plain bool
    // without a lock, which relies on all backups being started from one thread.
    static bool running = false;
    return running;
}

} // namespace

// Reads the file beside the executable first and lets environment variables override it. A missing
// or malformed file raises no error here: the values stay empty, and signInToDrive() turns that
// into its message.
DriveSettings driveSettings()
{
    DriveSettings settings;
    QFile file(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("drive_oauth.json")));
    if (file.open(QIODevice::ReadOnly)) {
        const QJsonObject installed = QJsonDocument::fromJson(file.readAll()).object();
        settings.oauth.clientId = installed.value(QStringLiteral("clientId")).toString();
        settings.oauth.clientSecret = installed.value(QStringLiteral("clientSecret")).toString();
    }
    // The id and the secret are overridden separately, so one may come from the environment and
    // the other from the file. A blank variable does not erase the file's value.
    if (const QString id = qEnvironmentVariable("LARKMEND_DRIVE_CLIENT_ID").trimmed(); !id.isEmpty())
        settings.oauth.clientId = id;
    if (const QString secret = qEnvironmentVariable("LARKMEND_DRIVE_CLIENT_SECRET").trimmed(); !secret.isEmpty())
        settings.oauth.clientSecret = secret;
    settings.oauth.authorizationEndpoint =
        addressSetting("LARKMEND_DRIVE_AUTH_ADDRESS", QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth"));
    settings.oauth.tokenEndpoint =
        addressSetting("LARKMEND_DRIVE_TOKEN_ADDRESS", QStringLiteral("https://oauth2.googleapis.com/token"));
    settings.apiAddress = addressSetting("LARKMEND_DRIVE_API_ADDRESS", QStringLiteral("https://www.googleapis.com"));
    return settings;
}

// One emitter for the whole process, so a listener hears of changes whichever service object made
// them.
DriveBackupEvents& DriveBackupEvents::instance()
{
    static DriveBackupEvents events;
    return events;
}

// Given to authorizeInstalledApp() as its way to open the browser. When that fails the address is
// printed, and false tells the sign-in that no page was opened.
bool launchConsentUrl(const QUrl& address)
{
    if (platform::UrlLauncher::instance().open(address))
        return true;
    platform::consoleLine(QStringLiteral("Could not launch ") + address.toString());
    return false;
}

// Members are initialised in the order the class declares them, not the order written here.
// m_drive uses the other two, so it has to be declared after them. The settings are read once, and
// later changes reach only a new service.
DriveBackupService::DriveBackupService()
    : m_settings(driveSettings())
    , m_network(std::make_unique<QNetworkAccessManager>())
    , m_drive(std::make_unique<DriveClient>(*m_network, m_settings.apiAddress))
{
}

DriveBackupService::~DriveBackupService() = default;

// Overwrites the previous reason. No operation clears m_lastError when it succeeds, so it is
// meaningful only right after a failed call.
void DriveBackupService::noteFailure(const QString& what, const std::exception& error)
{
    // Called inside the handler of `error`: the user reads its own words, the console its printed form.
    m_lastError = ui::failureReason(std::current_exception());
    platform::consoleLine(what + platform::describeError(error));
}

QCoro::Task<void> DriveBackupService::signInToDrive()
{
    try {
        if (m_settings.oauth.clientId.isEmpty() || m_settings.oauth.clientSecret.isEmpty())
            throw platform::AppError(QStringLiteral("Google Drive sign-in is not set up on this PC."));
        auto authorizing = authorizeInstalledApp(*m_network, m_settings.oauth, kScopes, &launchConsentUrl);
        const OAuthTokens tokens = co_await authorizing;
        // Stored before m_tokens is set: if the write fails, the service stays as it was before
        // the sign-in instead of being connected with credentials that a restart would lose.
        auto storing = storeCredentials(tokens);
        co_await storing;
        m_tokens = tokens;
    } catch (const std::exception& error) {
        noteFailure(QStringLiteral("Error signing in to Google Drive: "), error);
        throw;
    }
}

QCoro::Task<void> DriveBackupService::signOutOfDrive()
{
    // Forgotten in memory first, so the service is disconnected even when removing the stored copy
    // fails. That failure is noted but not thrown.
    m_tokens.reset();
    try {
        co_await removeStoredCredentials();
    } catch (const std::exception& error) {
        noteFailure(QStringLiteral("Error signing out of Google Drive: "), error);
    }
}

// Ends in one of three ways: connected with valid tokens; disconnected with the stored copy
// removed, when it cannot be parsed or the service refuses it; or not reconnected with the copy
// left alone, when reading or renewing fails for another reason.
QCoro::Task<void> DriveBackupService::restoreDriveCredentials()
{
    std::optional<QString> stored;
    try {
        stored = co_await readStoredCredentials();
    } catch (const std::exception& error) {
        noteFailure(QStringLiteral("Error restoring Google Drive credentials: "), error);
        co_return;
    }
    if (!stored)
        co_return;
    std::optional<OAuthTokens> tokens;
    // A flag rather than a direct removal, because C++ does not allow co_await inside a catch
    // handler; the removal waits until the end.
    bool unusable = false;
    try {
        tokens = credentialsFromJson(*stored);
    } catch (const std::exception& error) {
        noteFailure(QStringLiteral("Error restoring Google Drive credentials: "), error);
        unusable = true;
    }
    // Renewed now when expired, so that credentials the service no longer accepts show at once. A service out
    // of reach leaves them stored for a later try.
    if (tokens && tokens->accessTokenExpired(platform::Clock::now().toUTC())) {
        try {
            auto renewing = refreshAccessToken(*m_network, m_settings.oauth, *tokens);
            tokens = co_await renewing;
            auto storing = storeCredentials(*tokens);
            co_await storing;
        } catch (const TokenRefusedError& error) {
            noteFailure(QStringLiteral("Error restoring Google Drive credentials: "), error);
            tokens.reset();
            unusable = true;
        } catch (const std::exception& error) {
            noteFailure(QStringLiteral("Error restoring Google Drive credentials: "), error);
            tokens.reset();
        }
    }
    // Empty when parsing or renewing failed, which leaves the service disconnected.
    m_tokens = tokens;
    if (unusable) {
        try {
            co_await removeStoredCredentials();
        } catch (const std::exception& error) {
            noteFailure(QStringLiteral("Error restoring Google Drive credentials: "), error);
        }
    }
}

QCoro::Task<QString> DriveBackupService::accessToken()
{
    if (!m_tokens)
        throw platform::AppError(QStringLiteral("Not connected to Google Drive."));
    // Copies: QCoro's co_return of an lvalue moves from it, which would empty the kept token.
    if (!m_tokens->accessTokenExpired(platform::Clock::now().toUTC()))
        co_return QString(m_tokens->accessToken);
    // Carries the refusal out of the handler, since the removal below has to be awaited. Any other
    // failure, such as a lost network, leaves at once with m_tokens unchanged, so a later call can
    // try again.
    std::exception_ptr refused;
    try {
        auto renewing = refreshAccessToken(*m_network, m_settings.oauth, *m_tokens);
        m_tokens = co_await renewing;
    } catch (const TokenRefusedError&) {
        refused = std::current_exception();
    }
    if (refused) {
        // The grant is gone: the user has to sign in again.
        m_tokens.reset();
        co_await removeStoredCredentials();
        std::rethrow_exception(refused);
    }
    // m_tokens already holds the renewed token here. If this write fails the call throws, but the
    // next one finds a valid token in memory.
    auto storing = storeCredentials(*m_tokens);
    co_await storing;
    co_return QString(m_tokens->accessToken);
}

// Finds the folder or creates it. The query names no parent, so a folder the user has moved
// elsewhere in Drive is still found, while one in the bin is ignored and replaced by a new one.
QCoro::Task<QString> DriveBackupService::backupFolderId()
{
    const QString token = co_await accessToken();
    const QString query = QStringLiteral("mimeType=") + quoted(kFolderMimeType) + QStringLiteral(" and name=") +
                          quoted(kFolderName) + QStringLiteral(" and trashed=false");
    auto listing = m_drive->listFiles(token, query, QStringLiteral("files(id)"));
    const QList<DriveFileEntry> folders = co_await listing;
    // Drive allows several folders of one name; the first one listed is used.
    if (!folders.isEmpty())
        co_return folders.first().id;
    const QJsonObject folder{{QStringLiteral("name"), kFolderName}, {QStringLiteral("mimeType"), kFolderMimeType}};
    auto creating = m_drive->createFile(token, folder);
    co_return co_await creating;
}

// The form of backupFolderId() that does not throw, used for listing. uploadBackup() calls the
// throwing one directly so that backupToDrive() reports the cause.
QCoro::Task<std::optional<QString>> DriveBackupService::ensureDriveBackupFolder()
{
    if (!isConnected())
        co_return std::nullopt;
    try {
        auto finding = backupFolderId();
        co_return co_await finding;
    } catch (const std::exception& error) {
        noteFailure(QStringLiteral("Error getting/creating backup folder: "), error);
    }
    co_return std::nullopt;
}

QCoro::Task<void> DriveBackupService::uploadBackup(QString path)
{
    const QString folderId = co_await backupFolderId();
    // Asked for again because the folder lookup takes time; it costs no request unless the token
    // has expired meanwhile.
    const QString token = co_await accessToken();
    auto finding = m_drive->listFiles(token, ownBackupsQuery(folderId), QStringLiteral("files(id)"));
    const QList<DriveFileEntry> existing = co_await finding;
    const DriveClient::Progress progress = [this](qint64 sent, qint64 total) { emit uploadProgress(sent, total); };
    // An earlier backup has its content replaced under the same id, so repeated backups do not
    // pile up files in the folder.
    if (!existing.isEmpty()) {
        auto replacing = m_drive->uploadContent(token, existing.first().id, path, progress);
        co_await replacing;
        co_return;
    }
    // The parent and the property are what ownBackupsQuery() searches for. Without them the next
    // backup would miss this file and create another.
    const QJsonObject metadata{{QStringLiteral("name"), kBackupFileName},
                               {QStringLiteral("parents"), QJsonArray{folderId}},
                               {QStringLiteral("appProperties"), QJsonObject{{kAppPropertyKey, kAppPropertyValue}}}};
    auto creating = m_drive->uploadNewFile(token, metadata, path, progress);
    co_await creating;
}

QCoro::Task<bool> DriveBackupService::backupToDrive()
{
    if (!isConnected()) {
        m_lastError = QStringLiteral("Not connected to Google Drive.");
        co_return false;
    }
    if (backupRunning()) {
        m_lastError = QStringLiteral("Another backup is still running.");
        platform::consoleLine(QStringLiteral("Error backing up database: ") + m_lastError);
        co_return false;
    }
    // No await lies between the test above and this line, so two backups started one after the
    // other cannot both get through.
    backupRunning() = true;
    bool uploaded = false;
    try {
        // The snapshot is taken on the database's worker and encrypted before it leaves the database's folder;
        // the temporary file is this backup's own and goes when it ends.
        const std::unique_ptr<QTemporaryFile> snapshot =
            platform::openTemporaryFile(QStringLiteral("larkmend_backup_XXXXXX.db"));
        // Closed so that the export can write to it by name. QTemporaryFile keeps the name and
        // deletes the file only when the object goes, which is after the upload.
        snapshot->close();
        auto exporting = data::exportDatabaseSnapshot(data::AppDatabase::instance(), snapshot->fileName());
        co_await exporting;
        auto uploading = uploadBackup(snapshot->fileName());
        co_await uploading;
        uploaded = true;
    } catch (const std::exception& error) {
        noteFailure(QStringLiteral("Error backing up database: "), error);
    }
    // Stands after the handler so that a failed backup also makes room for the next one.
    backupRunning() = false;
    // Queued, so listeners run later from the event loop and not in the middle of this coroutine.
    if (uploaded)
        QMetaObject::invokeMethod(&DriveBackupEvents::instance(), &DriveBackupEvents::driveBackupsChanged,
                                  Qt::QueuedConnection);
    co_return uploaded;
}

// The list comes newest first. An empty one can mean no backups, no connection or a failure.
// Looking for the folder creates it when there is none, so even a first listing writes to the
// user's Drive.
QCoro::Task<QList<DriveFileEntry>> DriveBackupService::listDriveBackups()
{
    if (!isConnected())
        co_return QList<DriveFileEntry>{};
    const std::optional<QString> folderId = co_await ensureDriveBackupFolder();
    if (!folderId)
        co_return QList<DriveFileEntry>{};
    try {
        const QString token = co_await accessToken();
        auto listing = m_drive->listFiles(token, ownBackupsQuery(*folderId),
                                          QStringLiteral("files(id, name, createdTime, modifiedTime, size)"),
                                          QStringLiteral("modifiedTime desc"));
        co_return co_await listing;
    } catch (const std::exception& error) {
        noteFailure(QStringLiteral("Error listing backups: "), error);
    }
    co_return QList<DriveFileEntry>{};
}

// A missing connection or an empty id answers false without a request and leaves m_lastError as it
// was.
QCoro::Task<bool> DriveBackupService::deleteDriveBackup(DriveFileEntry entry)
{
    if (!isConnected() || entry.id.isEmpty())
        co_return false;
    try {
        const QString token = co_await accessToken();
        auto deleting = m_drive->deleteFile(token, entry.id);
        co_await deleting;
    } catch (const std::exception& error) {
        noteFailure(QStringLiteral("Error deleting backup: "), error);
        co_return false;
    }
    QMetaObject::invokeMethod(&DriveBackupEvents::instance(), &DriveBackupEvents::driveBackupsChanged,
                              Qt::QueuedConnection);
    co_return true;
}

// Downloads to a temporary file first and blocks the database only for the replacement, so a
// failed or slow download leaves the current data in use.
QCoro::Task<bool> DriveBackupService::restoreDriveBackup(DriveFileEntry entry)
{
    if (!isConnected() || entry.id.isEmpty())
        co_return false;
    data::AppDatabase& database = data::AppDatabase::instance();
    try {
        // A file of this restore's own, removed whatever happens.
        const std::unique_ptr<QTemporaryFile> download =
            platform::openTemporaryFile(QStringLiteral("larkmend_restore_XXXXXX.db"));
        const QString token = co_await accessToken();
        auto downloading = m_drive->downloadContent(token, entry.id, download.get());
        co_await downloading;
        // QFile buffers its writes, so a full disk may show only here. The check keeps a shortened
        // file from reaching the import.
        if (!download->flush())
            throw platform::AppError(QStringLiteral("Cannot write the download: ") + download->errorString());
        // Closed so that the import can open the file by name.
        download->close();
        // From here every other request for the database fails until the file is replaced and open again. The
        // import checks the file before it closes the database and puts the old file back on any failure.
        database.setRestoring(true);
        auto replacing = data::importDatabaseFile(database, download->fileName(), QStringLiteral(".local_backup"));
        co_await replacing;
        // Lifted before the restart below, whose screens need the database to answer again.
        database.setRestoring(false);
    } catch (const std::exception& error) {
        // Needed on this path too; otherwise requests for the database would go on failing after a
        // failed import.
        database.setRestoring(false);
        noteFailure(QStringLiteral("Error restoring database: "), error);
        co_return false;
    }
    // No screen may write rows it loaded from the replaced file into the restored one.
    shell::restartAppThenSay(QStringLiteral("Database restored from Google Drive."));
    co_return true;
}

} // namespace larkmend::sync
