#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace larkmend::ui {

// A file of the data folder beside the program (fonts, assets), by its path inside that folder.
QString dataFilePath(const QString& relativePath);

// An image of the data folder drawn at the size, or at the size that the aspect mode fits to it (a vector image is
// rendered at that size, not scaled from its own); a null image when the file cannot be read.
QImage dataImage(const QString& relativePath, const QSize& size, Qt::AspectRatioMode mode = Qt::IgnoreAspectRatio);

} // namespace larkmend::ui
