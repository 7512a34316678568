#pragma once

#include "platform/pdf/pdf_element.h"

#include <QString>

#include <vector>

namespace larkmend::platform::pdf {

// Whether Code 128 can carry the text as it is: one or more printable ASCII characters (32 to 126). Control
// characters and anything beyond ASCII would need escapes or extended modes that scanners read differently.
bool isCode128Text(const QString& text);

// The bars of a Code 128 symbol, as fractions of its width (quiet zones included) from the left edge.
struct BarcodeBars {
    struct Bar {
        qreal start = 0;
        qreal width = 0;
    };
    std::vector<Bar> bars;
    // The symbol's width in modules (its narrowest bar), quiet zones included.
    int modules = 0;
};
// The encoder picks code sets A, B and C by itself; none when the text is not Code 128 text.
std::optional<BarcodeBars> encodeCode128(const QString& text);

// A Code 128 barcode of encoded bars (encodeCode128) in black, filling `size` with its quiet zones, without
// human-readable text.
class Code128Barcode : public Element {
public:
    Code128Barcode(BarcodeBars bars, QSizeF size);

    qreal naturalWidth() const override { return m_size.width(); }
    qreal heightFor(qreal) const override { return m_size.height(); }
    void paint(Canvas& canvas, const QRectF& rect) const override;

private:
    BarcodeBars m_bars;
    QSizeF m_size;
};

} // namespace larkmend::platform::pdf
