/*
 * Resolves paths against the program's own folder, not the working directory, and decodes images
 * from there.
 */
#include "ui/data_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QImageReader>

namespace larkmend::ui {

QString dataFilePath(const QString& relativePath)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/") + relativePath);
}

QImage dataImage(const QString& relativePath, const QSize& size, Qt::AspectRatioMode mode)
{
    QImageReader reader(dataFilePath(relativePath));
    // A 200x100 image asked for at 50x50 with KeepAspectRatio is read at 50x25; without a known
    // size it gets exactly 50x50.
    reader.setScaledSize(reader.size().isValid() ? reader.size().scaled(size, mode) : size);
    return reader.read();
}

} // namespace larkmend::ui
