#include "platform/file_write.h"

#include "platform/app_error.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace larkmend::platform {

QString writeFileAtomically(const QString& filePath, const QByteArray& bytes)
{
    if (!QDir().mkpath(QFileInfo(filePath).absolutePath()))
        return QStringLiteral("cannot create the folder of %1").arg(filePath);
    QSaveFile file(filePath);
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

} // namespace larkmend::platform
