#pragma once

#include "platform/pdf/pdf_element.h"

#include <QString>

#include <vector>

namespace larkmend::platform::pdf {

// The modules of a QR code at error-correction level L, row by row (true = dark); empty when the text cannot
// be encoded.
struct QrMatrix {
    int size = 0;
    std::vector<bool> modules;

    bool dark(int x, int y) const { return modules[std::size_t(y) * std::size_t(size) + std::size_t(x)]; }
};
QrMatrix encodeQr(const QString& text);

// A QR code of the text drawn in black as a square `side` points wide, without a printed line. With a quiet
// zone, that many blank modules on each side are part of the square, so that text set close round the code
// does not keep scanners from finding it.
class QrCode : public Element {
public:
    QrCode(const QString& text, qreal side, int quietModules = 0);

    qreal naturalWidth() const override { return m_side; }
    qreal heightFor(qreal) const override { return m_side; }
    void paint(Canvas& canvas, const QRectF& rect) const override;

private:
    QrMatrix m_matrix;
    qreal m_side;
    int m_quietModules;
};

} // namespace larkmend::platform::pdf
