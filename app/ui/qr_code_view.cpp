#include "ui/qr_code_view.h"

#include <QPainter>

namespace larkmend::ui {

namespace {

// Blank modules on each side of the code.
constexpr int kQuietModules = 2;

} // namespace

QrCodeView::QrCodeView(int side, QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(side, side);
}

void QrCodeView::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_matrix = text.isEmpty() ? platform::pdf::QrMatrix() : platform::pdf::encodeQr(text);
    update();
}

QSize QrCodeView::sizeHint() const
{
    return size();
}

void QrCodeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (m_matrix.size == 0)
        return;
    // Whole device pixels per module, so that every module keeps a sharp edge at any scale.
    const int modules = m_matrix.size + 2 * kQuietModules;
    const qreal ratio = devicePixelRatioF();
    const int deviceSide = int(qMin(width(), height()) * ratio);
    const int moduleSide = qMax(1, deviceSide / modules);
    const int offset = (deviceSide - moduleSide * modules) / 2 + moduleSide * kQuietModules;
    painter.scale(1 / ratio, 1 / ratio);
    for (int y = 0; y < m_matrix.size; ++y) {
        for (int x = 0; x < m_matrix.size; ++x) {
            if (m_matrix.dark(x, y))
                painter.fillRect(offset + x * moduleSide, offset + y * moduleSide, moduleSide, moduleSide, Qt::black);
        }
    }
}

} // namespace larkmend::ui
