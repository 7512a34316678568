/*
 * Records strokes from mouse and pen as lists of points and draws them on screen and into a PNG. A
 * press starts a stroke, moves extend it while m_drawing is set, and a release ends it.
 * drawStrokes serves both outputs, so their lines agree.
 */
#include "ui/signature_pad.h"

#include "ui/theme.h"

#include <QBuffer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTabletEvent>

namespace larkmend::ui {

namespace {

constexpr qreal kPenWidth = 3;

} // namespace

SignaturePad::SignaturePad(QWidget* parent)
    : QWidget(parent)
{
    setCursor(Qt::CrossCursor);
}

void SignaturePad::clear()
{
    m_strokes.clear();
    // Ends a stroke in progress too: a further move would otherwise make extendStroke call last()
    // on an empty list.
    m_drawing = false;
    update();
}

QByteArray SignaturePad::toPng() const
{
    const qreal ratio = devicePixelRatioF();
    // At a ratio of 2, a 400 by 200 pad gives 800 by 400 pixels. Setting the same ratio on the
    // image lets the strokes keep their widget coordinates.
    QImage image(size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter painter(&image);
    drawStrokes(painter);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

void SignaturePad::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // The border's 1 wide pen is centred on this path, so the half pixel inset keeps it inside the
    // widget: a left edge at 0.5 covers 0 to 1.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Theme::cornerRadius, Theme::cornerRadius);
    painter.fillPath(box, Qt::white);
    painter.save();
    painter.setClipPath(box);
    drawStrokes(painter);
    // Lifts the clip that held the strokes inside the rounded corners, so the border is drawn
    // whole and over them.
    painter.restore();
    painter.setPen(QPen(Theme::border, 1));
    painter.drawPath(box);
}

void SignaturePad::drawStrokes(QPainter& painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, kPenWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const QPolygonF& stroke : m_strokes) {
        // A tap leaves a dot.
        if (stroke.size() == 1)
            painter.drawPoint(stroke.first());
        else
            painter.drawPolyline(stroke);
    }
}

void SignaturePad::beginStroke(const QPointF& point)
{
    m_strokes.append(QPolygonF({point}));
    m_drawing = true;
    update();
}

void SignaturePad::extendStroke(const QPointF& point)
{
    if (!m_drawing)
        return;
    m_strokes.last().append(point);
    update();
}

void SignaturePad::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        beginStroke(event->position());
}

void SignaturePad::mouseMoveEvent(QMouseEvent* event)
{
    // A move event names no button of its own, so the held buttons are tested here instead.
    if (event->buttons() & Qt::LeftButton)
        extendStroke(event->position());
}

void SignaturePad::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_drawing = false;
}

// A pen draws at the precision of its own events rather than through the mouse events made of them.
void SignaturePad::tabletEvent(QTabletEvent* event)
{
    switch (event->type()) {
    case QEvent::TabletPress:
        beginStroke(event->position());
        break;
    case QEvent::TabletMove:
        extendStroke(event->position());
        break;
    case QEvent::TabletRelease:
        m_drawing = false;
        break;
    default:
        return;
    }
    // Qt makes no mouse event from an accepted tablet event, so a pen stroke is not recorded
    // twice.
    event->accept();
}

} // namespace larkmend::ui
