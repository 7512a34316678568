#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace larkmend::jobs {

// A job's photo is either a web address (a text beginning with "http") or a path to a file in the images folder
// named <source>_<milliseconds>.jpg, where the source is one of these words.
inline const QString kLocalPhoto = QStringLiteral("local");
inline const QString kCameraPhoto = QStringLiteral("camera");
inline const QString kGalleryPhoto = QStringLiteral("gallery");
inline const QString kWebcamPhoto = QStringLiteral("webcam");

bool isWebReference(const QString& reference);

// Where a stored reference is found on this PC: a web address as it is; a path becomes the images folder, "/"
// and the path's last segment (backslashes read as slashes), so photos follow the folder to another drive or
// to the paired host.
QString imagePathIn(const QString& imagesFolder, const QString& reference);
QCoro::Task<QString> resolveImagePath(QString reference);
// The same for a whole list, with the images folder found once.
QCoro::Task<QStringList> resolveImagePaths(QStringList references);

// Writes the bytes as a new photo of the source in the folder, named for `milliseconds`: when that name is
// taken, the next free one (the count goes on by one), so no photo is ever replaced. Answers the reference:
// the folder, "/" and the name. Raises AppError when the file cannot be written.
QString writeNewPhoto(const QString& imagesFolder, const QString& source, qint64 milliseconds, const QByteArray& bytes);
// The same in the images folder at the present time, off the UI thread.
QCoro::Task<QString> saveNewPhoto(QString source, QByteArray bytes);

// Whether the path names a photo file this application wrote: an existing file whose canonical path lies in
// the images folder and whose name is <source>_<digits>.jpg. Nothing else is ever deleted.
bool isOwnPhotoFile(const QString& path, const QString& imagesFolder);

// Deletes the photo files among the references that are the application's own (isOwnPhotoFile); web
// addresses and missing files are passed over, anything else is refused with a console line.
QCoro::Task<void> deletePhotoFiles(QStringList references);

// Whether a web address may be fetched: only https addresses under the cloud storage's address.
bool isCloudStorageImage(const QUrl& url, const QUrl& storage);

} // namespace larkmend::jobs
