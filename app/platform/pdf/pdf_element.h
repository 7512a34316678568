#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>

#include <memory>
#include <optional>

class QPainter;
class QPaintDevice;

namespace larkmend::platform::pdf {

// Document geometry is in PDF points (1/72 inch); the writer draws at kDeviceDpi.
inline constexpr int kDeviceDpi = 1200;
inline constexpr qreal kDotsPerPoint = kDeviceDpi / 72.0;

// The A4 page in points (210 x 297 mm).
inline constexpr qreal kA4Width = 210.0 / 25.4 * 72.0;
inline constexpr qreal kA4Height = 297.0 / 25.4 * 72.0;

struct TextStyle {
    qreal size = 12.0;
    bool bold = false;
    QColor color = Qt::black;
    bool italic = false;
};

// The paint device fonts are measured on: the writer's resolution, so that measured and drawn text agree.
QPaintDevice* metricsDevice();

// One page's painter, addressed in points.
class Canvas {
public:
    explicit Canvas(QPainter& painter);

    QPainter& painter() { return m_painter; }
    static QRectF toDevice(const QRectF& rect);
    static QPointF toDevice(const QPointF& point);

    void fill(const QRectF& rect, const QColor& color);
    // A straight line `width` points thick.
    void line(const QPointF& from, const QPointF& to, qreal width, const QColor& color);
    void image(const QRectF& rect, const QImage& image);

private:
    QPainter& m_painter;
};

class Element;
using ElementPtr = std::shared_ptr<const Element>;

// A piece of a page: it knows how wide it would like to be, how tall it is at a given width, and how to paint
// itself into a rectangle. Elements are immutable once built and are laid out on one thread at a time.
class Element {
public:
    virtual ~Element() = default;

    // The width the element takes when nothing limits it.
    virtual qreal naturalWidth() const = 0;
    virtual qreal heightFor(qreal width) const = 0;
    virtual void paint(Canvas& canvas, const QRectF& rect) const = 0;

    // The element cut into a first part no taller than `available` and the rest, for a page break; none when
    // it cannot be cut there (the element then moves to the next page whole).
    struct Parts {
        ElementPtr head;
        ElementPtr tail;
    };
    virtual std::optional<Parts> splitAt(qreal width, qreal available) const;

    // Vertical space between blocks, dropped where a page ends or begins.
    virtual bool isGap() const { return false; }
};

} // namespace larkmend::platform::pdf
