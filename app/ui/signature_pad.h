#pragma once

#include <QByteArray>
#include <QList>
#include <QPolygonF>
#include <QWidget>

class QPainter;

namespace larkmend::ui {

// A surface to sign on with the mouse, a pen or a finger: black strokes 3 wide on white, inside a thin grey
// border with curved corners that clips them. A touch arrives as the mouse events that Qt makes of it.
class SignaturePad : public QWidget {
    Q_OBJECT
public:
    explicit SignaturePad(QWidget* parent = nullptr);

    // True while nothing is drawn.
    bool isEmpty() const { return m_strokes.isEmpty(); }
    // Removes every stroke.
    void clear();
    // The drawing on white, at the pad's size on screen, as PNG bytes.
    QByteArray toPng() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void tabletEvent(QTabletEvent* event) override;

private:
    void beginStroke(const QPointF& point);
    void extendStroke(const QPointF& point);
    void drawStrokes(QPainter& painter) const;

    QList<QPolygonF> m_strokes;
    bool m_drawing = false;
};

} // namespace larkmend::ui
