#pragma once

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

namespace larkmend::test {

// A plain PNG image as Base64 text, as a company's logo or signature is stored.
inline QString pngBase64(const QSize& size, const QColor& color = Qt::darkGreen)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

} // namespace larkmend::test
