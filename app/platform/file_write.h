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

} // namespace larkmend::platform
