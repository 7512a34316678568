/*
 * Lays out line items in one grid inside a scroll area: a header in row 0, the lines from row 1
 * and an optional entry row below them. setRows compares the new keys with the kept ones by
 * position and rebuilds only the rows that differ. Changes to the rows, the entry row's
 * visibility, the narrow setting or the width end in fit(), which shapes the columns and then sets
 * a fixed height through fitHeight(). The static functions build the cells.
 */
#include "ui/line_items_table.h"

#include "ui/icons.h"
#include "ui/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolButton>

namespace larkmend::ui {

namespace {

QLabel* headerCell(const QString& text, Qt::Alignment alignment)
{
    auto* label = new QLabel(text);
    QFont font = boldFont(label->font(), 0.9);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.1);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(Theme::mutedText)));
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setContentsMargins(12, 12, 12, 12);
    return label;
}

QPushButton* stepButton(const QString& text, const QColor& color, const QString& toolTip)
{
    auto* button = new QPushButton(text);
    button->setToolTip(toolTip);
    button->setFixedSize(28, 28);
    // A radius of 14 on a square of 28 makes a circle.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; padding: 0; border-radius: 14px; }").arg(cssColor(color)));
    return button;
}

// The cells of a product line.
QList<QWidget*> productLineCells(const ProductLineRow& line)
{
    QLabel* name = LineItemsTable::textCell(line.name);
    if (line.highlighted)
        name->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(Theme::primary)));
    QLineEdit* serial = LineItemsTable::hintedInput(QStringLiteral("Enter Serial/SKU"));
    serial->setObjectName(QStringLiteral("lineSerial"));
    serial->setText(line.serial);
    serial->setEnabled(line.enabled);
    // textEdited fires for typing and not for setText, so filling the field does not report an
    // edit.
    QObject::connect(serial, &QLineEdit::textEdited, serial, line.serialEdited);
    // The order has to match productLineColumns, since cells are placed by position.
    return {LineItemsTable::actionsCell(line.edit, line.remove, line.enabled),
            name,
            LineItemsTable::inputCell(serial),
            LineItemsTable::stepperCell(line.quantity, line.step, line.enabled),
            LineItemsTable::amountCell(line.priceText),
            LineItemsTable::amountCell(line.totalText, true)};
}

} // namespace

QList<LineItemsColumn> productLineColumns(const QString& priceTitle)
{
    // The shares become stretch factors, so their ratio is what counts: 960 px divided by 35, 25,
    // 18 and 18 (96 in all) give 350, 250, 180 and 180, as far as the cells' minimum sizes allow.
    // With the serial column dropped, the other three divide the room by 71.
    return {{.title = {}, .fixedWidth = 120},
            {.title = QStringLiteral("PRODUCT NAME"), .share = 35},
            {.title = QStringLiteral("SERIAL/SKU"), .share = 25, .dropsInNarrowRoom = true},
            {.title = QStringLiteral("QTY"), .alignment = Qt::AlignRight, .fixedWidth = 140},
            {.title = priceTitle, .alignment = Qt::AlignRight, .share = 18},
            {.title = QStringLiteral("TOTAL"), .alignment = Qt::AlignRight, .share = 18}};
}

LineItemsTable::LineItemsTable(QList<LineItemsColumn> columns, QWidget* parent)
    : QScrollArea(parent)
    , m_columns(std::move(columns))
    , m_table(new QWidget)
    , m_grid(new QGridLayout(m_table))
{
    // The inner table follows the viewport's width and scrolls sideways once its minimum width is
    // larger.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // As tall as its rows and no taller: a scroll area would take a share of the page's spare height and show the
    // rows in the middle of it.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(0);
    m_grid->setVerticalSpacing(0);
    setWidget(m_table);
    // The cells' sizes settle once they are polished and shown, after the rows were set: the height follows.
    m_table->installEventFilter(this);
    // The header is placed once; setRows leaves row 0 alone.
    for (int column = 0; column < m_columns.size(); ++column)
        place(headerCell(m_columns.at(column).title, m_columns.at(column).alignment), 0, column);
    fit();
}

// Rows are matched by position, not searched for. Going from keys A, B, C to A, C keeps row 0,
// rebuilds row 1 as C and removes row 2.
void LineItemsTable::setRows(const QList<LineItemsRow>& rows)
{
    for (qsizetype row = 0; row < m_rowCells.size(); ++row) {
        // An empty key matches nothing, so such a row is rebuilt on each call.
        const bool kept = row < rows.size() && !rows.at(row).key.isEmpty() && rows.at(row).key == m_rowKeys.at(row);
        if (!kept) {
            removeCells(m_rowCells.at(row));
            // An empty list marks the position as one to build in the second loop.
            m_rowCells[row].clear();
        }
    }
    m_rowCells.resize(rows.size());
    m_rowKeys.resize(rows.size());
    for (qsizetype row = 0; row < rows.size(); ++row) {
        // A kept row also keeps the callbacks it was first built with, because cells() is not
        // called again. What those callbacks rely on must therefore still hold while the key and
        // position stay the same.
        if (!m_rowCells.at(row).isEmpty())
            continue;
        QList<QWidget*> cells = rows.at(row).cells();
        // A row may give fewer cells than there are columns: the missing ones come as null and get
        // an empty widget, so removeCells needs no null test. It must not give more, as the
        // surplus would be placed nowhere.
        cells.resize(m_columns.size());
        for (int column = 0; column < m_columns.size(); ++column) {
            if (!cells.at(column))
                cells[column] = new QWidget;
            place(cells.at(column), int(row) + 1, column);
        }
        m_rowCells[row] = cells;
        m_rowKeys[row] = rows.at(row).key;
    }
    // With three lines the header is row 0, the lines are rows 1 to 3 and the entry row is row 4.
    m_entryRow = int(rows.size()) + 1;
    // New lines may have taken the entry row's old position, so it moves before fit() measures.
    placeEntryRow();
    fit();
}

void LineItemsTable::removeCells(const QList<QWidget*>& cells)
{
    for (QWidget* cell : cells) {
        // Out of the grid at once, so the position is free for a new cell although the widget
        // lives on for a while.
        m_grid->removeWidget(cell);
        // Later, not now: the click that changed the lines may still be running in one of the cells.
        cell->hide();
        cell->deleteLater();
    }
}

void LineItemsTable::placeEntryRow()
{
    for (int column = 0; column < m_entryCells.size(); ++column) {
        QWidget* cell = m_entryCells.at(column);
        // Does nothing for a cell that is not in the grid yet. A hidden entry row must leave the
        // grid, because fit() sets the visibility of whatever it finds in a droppable column and
        // would show that cell again.
        m_grid->removeWidget(cell);
        if (m_entryRowShown)
            place(cell, m_entryRow, column);
        else
            cell->hide();
    }
}

void LineItemsTable::setEntryCells(const QList<QWidget*>& cells)
{
    // The cells enter the grid at the next placeEntryRow(). Later calls to setRows move these same
    // widgets, so text typed in them survives a change of lines.
    m_entryCells = cells;
    for (QWidget* cell : cells) {
        cell->setParent(m_table);
        cell->hide();
    }
}

void LineItemsTable::setEntryRowShown(bool shown)
{
    if (shown == m_entryRowShown)
        return;
    m_entryRowShown = shown;
    placeEntryRow();
    fit();
}

void LineItemsTable::setFitsNarrowRoom(bool fits)
{
    m_fitsNarrowRoom = fits;
    fit();
}

bool LineItemsTable::showsFullShape() const
{
    // A table that does not fit narrow rooms keeps its full shape and scrolls sideways instead.
    return !m_fitsNarrowRoom || width() >= kFullWidth;
}

ProductEntryRow LineItemsTable::setProductEntryRow(const QList<QToolButton*>& buttons, const QString& priceName)
{
    const ProductEntryRow row{.product = hintedInput(QStringLiteral("Select Product")),
                              .serial = hintedInput(QStringLiteral("Serial No")),
                              .quantity = hintedInput(QStringLiteral("1"), Qt::AlignRight),
                              .price = hintedInput(QStringLiteral("0.00"), Qt::AlignRight),
                              .total = amountCell(QString(), true)};
    row.product->setObjectName(QStringLiteral("entryProduct"));
    row.product->setReadOnly(true);
    row.serial->setObjectName(QStringLiteral("entrySerial"));
    row.quantity->setObjectName(QStringLiteral("entryQuantity"));
    // Input hints steer on-screen keyboards and do not validate, so the text still has to be
    // checked when it is read.
    row.quantity->setInputMethodHints(Qt::ImhDigitsOnly);
    row.price->setObjectName(priceName);
    row.price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    row.total->setObjectName(QStringLiteral("entryTotal"));
    QLineEdit* quantity = row.quantity;
    QLineEdit* price = row.price;
    // The list must not be empty, and its first button has to be the one that adds the line.
    QToolButton* add = buttons.first();
    // Enter walks from serial to quantity to price and then clicks the add button; click() does
    // nothing while that button is disabled.
    connect(row.serial, &QLineEdit::returnPressed, quantity, [quantity] { quantity->setFocus(); });
    connect(quantity, &QLineEdit::returnPressed, price, [price] { price->setFocus(); });
    connect(price, &QLineEdit::returnPressed, add, &QToolButton::click);
    // Same column order as productLineCells, with the buttons first and the total last.
    setEntryCells({buttonsCell(buttons), inputCell(row.product), inputCell(row.serial), inputCell(quantity),
                   inputCell(price), row.total});
    return row;
}

LineItemsRow LineItemsTable::productLineRow(const ProductLineRow& line)
{
    // The key covers all the values the cells show, so a changed value rebuilds the row; that
    // includes the serial. The separator keeps "1", "23" apart from "12", "3" and means the key is
    // not empty even for a blank line. The last part packs two flags: highlighted counts 1 and
    // enabled 2, so both give 3.
    const QString key =
        QStringList{line.name,      line.serial,    QString::number(line.quantity),
                    line.priceText, line.totalText, QString::number(int(line.highlighted) + 2 * int(line.enabled))}
            .join(QChar(0x1f));
    // The line is captured by value, so the cells can be built after the caller's copy is gone,
    // and they are built only when the key differs. The callbacks are called without a test, so
    // each has to be set.
    return {.key = key, .cells = [line] { return productLineCells(line); }};
}

QLineEdit* LineItemsTable::hintedInput(const QString& hint, Qt::Alignment alignment)
{
    auto* input = new QLineEdit;
    input->setPlaceholderText(hint);
    input->setAlignment(alignment | Qt::AlignVCenter);
    return input;
}

QLabel* LineItemsTable::textCell(const QString& text, bool bold, Qt::Alignment alignment)
{
    auto* label = new QLabel(text);
    if (bold)
        label->setFont(boldFont(label->font()));
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setContentsMargins(12, 12, 12, 12);
    // Wrapping makes the height depend on the column's width, which is why fitHeight() asks the
    // grid for a height at a given width.
    label->setWordWrap(true);
    return label;
}

QLabel* LineItemsTable::amountCell(const QString& text, bool bold)
{
    QLabel* label = textCell(text, bold, Qt::AlignRight);
    // An amount stays on one line, so its column cannot become narrower than the number.
    label->setWordWrap(false);
    return label;
}

QWidget* LineItemsTable::inputCell(QLineEdit* input)
{
    auto* cell = new QWidget;
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(6, 8, 6, 8);
    layout->addWidget(input);
    return cell;
}

QWidget* LineItemsTable::buttonsCell(const QList<QToolButton*>& buttons)
{
    auto* cell = new QWidget;
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(6, 8, 6, 8);
    for (QToolButton* button : buttons)
        layout->addWidget(button);
    // The stretch takes the spare width and keeps the buttons at the left.
    layout->addStretch();
    return cell;
}

QWidget* LineItemsTable::actionsCell(const std::function<void()>& edit, const std::function<void()>& remove,
                                     bool enabled)
{
    QToolButton* editButton = glyphButton(Glyph::Edit, Theme::primary, QStringLiteral("Edit Item"));
    editButton->setObjectName(QStringLiteral("editItem"));
    QToolButton* removeButton = glyphButton(Glyph::Delete, Theme::error, QStringLiteral("Delete Item"));
    removeButton->setObjectName(QStringLiteral("deleteItem"));
    // Each button is the context of its own connection, which holds a copy of the callback and
    // ends with the button.
    QObject::connect(editButton, &QToolButton::clicked, editButton, edit);
    QObject::connect(removeButton, &QToolButton::clicked, removeButton, remove);
    editButton->setEnabled(enabled);
    removeButton->setEnabled(enabled);
    return buttonsCell({editButton, removeButton});
}

QWidget* LineItemsTable::stepperCell(qint64 quantity, const std::function<void(int delta)>& step, bool enabled)
{
    auto* cell = new QWidget;
    cell->setObjectName(QStringLiteral("lineQuantityStepper"));
    auto* layout = new QHBoxLayout(cell);
    // The right margin of 12 equals the header cell's, so the plus button ends under the
    // right-aligned title.
    layout->setContentsMargins(6, 8, 12, 8);
    QPushButton* minus = stepButton(QStringLiteral("−"), Theme::error, QStringLiteral("Less"));
    minus->setObjectName(QStringLiteral("minus"));
    QPushButton* plus = stepButton(QStringLiteral("+"), Theme::success, QStringLiteral("More"));
    plus->setObjectName(QStringLiteral("plus"));
    auto* count = new QLabel(QString::number(quantity));
    count->setObjectName(QStringLiteral("lineQuantity"));
    count->setAlignment(Qt::AlignCenter);
    count->setMinimumWidth(28);
    // The click reports a change of one and leaves the count label as it is. The new quantity
    // appears when setRows brings a row with another key, which may happen inside this very click.
    QObject::connect(minus, &QPushButton::clicked, minus, [step] { step(-1); });
    QObject::connect(plus, &QPushButton::clicked, plus, [step] { step(+1); });
    minus->setEnabled(enabled);
    plus->setEnabled(enabled);
    layout->addStretch();
    layout->addWidget(minus);
    layout->addWidget(count);
    layout->addWidget(plus);
    return cell;
}

void LineItemsTable::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // fitHeight() changes the height and so causes a resize event itself; reacting to the width
    // alone keeps that from starting another fit.
    if (event->size().width() != event->oldSize().width())
        fit();
}

bool LineItemsTable::eventFilter(QObject* watched, QEvent* event)
{
    const bool handled = QScrollArea::eventFilter(watched, event);
    // The height alone is refitted, because the column shapes depend on the width and the narrow
    // setting, not on the cells' sizes.
    if (watched == m_table && event->type() == QEvent::LayoutRequest)
        fitHeight();
    return handled;
}

void LineItemsTable::place(QWidget* cell, int row, int column)
{
    // The grid's parent widget becomes the cell's parent. Cells of a dropped column are shown here
    // too, so callers have to finish with fit(), which hides them again.
    m_grid->addWidget(cell, row, column);
    // Shown at once, so the table measures its new rows.
    cell->show();
}

void LineItemsTable::fit()
{
    const bool full = showsFullShape();
    // In full shape this minimum is what makes a narrower viewport scroll; zero lets the table
    // shrink with its room.
    m_table->setMinimumWidth(full ? kFullWidth : 0);
    for (int column = 0; column < m_columns.size(); ++column) {
        const LineItemsColumn& shape = m_columns.at(column);
        const bool dropped = shape.dropsInNarrowRoom && !full;
        // In a narrow room the fixed widths are lifted and those columns fall back to what their
        // cells need. A dropped column vanishes only with all three: no minimum, no stretch and
        // hidden cells.
        m_grid->setColumnMinimumWidth(column, full ? shape.fixedWidth : 0);
        m_grid->setColumnStretch(column, dropped ? 0 : shape.share);
        if (!shape.dropsInNarrowRoom)
            continue;
        // Runs over the header and the entry row too. A grid's row count does not shrink when rows
        // go, so positions can be empty and are tested.
        for (int row = 0; row < m_grid->rowCount(); ++row)
            if (QLayoutItem* cell = m_grid->itemAtPosition(row, column); cell && cell->widget())
                cell->widget()->setVisible(!dropped);
    }
    // Applies the new column shapes now, so the height is measured from them.
    m_grid->activate();
    fitHeight();
}

void LineItemsTable::fitHeight()
{
    // As tall as its rows at the width the table gets (wrapped names make rows taller), with room for the
    // sideways scroll bar where the table is wider than its room.
    // The cells take their look (padding, fonts) when polished; measured before that, the rows come out short.
    m_table->ensurePolished();
    // Drops the sizes the grid has cached, which may date from before the polishing.
    m_grid->invalidate();
    // There is no frame and no vertical scroll bar, so this is also the viewport's width.
    const int room = width();
    const int needed = std::max(m_table->minimumWidth(), m_grid->minimumSize().width());
    // With a room of 600 and 900 needed, the rows are measured at 900 and the scroll bar's height
    // is added; with a room of 1000 they are measured at 1000 and nothing is added.
    const int laidOut = std::max(room, needed);
    const int rows =
        m_grid->hasHeightForWidth() ? m_grid->totalHeightForWidth(laidOut) : m_grid->totalSizeHint().height();
    const int scrollBar = needed > room ? horizontalScrollBar()->sizeHint().height() : 0;
    setFixedHeight(rows + scrollBar);
}

} // namespace larkmend::ui
