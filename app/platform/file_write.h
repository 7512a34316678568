#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

class QThreadPool;

namespace larkmend::platform {

// Writes the bytes to the file in one piece: into a temporary file beside it, then renamed over it, so a crash
// never leaves half a file. Creates the file's folder when it is missing. Empty when written, else why not.
QString writeFileAtomically(const QString& filePath, const QByteArray& bytes);

// The same on a worker thread (of the pool when given, so that writes to one file keep their order); a failure
// raises AppError with the reason.
QCoro::Task<void> writeFileInBackground(QString filePath, QByteArray bytes, QThreadPool* pool = nullptr);

// Renames within one folder, replacing the target: the swap is whole or not at all. Raises AppError.
void renameFileReplacing(const QString& from, const QString& to);

// Moves a file to another place, replacing what is there; across drives through a copy beside the target that
// is renamed over it once complete. Raises AppError.
void moveFileReplacing(const QString& from, const QString& to);

} // namespace larkmend::platform
