/*
 * Measures, cuts and paints the pieces a page is built from. A parent settles a child's width,
 * asks for its height at that width and paints it into a rectangle of that size, so measuring and
 * painting must arrive at the same widths; Column and Row each keep that sum in one helper used by
 * both. Cutting builds new elements and leaves the old ones as they were. Text keeps its last
 * layout in mutable fields without a lock, so one element must not be laid out on two threads at
 * once.
 */
#include "platform/pdf/pdf_elements.h"

#include "platform/pdf/pdf_fonts.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <limits>
#include <numeric>

namespace larkmend::platform::pdf {

namespace {

// A width a touch above the measured one, so text laid out at its natural width does not wrap on rounding.
constexpr qreal kWidthSlack = 0.01;

// Lays the text out in lines `width` points wide, aligned; answers the height in points.
qreal layOut(QTextLayout& layout, qreal width, Qt::Alignment alignment)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // The layout works in device dots, the callers in points: a width of 72 points becomes 1200
    // dots here, and the summed height is divided back on return.
    const qreal lineWidth = width * kDotsPerPoint;
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lineWidth);
        // Alignment is done by hand through the line's position. In a line of 1200 dots with 900
        // dots of text, 300 are free: right alignment starts at 300, centring at 150. The floor of
        // 0 keeps a line that measures wider than its room from starting left of the edge.
        const qreal free = std::max<qreal>(0, lineWidth - line.naturalTextWidth());
        qreal x = 0;
        if (alignment & Qt::AlignRight)
            x = free;
        else if (alignment & Qt::AlignHCenter)
            x = free / 2;
        line.setPosition(QPointF(x, y));
        y += line.height();
    }
    layout.endLayout();
    return y / kDotsPerPoint;
}

QString layoutText(QString text)
{
    // QTextLayout does not break at a plain newline but does at U+2028. The swap is one character
    // for one, so positions in the text stay the same.
    return text.replace(QLatin1Char('\n'), QChar::LineSeparator);
}

} // namespace

Text::Text(QString text, TextStyle style, Qt::Alignment alignment)
    : m_text(layoutText(std::move(text)))
    , m_style(style)
    , m_alignment(alignment)
{
}

qreal Text::naturalWidth() const
{
    // The text and style do not change after construction, so the width is measured once and stays
    // valid.
    if (!m_naturalWidth) {
        // Measured by the same layout that wraps it, so that the text fits its natural width on one line.
        QTextLayout layout(m_text, documentFont(m_style.size, m_style.bold, m_style.italic), metricsDevice());
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        // Line separators still break the text with wrapping off, so the widest of the resulting
        // lines counts.
        qreal widest = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::numeric_limits<int>::max());
            widest = std::max(widest, line.naturalTextWidth());
        }
        layout.endLayout();
        // A widest line of 1000 dots gives 60 + 0.01 points, which layOut turns back into about
        // 1000.17 dots, just enough room for the same line.
        m_naturalWidth = widest / kDotsPerPoint + kWidthSlack;
    }
    return *m_naturalWidth;
}

const QTextLayout& Text::laidOut(qreal width) const
{
    // The widths are compared exactly; one that differs by a rounding error only costs another
    // layout. The reference returned points into m_layout, so a call with a different width
    // replaces the layout behind it. The initial width of -1 goes with an empty m_layout.
    if (!m_layout || width != m_layoutWidth) {
        m_layout = std::make_shared<QTextLayout>(m_text, documentFont(m_style.size, m_style.bold, m_style.italic),
                                                 metricsDevice());
        m_layoutHeight = layOut(*m_layout, width, m_alignment);
        m_layoutWidth = width;
    }
    return *m_layout;
}

qreal Text::heightFor(qreal width) const
{
    // Called for its side effect: it brings m_layoutHeight up to date for this width.
    laidOut(width);
    return m_layoutHeight;
}

void Text::paint(Canvas& canvas, const QRectF& rect) const
{
    canvas.painter().setPen(m_style.color);
    // The line positions set by layOut already hold the alignment, so only the top-left corner is
    // passed. The width must be the one used for measuring, or the text wraps differently from the
    // height reserved for it.
    laidOut(rect.width()).draw(&canvas.painter(), Canvas::toDevice(rect.topLeft()));
}

std::optional<Element::Parts> Text::splitAt(qreal width, qreal available) const
{
    const QTextLayout& layout = laidOut(width);
    int fitting = 0;
    while (fitting < layout.lineCount()) {
        const QTextLine line = layout.lineAt(fitting);
        if ((line.y() + line.height()) / kDotsPerPoint > available)
            break;
        ++fitting;
    }
    // With no line fitting, the head would be empty; with all of them fitting, there would be no
    // tail. Neither is a cut.
    if (fitting == 0 || fitting == layout.lineCount())
        return std::nullopt;
    const int cut = layout.lineAt(fitting).textStart();
    QString head = m_text.left(cut);
    // A separator left at the end of the head would open one more empty line and make it taller
    // than the lines counted above.
    while (!head.isEmpty() && (head.back().isSpace() || head.back() == QChar::LineSeparator))
        head.chop(1);
    return Parts{std::make_shared<Text>(head, m_style, m_alignment),
                 std::make_shared<Text>(m_text.mid(cut), m_style, m_alignment)};
}

LineText::LineText(QString text, TextStyle style, Qt::Alignment alignment)
    : m_layout(std::make_shared<QTextLayout>(text.replace(QLatin1Char('\n'), QLatin1Char(' ')),
                                             documentFont(style.size, style.bold, style.italic), metricsDevice()))
    , m_style(style)
    , m_alignment(alignment)
{
    // The line is laid out once, here, because neither its width nor its height depends on the
    // room it is given later.
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    m_layout->setTextOption(option);
    m_layout->beginLayout();
    QTextLine line = m_layout->createLine();
    if (line.isValid()) {
        line.setLineWidth(std::numeric_limits<int>::max());
        line.setPosition(QPointF(0, 0));
        m_width = line.naturalTextWidth() / kDotsPerPoint + kWidthSlack;
        m_height = line.height() / kDotsPerPoint;
    }
    m_layout->endLayout();
}

void LineText::paint(Canvas& canvas, const QRectF& rect) const
{
    // Text wider than the rectangle has no free space, so it starts at the left edge whatever its
    // alignment: of an 80-point line in 50 points, the first 50 are seen.
    const qreal free = std::max<qreal>(0, rect.width() - m_width);
    qreal x = rect.left();
    if (m_alignment & Qt::AlignRight)
        x += free;
    else if (m_alignment & Qt::AlignHCenter)
        x += free / 2;
    QPainter& painter = canvas.painter();
    painter.save();
    // Intersecting keeps a clip already set on the painter, and the save and restore around it
    // stop this one from cutting what is painted next.
    painter.setClipRect(Canvas::toDevice(rect), Qt::IntersectClip);
    painter.setPen(m_style.color);
    m_layout->draw(&painter, Canvas::toDevice(QPointF(x, rect.top())));
    painter.restore();
}

Spacer::Spacer(qreal width, qreal height, bool gap)
    : m_width(width)
    , m_height(height)
    , m_gap(gap)
{
}

Column::Column(std::vector<ElementPtr> children, CrossAlign align)
    : m_children(std::move(children))
    , m_align(align)
{
}

qreal Column::naturalWidth() const
{
    qreal widest = 0;
    for (const ElementPtr& child : m_children)
        widest = std::max(widest, child->naturalWidth());
    return widest;
}

qreal Column::childWidth(const ElementPtr& child, qreal width) const
{
    // heightFor, paint and splitAt all take the width from here; a different rule in one of them
    // would measure a child at one width and draw it at another.
    return m_align == CrossAlign::Stretch ? width : std::min(width, child->naturalWidth());
}

qreal Column::heightFor(qreal width) const
{
    qreal height = 0;
    for (const ElementPtr& child : m_children)
        height += child->heightFor(childWidth(child, width));
    return height;
}

void Column::paint(Canvas& canvas, const QRectF& rect) const
{
    qreal y = rect.top();
    for (const ElementPtr& child : m_children) {
        const qreal width = childWidth(child, rect.width());
        const qreal height = child->heightFor(width);
        qreal x = rect.left();
        // In a column 100 points wide, a child 40 wide starts at 30 when centred and at 60 at the
        // end; a stretched child fills the width and needs no shift.
        if (m_align == CrossAlign::Center)
            x += (rect.width() - width) / 2;
        else if (m_align == CrossAlign::End)
            x += rect.width() - width;
        child->paint(canvas, QRectF(x, y, width, height));
        y += height;
    }
}

std::optional<Element::Parts> Column::splitAt(qreal width, qreal available) const
{
    qreal used = 0;
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        const ElementPtr& child = m_children[i];
        const qreal height = child->heightFor(childWidth(child, width));
        // Whole children are taken while they fit. For heights 20, 30 and 40 with 60 available,
        // the first two use 50 and the third is asked to cut itself within the remaining 10. If it
        // cannot, it goes to the tail whole.
        if (used + height <= available) {
            used += height;
            continue;
        }
        std::vector<ElementPtr> head(m_children.begin(), m_children.begin() + qsizetype(i));
        std::vector<ElementPtr> tail;
        if (const std::optional<Parts> parts = child->splitAt(childWidth(child, width), available - used)) {
            head.push_back(parts->head);
            tail.push_back(parts->tail);
        } else {
            // Nothing would stay in the head if the first child neither fits nor can be cut, so
            // the column as a whole cannot be cut here.
            if (i == 0)
                return std::nullopt;
            tail.push_back(child);
        }
        // The children after the crossing one follow in their old order. Only pointers are copied,
        // so both parts share the elements with this column.
        tail.insert(tail.end(), m_children.begin() + qsizetype(i) + 1, m_children.end());
        return Parts{std::make_shared<Column>(std::move(head), m_align),
                     std::make_shared<Column>(std::move(tail), m_align)};
    }
    // Reaching this point means that all the children fit and there is nothing to cut.
    return std::nullopt;
}

Stack::Stack(std::vector<ElementPtr> layers)
    : m_layers(std::move(layers))
{
}

qreal Stack::naturalWidth() const
{
    qreal widest = 0;
    for (const ElementPtr& layer : m_layers)
        widest = std::max(widest, layer->naturalWidth());
    return widest;
}

qreal Stack::heightFor(qreal width) const
{
    qreal height = 0;
    for (const ElementPtr& layer : m_layers)
        height = std::max(height, layer->heightFor(width));
    return height;
}

void Stack::paint(Canvas& canvas, const QRectF& rect) const
{
    // Layers are painted in order, so a later one covers an earlier one. A layer 20 high in a
    // rectangle of 40 starts 10 below its top.
    for (const ElementPtr& layer : m_layers) {
        const qreal height = layer->heightFor(rect.width());
        layer->paint(canvas, QRectF(rect.left(), rect.top() + (rect.height() - height) / 2, rect.width(), height));
    }
}

Row::Row(std::vector<RowItem> items, Qt::Alignment vertical, bool spread)
    : m_items(std::move(items))
    , m_vertical(vertical)
    , m_spread(spread)
{
}

qreal Row::naturalWidth() const
{
    qreal width = 0;
    // A shared item counts with its natural width here, since there is no leftover width to divide
    // yet.
    for (const RowItem& item : m_items)
        width += item.sizing == RowItem::Sizing::Fixed ? item.value : item.element->naturalWidth();
    return width;
}

std::vector<qreal> Row::widths(qreal width) const
{
    // Widths are settled in three passes: fixed, natural, shared. In a row of 200 with a fixed 50,
    // a natural 60 and shares of 1 and 2, the 90 left over is divided into 30 and 60.
    std::vector<qreal> result(m_items.size(), 0);
    qreal left = width;
    qreal shares = 0;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const RowItem& item = m_items[i];
        if (item.sizing == RowItem::Sizing::Fixed) {
            result[i] = item.value;
            left -= item.value;
        } else if (item.sizing == RowItem::Sizing::Share) {
            shares += item.value;
        }
    }
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].sizing == RowItem::Sizing::Natural) {
            // Natural items are served in order, so a later one can end up with 0. Fixed items are
            // not shrunk and can push the remainder below zero; raising the upper bound to 0 keeps
            // the limits of std::clamp in their required order.
            result[i] = std::clamp(m_items[i].element->naturalWidth(), qreal(0), std::max<qreal>(0, left));
            left -= result[i];
        }
    }
    // Guards the division: when the shares add up to 0, those items keep a width of 0.
    if (shares > 0) {
        for (std::size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i].sizing == RowItem::Sizing::Share)
                result[i] = std::max<qreal>(0, left) * m_items[i].value / shares;
    }
    return result;
}

qreal Row::heightFor(qreal width) const
{
    const std::vector<qreal> itemWidths = widths(width);
    qreal height = 0;
    for (std::size_t i = 0; i < m_items.size(); ++i)
        height = std::max(height, m_items[i].element->heightFor(itemWidths[i]));
    return height;
}

void Row::paint(Canvas& canvas, const QRectF& rect) const
{
    const std::vector<qreal> itemWidths = widths(rect.width());
    const bool shared = std::any_of(m_items.begin(), m_items.end(),
                                    [](const RowItem& item) { return item.sizing == RowItem::Sizing::Share; });
    const qreal used = std::accumulate(itemWidths.begin(), itemWidths.end(), qreal(0));
    // Three items using 140 of 200 points leave 60, so 30 goes into each of the two spaces. A
    // single item has no space to widen, and the size check also prevents a division by zero.
    const qreal between = m_spread && !shared && m_items.size() > 1
                              ? std::max<qreal>(0, rect.width() - used) / qreal(m_items.size() - 1)
                              : 0;
    qreal x = rect.left();
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const qreal height = m_items[i].element->heightFor(itemWidths[i]);
        qreal y = rect.top();
        // QRectF::bottom() is exactly top plus height, unlike the integer QRect, so no correction
        // by one is needed.
        if (m_vertical & Qt::AlignBottom)
            y = rect.bottom() - height;
        else if (m_vertical & Qt::AlignVCenter)
            y += (rect.height() - height) / 2;
        m_items[i].element->paint(canvas, QRectF(x, y, itemWidths[i], height));
        x += itemWidths[i] + between;
    }
}

Box::Box(ElementPtr child, BoxStyle style)
    : m_child(std::move(child))
    , m_style(style)
{
}

qreal Box::naturalWidth() const
{
    // The fixed width includes the padding and is used only in this answer; heightFor and paint
    // follow the width the parent passes in.
    if (m_style.width)
        return *m_style.width;
    return m_child->naturalWidth() + m_style.padding.left() + m_style.padding.right();
}

qreal Box::heightFor(qreal width) const
{
    if (m_style.height)
        return *m_style.height;
    // Padding wider than the box leaves a width of 0 for the child, not a negative one.
    const qreal inner = std::max<qreal>(0, width - m_style.padding.left() - m_style.padding.right());
    const qreal childWidth =
        (m_style.alignment & Qt::AlignHorizontal_Mask) ? std::min(inner, m_child->naturalWidth()) : inner;
    return m_child->heightFor(childWidth) + m_style.padding.top() + m_style.padding.bottom();
}

void Box::paint(Canvas& canvas, const QRectF& rect) const
{
    // The order matters: the fill goes under the child, and the border is drawn last, over both.
    if (m_style.fill.isValid())
        canvas.fill(rect, m_style.fill);
    const QRectF inner = rect.marginsRemoved(m_style.padding);
    const Qt::Alignment horizontal = m_style.alignment & Qt::AlignHorizontal_Mask;
    // Must match the choice in heightFor: with a horizontal alignment the child gets at most its
    // natural width, otherwise all the inner width.
    const qreal width = horizontal ? std::min(inner.width(), m_child->naturalWidth()) : inner.width();
    const qreal height = m_child->heightFor(width);
    qreal x = inner.left();
    if (horizontal & Qt::AlignRight)
        x = inner.right() - width;
    else if (horizontal & Qt::AlignHCenter)
        x += (inner.width() - width) / 2;
    qreal y = inner.top();
    if (m_style.alignment & Qt::AlignBottom)
        y = inner.bottom() - height;
    else if (m_style.alignment & Qt::AlignVCenter)
        y += (inner.height() - height) / 2;
    m_child->paint(canvas, QRectF(x, y, width, height));

    const BoxBorder& border = m_style.border;
    if (border.width <= 0)
        return;
    // Lines lie inside the box, so neighbouring boxes share an edge without overlapping it.
    const qreal half = border.width / 2;
    // For a border of 2 points the line centres run 1 point inside the rectangle, so the strokes
    // cover the outermost 2 points.
    const QRectF edge = rect.adjusted(half, half, -half, -half);
    if (border.edges & Qt::TopEdge)
        canvas.line(edge.topLeft(), edge.topRight(), border.width, border.color);
    if (border.edges & Qt::BottomEdge)
        canvas.line(edge.bottomLeft(), edge.bottomRight(), border.width, border.color);
    if (border.edges & Qt::LeftEdge)
        canvas.line(edge.topLeft(), edge.bottomLeft(), border.width, border.color);
    if (border.edges & Qt::RightEdge)
        canvas.line(edge.topRight(), edge.bottomRight(), border.width, border.color);
}

Picture::Picture(QImage image, QSizeF box, Qt::Alignment alignment)
    : m_image(std::move(image))
    , m_box(box)
    , m_alignment(alignment)
{
}

void Picture::paint(Canvas& canvas, const QRectF& rect) const
{
    // A null image paints nothing, yet its box still takes up room in the layout.
    if (m_image.isNull())
        return;
    const QSizeF room(std::min(rect.width(), m_box.width()), std::min(rect.height(), m_box.height()));
    // The pixel size serves only for its proportions, and small images are enlarged too: 200 x 100
    // pixels in a box of 50 x 50 points become 50 x 25, with 12.5 above and below when centred.
    const QSizeF size = QSizeF(m_image.size()).scaled(room, Qt::KeepAspectRatio);
    qreal x = rect.left();
    if (m_alignment & Qt::AlignRight)
        x = rect.right() - size.width();
    else if (m_alignment & Qt::AlignHCenter)
        x += (rect.width() - size.width()) / 2;
    qreal y = rect.top();
    if (m_alignment & Qt::AlignBottom)
        y = rect.bottom() - size.height();
    else if (m_alignment & Qt::AlignVCenter)
        y += (rect.height() - size.height()) / 2;
    canvas.image(QRectF(QPointF(x, y), size), m_image);
}

// The band is raised to at least the thickness, so the offset in paint is never negative and the
// default band of 0 gives a rule exactly as high as its line.
Rule::Rule(qreal thickness, QColor color, qreal band, std::optional<qreal> length)
    : m_thickness(thickness)
    , m_color(color)
    , m_band(std::max(band, thickness))
    , m_length(length)
{
}

void Rule::paint(Canvas& canvas, const QRectF& rect) const
{
    const qreal width = m_length ? std::min(*m_length, rect.width()) : rect.width();
    canvas.fill(QRectF(rect.left(), rect.top() + (m_band - m_thickness) / 2, width, m_thickness), m_color);
}

ElementPtr text(const QString& text, TextStyle style, Qt::Alignment alignment)
{
    return std::make_shared<Text>(text, style, alignment);
}

ElementPtr column(std::vector<ElementPtr> children, CrossAlign align)
{
    return std::make_shared<Column>(std::move(children), align);
}

ElementPtr row(std::vector<RowItem> items, Qt::Alignment vertical, bool spread)
{
    return std::make_shared<Row>(std::move(items), vertical, spread);
}

ElementPtr box(ElementPtr child, BoxStyle style)
{
    return std::make_shared<Box>(std::move(child), style);
}

ElementPtr padded(ElementPtr child, QMarginsF padding)
{
    // The other style fields keep their defaults: no fill, no border, and the child stretched
    // across.
    return box(std::move(child), {.padding = padding});
}

ElementPtr gap(qreal height)
{
    return Spacer::gap(height);
}

ElementPtr hspace(qreal width)
{
    // With a height of 0 it widens a row without making it taller, and unlike gap() it does not
    // report itself as a gap.
    return std::make_shared<Spacer>(width, 0);
}

} // namespace larkmend::platform::pdf
