#pragma once

#include "platform/pdf/pdf_element.h"

#include <vector>

namespace larkmend::platform::pdf {

// A column's width: a fixed number of points, or a share of what the fixed columns leave.
struct TableColumn {
    enum class Kind { Fixed, Share };
    Kind kind = Kind::Share;
    qreal value = 1;

    static TableColumn fixed(qreal points) { return {Kind::Fixed, points}; }
    static TableColumn share(qreal share) { return {Kind::Share, share}; }
};

struct TableRow {
    std::vector<ElementPtr> cells; // one per column
    QColor fill;                   // none when invalid
};

// The grid's lines: `outer` draws the frame round the table, `inner` the lines between rows and columns.
struct TableLines {
    qreal width = 0.5;
    QColor color = Qt::black;
    bool outer = true;
    bool inner = true;
};

// A table whose body rows may continue on further pages: every part repeats the header row, and the trailer
// (a totals box, say) stays under the last row, together with at least that row.
class Table : public Element {
public:
    struct Shape {
        std::vector<TableColumn> columns;
        std::optional<TableRow> header;
        TableLines lines;
        qreal minRowHeight = 0;
        Qt::Alignment cellAlignment = Qt::AlignVCenter; // cells sit at the top or centred in a taller row
        int keepLastRows = 1; // the last rows that go to a page together (a total row with the row above it)
    };

    Table(std::shared_ptr<const Shape> shape, std::vector<TableRow> rows, ElementPtr trailer = nullptr);

    qreal naturalWidth() const override;
    qreal heightFor(qreal width) const override;
    void paint(Canvas& canvas, const QRectF& rect) const override;
    std::optional<Parts> splitAt(qreal width, qreal available) const override;

private:
    struct Metrics {
        qreal width = -1;
        std::vector<qreal> columnWidths;
        qreal headerHeight = 0;
        std::vector<qreal> rowHeights;
        qreal trailerHeight = 0;
    };
    const Metrics& metrics(qreal width) const;
    qreal rowHeight(const TableRow& row, const std::vector<qreal>& columnWidths) const;
    void paintRow(Canvas& canvas, const TableRow& row, const std::vector<qreal>& columnWidths,
                  const QRectF& rect) const;

    std::shared_ptr<const Shape> m_shape;
    std::vector<TableRow> m_rows;
    ElementPtr m_trailer;
    mutable Metrics m_metrics;
};

} // namespace larkmend::platform::pdf
