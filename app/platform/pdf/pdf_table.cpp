/*
 * Measures, splits and paints a table for a given width. heightFor, splitAt and paint all take
 * their column widths and row heights from metrics, which caches the last width measured, so
 * layout and painting agree. splitAt cuts the rows into two new tables that share the shape, and
 * with it the header, while only the second receives the trailer. The cache is filled inside const
 * methods without a lock, so a table must not be used by two threads at once.
 */
#include "platform/pdf/pdf_table.h"

#include <algorithm>
#include <numeric>

namespace larkmend::platform::pdf {

Table::Table(std::shared_ptr<const Shape> shape, std::vector<TableRow> rows, ElementPtr trailer)
    : m_shape(std::move(shape))
    , m_rows(std::move(rows))
    , m_trailer(std::move(trailer))
{
}

// Share columns count as nothing here: fixed columns of 50 and 70 beside one share column give
// 120.
qreal Table::naturalWidth() const
{
    qreal width = 0;
    for (const TableColumn& column : m_shape->columns)
        width += column.kind == TableColumn::Kind::Fixed ? column.value : 0;
    return width;
}

// The tallest cell decides, but never below the shape's minimum. Null cells and cells beyond the
// last column are ignored.
qreal Table::rowHeight(const TableRow& row, const std::vector<qreal>& columnWidths) const
{
    qreal height = m_shape->minRowHeight;
    for (std::size_t i = 0; i < row.cells.size() && i < columnWidths.size(); ++i)
        if (row.cells[i])
            height = std::max(height, row.cells[i]->heightFor(columnWidths[i]));
    return height;
}

// The reference points into the cache, so it describes this width only until a call with another
// width replaces the contents.
const Table::Metrics& Table::metrics(qreal width) const
{
    // The initial width of -1 matches no real width, so the first call measures.
    if (m_metrics.width == width)
        return m_metrics;
    Metrics metrics;
    metrics.width = width;
    qreal fixed = 0;
    qreal shares = 0;
    for (const TableColumn& column : m_shape->columns)
        (column.kind == TableColumn::Kind::Fixed ? fixed : shares) += column.value;
    // Fixed columns wider than the table leave the shares 0 rather than a negative width. At width
    // 500 with 100 fixed, shares of 1 and 3 divide 400 into 100 and 300.
    const qreal rest = std::max<qreal>(0, width - fixed);
    for (const TableColumn& column : m_shape->columns)
        metrics.columnWidths.push_back(column.kind == TableColumn::Kind::Fixed ? column.value
                                                                               : rest * column.value / shares);
    if (m_shape->header)
        metrics.headerHeight = rowHeight(*m_shape->header, metrics.columnWidths);
    metrics.rowHeights.reserve(m_rows.size());
    for (const TableRow& row : m_rows)
        metrics.rowHeights.push_back(rowHeight(row, metrics.columnWidths));
    metrics.trailerHeight = m_trailer ? m_trailer->heightFor(width) : 0;
    m_metrics = std::move(metrics);
    return m_metrics;
}

qreal Table::heightFor(qreal width) const
{
    const Metrics& m = metrics(width);
    return m.headerHeight + std::accumulate(m.rowHeights.begin(), m.rowHeights.end(), qreal(0)) + m.trailerHeight;
}

// Gives no parts when not even one body row can stay before the cut, which includes a table
// without rows.
std::optional<Element::Parts> Table::splitAt(qreal width, qreal available) const
{
    const Metrics& m = metrics(width);
    qreal used = m.headerHeight;
    std::size_t fitting = 0;
    // With a header of 20, rows of 30 and 100 available, two rows reach 80 and a third would reach
    // 110, so `fitting` becomes 2.
    while (fitting < m_rows.size() && used + m.rowHeights[fitting] <= available)
        used += m.rowHeights[fitting++];
    // The trailer goes with the last rows: when they fit but the trailer does not, they move on with it.
    const std::size_t kept = std::min<std::size_t>(std::size_t(std::max(1, m_shape->keepLastRows)), m_rows.size());
    // This cap holds even when every row fits: of 10 rows with 2 kept together, at most 8 stay in
    // the head. The tail of a split therefore always has rows for the trailer to follow.
    if (fitting > m_rows.size() - kept)
        fitting = m_rows.size() - kept;
    if (fitting == 0)
        return std::nullopt;
    std::vector<TableRow> head(m_rows.begin(), m_rows.begin() + qsizetype(fitting));
    std::vector<TableRow> tail(m_rows.begin() + qsizetype(fitting), m_rows.end());
    auto headPart = std::make_shared<Table>(m_shape, std::move(head));
    auto tailPart = std::make_shared<Table>(m_shape, std::move(tail), m_trailer);
    // The parts keep the heights measured at this width: a long table is measured once, not again on every page.
    const auto cut = m.rowHeights.begin() + qsizetype(fitting);
    // The braces fill Metrics in the order of its fields, so a change to that struct must be
    // matched here. The head has no trailer, hence its height of 0.
    headPart->m_metrics = {m.width, m.columnWidths, m.headerHeight, {m.rowHeights.begin(), cut}, 0};
    tailPart->m_metrics = {m.width, m.columnWidths, m.headerHeight, {cut, m.rowHeights.end()}, m.trailerHeight};
    return Parts{std::move(headPart), std::move(tailPart)};
}

void Table::paintRow(Canvas& canvas, const TableRow& row, const std::vector<qreal>& columnWidths,
                     const QRectF& rect) const
{
    // The fill goes first, because the cells are painted over it.
    if (row.fill.isValid())
        canvas.fill(rect, row.fill);
    qreal x = rect.left();
    for (std::size_t i = 0; i < columnWidths.size(); ++i) {
        if (i < row.cells.size() && row.cells[i]) {
            const qreal height = row.cells[i]->heightFor(columnWidths[i]);
            qreal y = rect.top();
            // A cell 12 high in a row 20 high moves down by 4 when centred; with neither flag set
            // it stays at the top.
            if (m_shape->cellAlignment & Qt::AlignVCenter)
                y += (rect.height() - height) / 2;
            else if (m_shape->cellAlignment & Qt::AlignBottom)
                y = rect.bottom() - height;
            row.cells[i]->paint(canvas, QRectF(x, y, columnWidths[i], height));
        }
        // A missing cell still advances x, so the cells after it stay in their own columns.
        x += columnWidths[i];
    }
}

// Rows are painted before the lines, so that fills do not cover the grid. Heights come from the
// metrics, and the height of `rect` is not consulted.
void Table::paint(Canvas& canvas, const QRectF& rect) const
{
    const Metrics& m = metrics(rect.width());
    std::vector<qreal> rowTops;
    qreal y = rect.top();
    if (m_shape->header) {
        paintRow(canvas, *m_shape->header, m.columnWidths, QRectF(rect.left(), y, rect.width(), m.headerHeight));
        rowTops.push_back(y);
        y += m.headerHeight;
    }
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        paintRow(canvas, m_rows[i], m.columnWidths, QRectF(rect.left(), y, rect.width(), m.rowHeights[i]));
        rowTops.push_back(y);
        y += m.rowHeights[i];
    }
    const qreal gridBottom = y;
    const TableLines& lines = m_shape->lines;
    if (lines.width > 0 && !rowTops.empty()) {
        const qreal half = lines.width / 2;
        // Lines are centred on their coordinates, so the frame is drawn half a line width inside
        // to keep its strokes within the table.
        const QRectF frame(rect.left() + half, rect.top() + half, rect.width() - lines.width,
                           gridBottom - rect.top() - lines.width);
        if (lines.inner) {
            // Starts at 1 because the first row's top edge belongs to the outer frame.
            for (std::size_t i = 1; i < rowTops.size(); ++i)
                canvas.line({frame.left(), rowTops[i]}, {frame.right(), rowTops[i]}, lines.width, lines.color);
            qreal x = rect.left();
            for (std::size_t i = 0; i + 1 < m.columnWidths.size(); ++i) {
                x += m.columnWidths[i];
                canvas.line({x, frame.top()}, {x, frame.bottom()}, lines.width, lines.color);
            }
        }
        if (lines.outer) {
            canvas.line(frame.topLeft(), frame.topRight(), lines.width, lines.color);
            canvas.line(frame.bottomLeft(), frame.bottomRight(), lines.width, lines.color);
            canvas.line(frame.topLeft(), frame.bottomLeft(), lines.width, lines.color);
            canvas.line(frame.topRight(), frame.bottomRight(), lines.width, lines.color);
        }
    }
    if (m_trailer)
        m_trailer->paint(canvas, QRectF(rect.left(), gridBottom, rect.width(), m.trailerHeight));
}

} // namespace larkmend::platform::pdf
