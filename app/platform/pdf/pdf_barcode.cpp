#include "platform/pdf/pdf_barcode.h"

#include "platform/app_error.h"

#include <QPainter>
#include <QPainterPath>

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace larkmend::platform::pdf {

bool isCode128Text(const QString& text)
{
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 32 && c.unicode() <= 126; });
}

std::optional<BarcodeBars> encodeCode128(const QString& text)
{
    if (!isCode128Text(text))
        return std::nullopt;
    const std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(), &ZBarcode_Delete);
    if (!symbol)
        throw AppError(QStringLiteral("Barcode encoder unavailable"));
    symbol->symbology = BARCODE_CODE128;
    symbol->input_mode = DATA_MODE;
    symbol->show_hrt = 0;
    // The quiet zones (ten modules a side) are part of the symbol's width: a short number's wide modules
    // would otherwise leave too little blank beside the bars for scanners.
    symbol->output_options |= BARCODE_QUIET_ZONES;
    const QByteArray data = text.toLatin1();
    if (ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size())) >=
            ZINT_ERROR ||
        ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR || !symbol->vector || symbol->vector->width <= 0)
        throw AppError(QStringLiteral("Error encoding barcode: ") + QString::fromLatin1(symbol->errtxt));
    // The vector output measures in modules; the bars keep only their places across the width.
    BarcodeBars result;
    const qreal width = symbol->vector->width;
    for (const zint_vector_rect* rect = symbol->vector->rectangles; rect; rect = rect->next)
        result.bars.push_back({rect->x / width, rect->width / width});
    std::sort(result.bars.begin(), result.bars.end(),
              [](const BarcodeBars::Bar& a, const BarcodeBars::Bar& b) { return a.start < b.start; });
    // Every Code 128 symbol has bars of one module.
    const auto narrowest =
        std::min_element(result.bars.cbegin(), result.bars.cend(),
                         [](const BarcodeBars::Bar& a, const BarcodeBars::Bar& b) { return a.width < b.width; });
    if (narrowest != result.bars.cend() && narrowest->width > 0)
        result.modules = int(std::lround(1.0 / narrowest->width));
    return result;
}

Code128Barcode::Code128Barcode(BarcodeBars bars, QSizeF size)
    : m_bars(std::move(bars))
    , m_size(size)
{
}

void Code128Barcode::paint(Canvas& canvas, const QRectF& rect) const
{
    // All bars as one filled path: the code stays crisp vector shapes at any printer's resolution.
    QPainterPath path;
    for (const BarcodeBars::Bar& bar : m_bars.bars)
        path.addRect(Canvas::toDevice(
            QRectF(rect.left() + bar.start * rect.width(), rect.top(), bar.width * rect.width(), rect.height())));
    path.setFillRule(Qt::WindingFill);
    canvas.painter().fillPath(path, Qt::black);
}

} // namespace larkmend::platform::pdf
