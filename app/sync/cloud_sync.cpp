/*
 * Copies one company's database and job images between this machine and cloud storage. A push
 * uploads the images the cloud lacks and then the closed database file; a pull imports the
 * database first, because the names of the images to fetch come from the imported rows. Both
 * directions build their object paths with the same two functions, so they meet at the same
 * objects. A failed image transfer is logged and skipped, while a database failure ends the run
 * with an exception.
 */
#include "sync/cloud_sync.h"

#include "data/app_database.h"
#include "data/database_backup.h"
#include "data/database_location.h"
#include "data/inward_entry.h"
#include "data/json_text.h"
#include "platform/app_error.h"
#include "platform/background_task.h"
#include "platform/cloud_storage_client.h"
#include "platform/cloud_storage_site.h"
#include "platform/console.h"
#include "platform/file_write.h"
#include "platform/standard_folders.h"
#include "sync/cloud_app.h"
#include "sync/image_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>

namespace larkmend::sync {

namespace {

const QString kImagesQuery =
    QStringLiteral("SELECT images FROM inward_entries WHERE images IS NOT NULL AND images != ''");
const QString kCheckingImages = QStringLiteral("Checking local database for inward images...");
const QString kUploadingDatabase = QStringLiteral("Uploading database file...");
const QString kUploadTimedOut = QStringLiteral("Database upload timed out. check connection.");
const QString kDownloadingDatabase = QStringLiteral("Downloading database...");
const QString kDownloadTimedOut = QStringLiteral("Download timed out. Check your internet connection.");
const QString kCloudDatabaseMissing = QStringLiteral("Cloud database file is empty or missing.");
const QString kDatabaseImported = QStringLiteral("Database imported. Resolving missing inward images...");
const QString kDownloadPattern = QStringLiteral("larkmend_cloud_XXXXXX.db");
const QString kKeptSuffix = QStringLiteral(".local_backup");
const QByteArray kDatabaseContentType("application/octet-stream");

QString syncingImage(int index, int count)
{
    return QStringLiteral("Syncing image %1 of %2...").arg(index).arg(count);
}

QString checkingImage(int index, int count)
{
    return QStringLiteral("Checking image %1 of %2...").arg(index).arg(count);
}

QString pushed(int images)
{
    return QStringLiteral("Successfully pushed DB and %1 new images!").arg(images);
}

QString pulled(int images)
{
    return QStringLiteral("Successfully synced DB and %1 images!").arg(images);
}

void noteFailedTransfer(const QString& what, const QString& name, const std::exception& error)
{
    platform::consoleLine(what + name + QStringLiteral(": ") + platform::describeError(error));
}

// Asks for the database at the moment of the call, so a pull that calls it after the import gets
// the names from the imported rows.
QCoro::Task<QStringList> readJobImageNames()
{
    const sqlite::Database db = co_await data::AppDatabase::instance().getDatabase();
    auto reading = db.rawQuery(kImagesQuery);
    const sqlite::Rows rows = co_await reading;
    co_return jobImageNames(rows);
}

// Runs on a background thread during a push, so it works from its argument alone. A file that
// cannot be opened throws with its path and the system's reason.
QByteArray readWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw platform::AppError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return file.readAll();
}

} // namespace

QString cloudDatabasePath(qint64 companyId)
{
    return QStringLiteral("companies/%1/larkmend.db").arg(companyId);
}

// Company 7 and "a.jpg" give "companies/7/images/a.jpg". The name is appended after arg has run,
// so a "%1" inside a name is left as it is.
QString cloudImagePath(qint64 companyId, const QString& imageName)
{
    return QStringLiteral("companies/%1/images/").arg(companyId) + imageName;
}

// Keeps the names in order of first appearance, once each: rows listing a.jpg, b.jpg and then
// b.jpg, c.jpg give a.jpg, b.jpg, c.jpg.
QStringList jobImageNames(const sqlite::Rows& rows)
{
    QStringList names;
    QSet<QString> seen;
    for (const sqlite::Row& row : rows) {
        for (const QString& reference : data::readJsonList(row.value(QStringLiteral("images")).toString())) {
            const QString name = data::imageFileName(reference);
            if (name.isEmpty() || seen.contains(name))
                continue;
            // Recorded before the fault check, so a rejected name that turns up in many rows is
            // logged once.
            seen.insert(name);
            // The name becomes a file of the images folder and part of a storage path.
            if (const std::optional<QString> fault = imageNameFault(name)) {
                platform::consoleLine(QStringLiteral("Skipped job image \"%1\": %2").arg(name, *fault));
                continue;
            }
            names.append(name);
        }
    }
    return names;
}

// Null means that this run has no cloud app yet. Test for it before building a CloudSync, whose
// transfers use the client directly.
std::unique_ptr<platform::CloudStorageClient> runCloudStorage()
{
    const std::optional<CloudAppSettings> app = CloudApp::current();
    if (!app)
        return nullptr;
    return std::make_unique<platform::CloudStorageClient>(app->apiKey, platform::defaultStorageBucket(app->projectId),
                                                          platform::cloudStorageAddress());
}

CloudSync::CloudSync(std::unique_ptr<platform::CloudStorageClient> storage, CloudSyncTimings timings)
    : m_storage(std::move(storage))
    , m_timings(timings)
{
}

CloudSync::~CloudSync() = default;

// The result counts the images uploaded now, leaving out those the cloud already had. Image names
// are read before pushDatabase closes the database.
QCoro::Task<int> CloudSync::cloudPush(qint64 companyId)
{
    emit step(0.0, kCheckingImages);
    const int uploaded = co_await pushImages(companyId);
    co_await pushDatabase(companyId);
    emit step(1.0, pushed(uploaded));
    co_return uploaded;
}

QCoro::Task<int> CloudSync::pushImages(qint64 companyId)
{
    const QStringList names = co_await readJobImageNames();
    const QString folder = co_await data::resolveImagesFolder();
    // Having no names or no folder is not an error: the push goes on with the database alone.
    if (names.isEmpty() || !QFileInfo(folder).isDir())
        co_return 0;
    int uploaded = 0;
    for (int i = 0; i < names.size(); ++i) {
        const QString& name = names.at(i);
        // Images fill the first 0.7 of the progress: with four names, i = 2 reports 2 / 4 * 0.7 =
        // 0.35.
        emit step(double(i) / double(names.size()) * 0.7, syncingImage(i, int(names.size())));
        const QString file = QDir(folder).filePath(name);
        if (!QFileInfo(file).isFile())
            continue;
        const QString objectPath = cloudImagePath(companyId, name);
        // An image that cannot be looked up is uploaded again: the cloud keeps one object per path.
        bool inCloud = false;
        try {
            inCloud = co_await m_storage->objectExists(objectPath, m_timings.imageCheck);
        } catch (const std::exception&) {
            inCloud = false;
        }
        if (inCloud)
            continue;
        try {
            co_await m_storage->uploadFile(objectPath, file, imageContentType(name), m_timings.imageUpload);
            ++uploaded;
        } catch (const std::exception& error) {
            noteFailedTransfer(QStringLiteral("Failed to upload image "), name, error);
        }
    }
    co_return uploaded;
}

QCoro::Task<void> CloudSync::pushDatabase(qint64 companyId)
{
    emit step(0.7, kUploadingDatabase);
    data::AppDatabase& database = data::AppDatabase::instance();
    // Closing comes before the read so that the bytes are those of a file no longer in use. Do not
    // ask for the database again until the read has finished.
    co_await database.closeAndEncryptDatabase();
    const QString path = co_await data::resolveDatabasePath();
    auto reading = platform::runInBackground<QByteArray>([path] { return readWholeFile(path); });
    const QByteArray bytes = co_await reading;
    try {
        co_await m_storage->uploadBytes(cloudDatabasePath(companyId), bytes, kDatabaseContentType,
                                        m_timings.databaseUpload);
    } catch (const platform::CloudStorageTimeout&) {
        // Only a timeout gets this text; other storage errors reach the caller unchanged.
        throw platform::AppError(kUploadTimedOut);
    }
}

// When pullDatabase throws, no image is touched. Once the import is done, a failed image does not
// undo it.
QCoro::Task<int> CloudSync::cloudPull(qint64 companyId)
{
    emit step(0.0, kDownloadingDatabase);
    co_await pullDatabase(companyId);
    emit step(0.3, kDatabaseImported);
    const int downloaded = co_await pullImages(companyId);
    emit step(1.0, pulled(downloaded));
    co_return downloaded;
}

QCoro::Task<void> CloudSync::pullDatabase(qint64 companyId)
{
    std::optional<QByteArray> bytes;
    try {
        bytes = co_await m_storage->downloadBytes(cloudDatabasePath(companyId), kMaxCloudDatabaseBytes,
                                                  m_timings.databaseDownload);
    } catch (const platform::CloudStorageTimeout&) {
        throw platform::AppError(kDownloadTimedOut);
    }
    // Stops before a temporary file exists or an import starts, so the local database stays as it
    // was.
    if (!bytes)
        throw platform::AppError(kCloudDatabaseMissing);
    // The download is this pull's own file, removed whatever happens; the import checks it before it replaces
    // anything and puts the database back on any failure.
    const std::unique_ptr<QTemporaryFile> download = platform::openTemporaryFile(kDownloadPattern);
    // QTemporaryFile keeps its file on disk after close and deletes it on destruction, so the path
    // stays usable for the write and the import. The object must outlive both.
    download->close();
    co_await platform::writeFileInBackground(download->fileName(), *bytes);
    auto importing = data::importDatabaseFile(data::AppDatabase::instance(), download->fileName(), kKeptSuffix);
    co_await importing;
}

QCoro::Task<int> CloudSync::pullImages(qint64 companyId)
{
    const QStringList names = co_await readJobImageNames();
    const QString folder = co_await data::resolveImagesFolder();
    // Creates missing parent folders too and does nothing when the folder exists. A push instead
    // stops its image work when there is no folder.
    QDir().mkpath(folder);
    int downloaded = 0;
    for (int i = 0; i < names.size(); ++i) {
        const QString& name = names.at(i);
        // Runs from 0.3 to just under 0.9: with four names, i = 3 reports 3 / 4 * 0.6 + 0.3 =
        // 0.75.
        emit step(double(i) / double(names.size()) * 0.6 + 0.3, checkingImage(i, int(names.size())));
        const QString file = QDir(folder).filePath(name);
        // A local file of that name wins; its content is not compared with the cloud's.
        if (QFileInfo::exists(file))
            continue;
        try {
            const std::optional<QByteArray> bytes = co_await m_storage->downloadBytes(
                cloudImagePath(companyId, name), kMaxCloudImageBytes, m_timings.imageDownload);
            // An image absent from the cloud is passed over without a log line, unlike a failed
            // download.
            if (!bytes)
                continue;
            co_await platform::writeFileInBackground(file, *bytes);
            // Counted after the write has finished; a failed write ends in the same handler as a
            // failed download.
            ++downloaded;
        } catch (const std::exception& error) {
            noteFailedTransfer(QStringLiteral("Failed to download cloud image "), name, error);
        }
    }
    co_return downloaded;
}

} // namespace larkmend::sync
