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

    // Sets the rows anew: the header, then `rows` (a null cell stays empty), then the entry row where it shows.
    void setRows(const QList<QList<QWidget*>>& rows);
    // The entry row's cells, one a column; they are kept (hidden) while the row does not show.
    void setEntryCells(const QList<QWidget*>& cells);
    void setEntryRowShown(bool shown);
    // Whether the table fits a room narrower than its full width instead of scrolling sideways.
    void setFitsNarrowRoom(bool fits);
    // Whether every column shows in its full shape now.
    bool showsFullShape() const;

    // The cells of a line.
    static QLabel* textCell(const QString& text, bool bold = false, Qt::Alignment alignment = Qt::AlignLeft);
    // An amount never wraps or shrinks: its column is as wide as its widest amount.
    static QLabel* amountCell(const QString& text, bool bold = false);
    static QWidget* inputCell(QLineEdit* input);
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
    void placeEntryRow();
    void fit();
    void fitHeight();

    QList<LineItemsColumn> m_columns;
    QWidget* m_table;
    QGridLayout* m_grid;
    QList<QWidget*> m_entryCells;
    int m_entryRow = 1;
    bool m_entryRowShown = false;
    bool m_fitsNarrowRoom = false;
};

} // namespace larkmend::ui
