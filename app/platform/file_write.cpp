/*
 * Writes and moves files by completing a temporary one and renaming it over the target.
 * writeFileInBackground() runs writeFileAtomically() on a pool and turns its reason text into an
 * exception for the awaiting caller.
 */
#include "platform/file_write.h"

#include "platform/app_error.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <filesystem>
#include <system_error>

namespace larkmend::platform {

QString writeFileAtomically(const QString& filePath, const QByteArray& bytes)
{
    if (!QDir().mkpath(QFileInfo(filePath).absolutePath()))
        return QStringLiteral("cannot create the folder of %1").arg(filePath);
    QSaveFile file(filePath);
    // The target is replaced only in commit(); after a failed open or a short write, the QSaveFile
    // is destroyed uncommitted and the old file stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("cannot write %1: %2").arg(filePath, file.errorString());
    return {};
}

QCoro::Task<void> writeFileInBackground(QString filePath, QByteArray bytes, QThreadPool* pool)
{
    QThreadPool* workers = pool ? pool : QThreadPool::globalInstance();
    QFuture<QString> writing =
        QtConcurrent::run(workers, [filePath, bytes] { return writeFileAtomically(filePath, bytes); });
    const QString failure = co_await writing;
    if (!failure.isEmpty())
        throw AppError(failure);
}

void renameFileReplacing(const QString& from, const QString& to)
{
    std::error_code error;
    std::filesystem::rename(from.toStdU16String(), to.toStdU16String(), error);
    if (error)
        throw AppError(
            QStringLiteral("Cannot move %1 to %2: %3").arg(from, to, QString::fromStdString(error.message())));
}

void moveFileReplacing(const QString& from, const QString& to)
{
    std::error_code error;
    std::filesystem::rename(from.toStdU16String(), to.toStdU16String(), error);
    if (!error)
        return;
    const QString part = to + QStringLiteral(".part");
    // QFile::copy() refuses to overwrite, so a part file left by an interrupted move would make
    // the copy fail.
    QFile::remove(part);
    if (!QFile::copy(from, part)) {
        QFile::remove(part);
        throw AppError(QStringLiteral("Cannot write %1").arg(to));
    }
    renameFileReplacing(part, to);
    // The source goes last: if the copy or the rename raises, it is still in place.
    QFile::remove(from);
}

} // namespace larkmend::platform
