#pragma once

#include <QList>
#include <QScrollArea>
#include <QString>

#include <functional>

class QGridLayout;
class QLabel;
class QLineEdit;
class QToolButton;

namespace larkmend::ui {

// A column of a line-items table.
struct LineItemsColumn {
    QString title;
    Qt::Alignment alignment = Qt::AlignLeft;
    // At full width a column takes a fixed width (the buttons, the stepper) or a share of what the fixed ones
    // leave.
    int fixedWidth = 0;
    int share = 0;
    // Left out where the table fits a narrow room (the serial: the item dialogs take it there).
    bool dropsInNarrowRoom = false;
};

// The columns of a table of product lines: the line's buttons, the product's name, its serial (which drops first),
// the quantity's stepper, the price under `priceTitle` ("RATE", "COST") and the line's total.
QList<LineItemsColumn> productLineColumns(const QString& priceTitle);

// One line of a table of product lines, as its row shows it: the amounts as the editor writes them, and what its
// buttons, its stepper and its serial's keystrokes do.
struct ProductLineRow {
    QString name;
    QString serial;
    qint64 quantity = 1;
    QString priceText;
    QString totalText;
    std::function<void()> edit;
    std::function<void()> remove;
    std::function<void(int delta)> step;
    // Each keystroke in the serial's input, which the line takes at once (the row is not redrawn for it).
    std::function<void(const QString& serial)> serialEdited;
    // The line being edited in the entry row: its name in the accent colour.
    bool highlighted = false;
    bool enabled = true;
};

// A row of a line-items table: `cells` builds its cells, one a column (a null cell stays empty). A row whose place
// held the same `key` when the rows were last set keeps the cells it has, so a long table builds only the rows that
// changed; a row without a key is built anew each time.
struct LineItemsRow {
    QString key;
    std::function<QList<QWidget*>()> cells;
};

// The inputs of the entry row of a table of product lines (setProductEntryRow).
struct ProductEntryRow {
    QLineEdit* product;
    QLineEdit* serial;
    QLineEdit* quantity;
    QLineEdit* price;
    QLabel* total;
};

// The editable lines of a bill, a quotation, a purchase or a return: a header row, a row of cells for each line
// and, where the editor has one, the entry row under them, whose inputs outlive the rows. At its full width
// (kFullWidth) or more every column keeps its shape. In less room a wide layout scrolls sideways; a narrow one
// fits the room: the column that drops goes, the fixed ones take only what their cells need, the amounts stay
// whole (they never wrap) and the name takes what is left, wrapping. The table is as tall as its rows: the page
// scrolls it up and down.
class LineItemsTable : public QScrollArea {
    Q_OBJECT

public:
    static constexpr int kFullWidth = 800;

    explicit LineItemsTable(QList<LineItemsColumn> columns, QWidget* parent = nullptr);

    // Sets the rows under the header, and the entry row under them where it shows.
    void setRows(const QList<LineItemsRow>& rows);
    // The entry row's cells, one a column; they are kept (hidden) while the row does not show.
    void setEntryCells(const QList<QWidget*>& cells);
    void setEntryRowShown(bool shown);
    // Whether the table fits a room narrower than its full width instead of scrolling sideways.
    void setFitsNarrowRoom(bool fits);
    // Whether every column shows in its full shape now.
    bool showsFullShape() const;

    // The entry row of a table of product lines: `buttons` (the first adds the line), the product ("Select
    // Product", read-only: the editor picks one when it is clicked), the serial ("Serial No"), the quantity ("1"),
    // the price ("0.00", its input named `priceName`) and the line's total. Return in the serial moves on to the
    // quantity, in the quantity to the price, and in the price presses the add button.
    ProductEntryRow setProductEntryRow(const QList<QToolButton*>& buttons, const QString& priceName);
    // A row of a table of product lines, keyed by what it shows.
    static LineItemsRow productLineRow(const ProductLineRow& line);

    // The cells of a line.
    static QLabel* textCell(const QString& text, bool bold = false, Qt::Alignment alignment = Qt::AlignLeft);
    // An amount never wraps or shrinks: its column is as wide as its widest amount.
    static QLabel* amountCell(const QString& text, bool bold = false);
    static QWidget* inputCell(QLineEdit* input);
    // An input of a cell, with the grey `hint` while it is empty.
    static QLineEdit* hintedInput(const QString& hint, Qt::Alignment alignment = Qt::AlignLeft);
    // Buttons side by side at the start of a cell.
    static QWidget* buttonsCell(const QList<QToolButton*>& buttons);
    // The line's edit and delete buttons.
    static QWidget* actionsCell(const std::function<void()>& edit, const std::function<void()>& remove,
                                bool enabled = true);
    // The quantity between its minus and plus buttons.
    static QWidget* stepperCell(qint64 quantity, const std::function<void(int delta)>& step, bool enabled = true);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place(QWidget* cell, int row, int column);
    void removeCells(const QList<QWidget*>& cells);
    void placeEntryRow();
    void fit();
    void fitHeight();

    QList<LineItemsColumn> m_columns;
    QWidget* m_table;
    QGridLayout* m_grid;
    // The rows under the header: the key each was built for, and its cells.
    QList<QString> m_rowKeys;
    QList<QList<QWidget*>> m_rowCells;
    QList<QWidget*> m_entryCells;
    int m_entryRow = 1;
    bool m_entryRowShown = false;
    bool m_fitsNarrowRoom = false;
};

} // namespace larkmend::ui
