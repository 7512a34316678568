/*
 * Turns stored photo references into paths on this PC, writes new photo files, deletes old ones
 * and decides which web addresses may be fetched. The images folder is looked up asynchronously
 * first and then handed as a plain string to helpers that touch the disk, which saveNewPhoto and
 * deletePhotoFiles run on a background thread. Writing and deleting are tied by the file name:
 * photoName composes it and isOwnPhotoFile demands the same pattern before a file may go. Console
 * lines are written only after the background work has been awaited.
 */
#include "jobs/job_photo_files.h"

#include "data/database_location.h"
#include "data/inward_entry.h"
#include "platform/app_error.h"
#include "platform/background_task.h"
#include "platform/clock.h"
#include "platform/console.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace larkmend::jobs {

namespace {

// Gives up after this many taken names in a row: something other than a clash is wrong then.
constexpr int kNameAttempts = 1000;

// The result has to match the pattern in isOwnPhotoFile, for example camera_1700000000000.jpg. A
// name changed here alone would give photos that deletePhotoFiles refuses.
QString photoName(const QString& source, qint64 milliseconds)
{
    return source + QLatin1Char('_') + QString::number(milliseconds) + QStringLiteral(".jpg");
}

// What deleting one reference came to, reported on the UI thread.
struct Deletion {
    // The reference as it was given, not the canonical path that was removed.
    QString path;
    enum class Outcome { Deleted, Missing, Refused, Failed } outcome;
    // Filled in only for Failed, with the file's error text.
    QString reason;
};

// Runs on the background thread, so it only collects outcomes, one per path in the same order, and
// leaves the reporting to deletePhotoFiles. One failure does not stop the rest.
QList<Deletion> deleteOwnFiles(const QStringList& paths, const QString& imagesFolder)
{
    QList<Deletion> deletions;
    for (const QString& path : paths) {
        const QFileInfo file(path);
        // exists() follows links, so a link whose target is gone looks absent. The second test
        // sends such a link on to be refused instead of being passed over as missing.
        if (!file.exists() && !file.isSymLink()) {
            deletions.append({path, Deletion::Outcome::Missing, {}});
            continue;
        }
        if (!isOwnPhotoFile(path, imagesFolder)) {
            deletions.append({path, Deletion::Outcome::Refused, {}});
            continue;
        }
        // Removes the resolved path, the same form isOwnPhotoFile compared with the folder.
        QFile photo(file.canonicalFilePath());
        if (photo.remove())
            deletions.append({path, Deletion::Outcome::Deleted, {}});
        else
            deletions.append({path, Deletion::Outcome::Failed, photo.errorString()});
    }
    return deletions;
}

} // namespace

bool isWebReference(const QString& reference)
{
    // Covers https as well, since it begins with the same four letters. The comparison is
    // case-sensitive.
    return reference.startsWith(QStringLiteral("http"));
}

QString imagePathIn(const QString& imagesFolder, const QString& reference)
{
    if (isWebReference(reference))
        return reference;
    // With the folder D:/images, the reference C:/old/camera_5.jpg becomes D:/images/camera_5.jpg;
    // the old directory is dropped.
    return imagesFolder + QLatin1Char('/') + data::imageFileName(reference);
}

QCoro::Task<QString> resolveImagePath(QString reference)
{
    if (isWebReference(reference))
        co_return reference;
    const QString folder = co_await data::resolveImagesFolder();
    co_return imagePathIn(folder, reference);
}

QCoro::Task<QStringList> resolveImagePaths(QStringList references)
{
    // When no reference needs the images folder, the list goes back unchanged without looking the
    // folder up. An empty list takes this way too, because any_of is false for it.
    const bool anyLocal = std::any_of(references.cbegin(), references.cend(),
                                      [](const QString& reference) { return !isWebReference(reference); });
    if (!anyLocal)
        co_return references;
    const QString folder = co_await data::resolveImagesFolder();
    QStringList paths;
    for (const QString& reference : references)
        paths.append(imagePathIn(folder, reference));
    co_return paths;
}

QString writeNewPhoto(const QString& imagesFolder, const QString& source, qint64 milliseconds, const QByteArray& bytes)
{
    // Each attempt adds one to the number in the name: from 5000, with 5000 and 5001 taken, the
    // photo is written under 5002.
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        QString path = imagesFolder + QLatin1Char('/') + photoName(source, milliseconds + attempt);
        QFile file(path);
        // Opening with NewOnly claims the name at once, so two saves in one millisecond never share a file.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // Tells a taken name from a real failure such as a missing folder, where trying
            // further names would not help. A dangling link also occupies its name, though
            // exists() denies it.
            if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
                continue;
            throw platform::AppError(file.errorString());
        }
        // QFile buffers its writes, so write() can accept all bytes before the disk refuses them;
        // flush() brings that failure out here.
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            // Kept before close() and remove(), which can reset the file's error. The partial file
            // is then removed so that no reference can point at half a photo.
            const QString reason = file.errorString();
            file.close();
            file.remove();
            throw platform::AppError(reason);
        }
        return path;
    }
    throw platform::AppError(QStringLiteral("No free photo name in ") + imagesFolder);
}

QCoro::Task<QString> saveNewPhoto(QString source, QByteArray bytes)
{
    const QString folder = co_await data::resolveImagesFolder();
    const qint64 milliseconds = platform::Clock::now().toMSecsSinceEpoch();
    // The closure holds copies of everything it uses, so the worker shares no variables with this
    // coroutine while it waits.
    auto writing = platform::runInBackground<QString>(
        [folder, source, milliseconds, bytes] { return writeNewPhoto(folder, source, milliseconds, bytes); });
    co_return co_await writing;
}

bool isOwnPhotoFile(const QString& path, const QString& imagesFolder)
{
    // The four words are the photo sources declared in the header; a new source must be added here
    // too, or its photos can never be deleted.
    static const QRegularExpression ownName(QStringLiteral("^(local|camera|gallery|webcam)_[0-9]+\\.jpg$"));
    const QFileInfo file(path);
    if (file.isSymLink())
        return false;
    const QString canonical = file.canonicalFilePath();
    const QString folder = QFileInfo(imagesFolder).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist, so a missing file or a missing
    // folder ends here.
    if (canonical.isEmpty() || folder.isEmpty())
        return false;
    const QFileInfo target(canonical);
    // The parent must equal the folder exactly, so a photo in a subfolder such as images/old is
    // not accepted.
    return target.isFile() && target.absolutePath() == folder && ownName.match(target.fileName()).hasMatch();
}

QCoro::Task<void> deletePhotoFiles(QStringList references)
{
    QStringList paths;
    for (const QString& reference : references)
        if (!isWebReference(reference))
            paths.append(reference);
    // Without local references there is no folder lookup and no background task.
    if (paths.isEmpty())
        co_return;
    const QString folder = co_await data::resolveImagesFolder();
    auto deleting =
        platform::runInBackground<QList<Deletion>>([paths, folder] { return deleteOwnFiles(paths, folder); });
    const QList<Deletion> deletions = co_await deleting;
    for (const Deletion& deletion : deletions) {
        switch (deletion.outcome) {
        case Deletion::Outcome::Deleted:
            platform::consoleLine(QStringLiteral("Deleted image from disk: ") + deletion.path);
            break;
        case Deletion::Outcome::Refused:
            platform::consoleLine(QStringLiteral("Error deleting image from disk: not a photo of the images folder: ") +
                                  deletion.path);
            break;
        case Deletion::Outcome::Failed:
            platform::consoleLine(QStringLiteral("Error deleting image from disk: ") + deletion.reason);
            break;
        // The file is already gone, which is what the caller wanted, so nothing is reported.
        case Deletion::Outcome::Missing:
            break;
        }
    }
}

bool isCloudStorageImage(const QUrl& url, const QUrl& storage)
{
    if (!url.isValid() || !storage.isValid() || url.scheme() != QStringLiteral("https") ||
        storage.scheme() != QStringLiteral("https"))
        return false;
    // port(443) fills in the https default, so an address without a port equals one that spells
    // out :443.
    if (url.host().isEmpty() || url.host() != storage.host() || url.port(443) != storage.port(443))
        return false;
    // The closing slash makes the prefix end at a whole segment: storage at /photos accepts
    // /photos/a.jpg but not /photos-old/a.jpg.
    QString prefix = storage.adjusted(QUrl::NormalizePathSegments).path();
    if (!prefix.endsWith(QLatin1Char('/')))
        prefix += QLatin1Char('/');
    // Dot segments are resolved before the comparison, so /photos/../other/a.jpg is compared as
    // /other/a.jpg and does not match /photos/.
    const QString path = url.adjusted(QUrl::NormalizePathSegments).path();
    return path.startsWith(prefix);
}

} // namespace larkmend::jobs
