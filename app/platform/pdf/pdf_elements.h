#pragma once

#include "platform/pdf/pdf_element.h"

#include <QMarginsF>
#include <QString>

class QTextLayout;

#include <vector>

namespace larkmend::platform::pdf {

// Text in one style, wrapped at word boundaries (anywhere inside a word longer than the line); "\n" starts a
// new line. It stays text in the PDF.
class Text : public Element {
public:
    Text(QString text, TextStyle style, Qt::Alignment alignment = Qt::AlignLeft);

    qreal naturalWidth() const override;
    qreal heightFor(qreal width) const override;
    void paint(Canvas& canvas, const QRectF& rect) const override;
    // Cut between lines.
    std::optional<Parts> splitAt(qreal width, qreal available) const override;

private:
    // The text laid out at `width`, kept for the width it was last asked for (measuring and painting ask for
    // the same one).
    const QTextLayout& laidOut(qreal width) const;

    QString m_text;
    TextStyle m_style;
    Qt::Alignment m_alignment;
    mutable std::optional<qreal> m_naturalWidth;
    mutable std::shared_ptr<QTextLayout> m_layout;
    mutable qreal m_layoutWidth = -1;
    mutable qreal m_layoutHeight = 0;
};

// Text kept on one line: where the width given is too narrow it is cut off at the edge, never wrapped (a
// sticker's line that must not push its box taller).
class LineText : public Element {
public:
    LineText(QString text, TextStyle style, Qt::Alignment alignment = Qt::AlignLeft);

    qreal naturalWidth() const override { return m_width; }
    qreal heightFor(qreal) const override { return m_height; }
    void paint(Canvas& canvas, const QRectF& rect) const override;

private:
    std::shared_ptr<QTextLayout> m_layout;
    TextStyle m_style;
    Qt::Alignment m_alignment;
    qreal m_width = 0;
    qreal m_height = 0;
};

// Empty space of a fixed size; a vertical gap between blocks when made by gap().
class Spacer : public Element {
public:
    Spacer(qreal width, qreal height, bool gap = false);
    static ElementPtr gap(qreal height) { return std::make_shared<Spacer>(0, height, true); }

    qreal naturalWidth() const override { return m_width; }
    qreal heightFor(qreal) const override { return m_height; }
    void paint(Canvas&, const QRectF&) const override {}
    bool isGap() const override { return m_gap; }

private:
    qreal m_width;
    qreal m_height;
    bool m_gap;
};

// How a child sits across the column: stretched to its width, or at its natural width on one side or centred.
enum class CrossAlign { Stretch, Start, Center, End };

// Children one under the other.
class Column : public Element {
public:
    explicit Column(std::vector<ElementPtr> children, CrossAlign align = CrossAlign::Stretch);

    qreal naturalWidth() const override;
    qreal heightFor(qreal width) const override;
    void paint(Canvas& canvas, const QRectF& rect) const override;
    // Cut between children, or inside the child that crosses the cut when it can be cut.
    std::optional<Parts> splitAt(qreal width, qreal available) const override;

private:
    qreal childWidth(const ElementPtr& child, qreal width) const;

    std::vector<ElementPtr> m_children;
    CrossAlign m_align;
};

// Children laid over one another across the same width, each centred vertically: a title centred on the page
// with a note at its right end.
class Stack : public Element {
public:
    explicit Stack(std::vector<ElementPtr> layers);

    qreal naturalWidth() const override;
    qreal heightFor(qreal width) const override;
    void paint(Canvas& canvas, const QRectF& rect) const override;

private:
    std::vector<ElementPtr> m_layers;
};

// One child of a row and the width it takes: its natural width (at most what is left), a fixed width, or a
// share of the width the others leave.
struct RowItem {
    enum class Sizing { Natural, Fixed, Share };
    ElementPtr element;
    Sizing sizing = Sizing::Natural;
    qreal value = 0; // the fixed width or the share

    static RowItem natural(ElementPtr element) { return {std::move(element), Sizing::Natural, 0}; }
    static RowItem fixed(ElementPtr element, qreal width) { return {std::move(element), Sizing::Fixed, width}; }
    static RowItem share(ElementPtr element, qreal share) { return {std::move(element), Sizing::Share, share}; }
};

// Children side by side. Without shared children and with `spread` set, the width left over goes between the
// children, pushing the first and the last to the two ends.
class Row : public Element {
public:
    Row(std::vector<RowItem> items, Qt::Alignment vertical = Qt::AlignTop, bool spread = false);

    qreal naturalWidth() const override;
    qreal heightFor(qreal width) const override;
    void paint(Canvas& canvas, const QRectF& rect) const override;

private:
    std::vector<qreal> widths(qreal width) const;

    std::vector<RowItem> m_items;
    Qt::Alignment m_vertical;
    bool m_spread;
};

// Lines on some edges of a box.
struct BoxBorder {
    qreal width = 0;
    QColor color = Qt::black;
    Qt::Edges edges = {};
};

// A child with padding, an optional fill and border, an optional fixed size, and its place inside the box
// (stretched across by default; a child narrower than the box sits as `alignment` says).
struct BoxStyle {
    QMarginsF padding;
    QColor fill; // none when invalid
    BoxBorder border;
    std::optional<qreal> width;
    std::optional<qreal> height;
    Qt::Alignment alignment = {}; // horizontal: none stretches the child; vertical: top unless given
};

class Box : public Element {
public:
    Box(ElementPtr child, BoxStyle style);

    qreal naturalWidth() const override;
    qreal heightFor(qreal width) const override;
    void paint(Canvas& canvas, const QRectF& rect) const override;

private:
    ElementPtr m_child;
    BoxStyle m_style;
};

// An image scaled to fit a box of a fixed size, its aspect kept, placed in the box as `alignment` says.
class Picture : public Element {
public:
    Picture(QImage image, QSizeF box, Qt::Alignment alignment = Qt::AlignCenter);

    qreal naturalWidth() const override { return m_box.width(); }
    qreal heightFor(qreal) const override { return m_box.height(); }
    void paint(Canvas& canvas, const QRectF& rect) const override;

private:
    QImage m_image;
    QSizeF m_box;
    Qt::Alignment m_alignment;
};

// A horizontal line `thickness` thick, centred in a band `band` high, across the width or `length` long from
// the start.
class Rule : public Element {
public:
    Rule(qreal thickness, QColor color, qreal band = 0, std::optional<qreal> length = std::nullopt);

    qreal naturalWidth() const override { return m_length.value_or(0); }
    qreal heightFor(qreal) const override { return m_band; }
    void paint(Canvas& canvas, const QRectF& rect) const override;

private:
    qreal m_thickness;
    QColor m_color;
    qreal m_band;
    std::optional<qreal> m_length;
};

// Short forms for building pages.
ElementPtr text(const QString& text, TextStyle style = {}, Qt::Alignment alignment = Qt::AlignLeft);
ElementPtr column(std::vector<ElementPtr> children, CrossAlign align = CrossAlign::Stretch);
ElementPtr row(std::vector<RowItem> items, Qt::Alignment vertical = Qt::AlignTop, bool spread = false);
ElementPtr box(ElementPtr child, BoxStyle style);
ElementPtr padded(ElementPtr child, QMarginsF padding);
ElementPtr gap(qreal height);
ElementPtr hspace(qreal width);

} // namespace larkmend::platform::pdf
