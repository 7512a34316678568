/*
 * Encodes text into a grid of dark and light modules once, when the element is built, and later
 * paints that grid as one filled vector path. Painting never encodes again. A failed encoding
 * leaves a size of 0, so paint draws nothing while the element still takes up its full square in
 * the layout.
 */
#include "platform/pdf/pdf_qr_code.h"

#include "platform/console.h"

#include <QPainter>
#include <QPainterPath>

#include <qrencode.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace larkmend::platform::pdf {

QrMatrix encodeQr(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(bytes.constData(), 0, QR_ECLEVEL_L), &QRcode_free);
    if (!code) {
        consoleLine(QStringLiteral("Error encoding QR code: ") + QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    QrMatrix matrix;
    matrix.size = code->width;
    matrix.modules.resize(std::size_t(code->width) * std::size_t(code->width));
    // Only the lowest bit of a module's byte tells dark from light; the library keeps other flags
    // in the higher bits.
    for (std::size_t i = 0; i < matrix.modules.size(); ++i)
        matrix.modules[i] = (code->data[i] & 1) != 0;
    return matrix;
}

QrCode::QrCode(const QString& text, qreal side, int quietModules)
    : m_matrix(encodeQr(text))
    , m_side(side)
    , m_quietModules(quietModules)
{
}

void QrCode::paint(Canvas& canvas, const QRectF& rect) const
{
    if (m_matrix.size == 0)
        return;
    // One path of the dark runs of each row, filled at once: the code stays crisp vector shapes.
    const qreal module = m_side / (m_matrix.size + 2 * m_quietModules);
    // With a side of 58, a size of 21 and 4 quiet modules, a module is 58 / 29 = 2 points and the
    // code starts 8 points in.
    const QPointF origin = rect.topLeft() + QPointF(m_quietModules * module, m_quietModules * module);
    QPainterPath path;
    for (int y = 0; y < m_matrix.size; ++y) {
        for (int x = 0; x < m_matrix.size;) {
            if (!m_matrix.dark(x, y)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < m_matrix.size && m_matrix.dark(x, y))
                ++x;
            path.addRect(Canvas::toDevice(
                QRectF(origin.x() + start * module, origin.y() + y * module, (x - start) * module, module)));
        }
    }
    // Where two rectangles overlap, winding fill keeps the area black; the path's default odd-even
    // rule would leave it blank.
    path.setFillRule(Qt::WindingFill);
    canvas.painter().fillPath(path, Qt::black);
}

} // namespace larkmend::platform::pdf
