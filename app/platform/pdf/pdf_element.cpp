/*
 * Converts geometry in points to device dots for the painter and supplies the device that text is
 * measured on. Both use kDeviceDpi, so a length measured in layout keeps its size when drawn. An
 * element that does not override splitAt moves to the next page whole.
 */
#include "platform/pdf/pdf_element.h"

#include <QPainter>
#include <QPen>

namespace larkmend::platform::pdf {

QPaintDevice* metricsDevice()
{
    // A QImage is a paint device any thread may use; each thread measures on its own.
    thread_local QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        // QImage keeps its resolution in whole dots per metre: 1200 / 0.0254 = 47244.09 is stored
        // as 47244.
        const int dotsPerMeter = qRound(kDeviceDpi / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &device;
}

Canvas::Canvas(QPainter& painter)
    : m_painter(painter)
{
}

QRectF Canvas::toDevice(const QRectF& rect)
{
    return {rect.x() * kDotsPerPoint, rect.y() * kDotsPerPoint, rect.width() * kDotsPerPoint,
            rect.height() * kDotsPerPoint};
}

QPointF Canvas::toDevice(const QPointF& point)
{
    return point * kDotsPerPoint;
}

void Canvas::fill(const QRectF& rect, const QColor& color)
{
    m_painter.fillRect(toDevice(rect), color);
}

void Canvas::line(const QPointF& from, const QPointF& to, qreal width, const QColor& color)
{
    QPen pen(color);
    pen.setWidthF(width * kDotsPerPoint);
    // The square cap extends the line by half its width at both ends, so lines meeting at a corner
    // leave no notch.
    pen.setCapStyle(Qt::SquareCap);
    m_painter.setPen(pen);
    m_painter.drawLine(toDevice(from), toDevice(to));
}

void Canvas::image(const QRectF& rect, const QImage& image)
{
    m_painter.drawImage(toDevice(rect), image);
}

std::optional<Element::Parts> Element::splitAt(qreal, qreal) const
{
    return std::nullopt;
}

} // namespace larkmend::platform::pdf
