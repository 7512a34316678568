#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <QtGlobal>

namespace larkmend::xlsx {

// One row of a worksheet: the sheet's own row number and the texts of its cells by column (A is 0). Only the
// cells the file holds are kept, so a cell far to the right costs no more than any other.
class SheetRow {
public:
    explicit SheetRow(int number = 0)
        : m_number(number)
    {
    }

    // The row number as the spreadsheet shows it (1 for the first row), even when the file leaves rows out.
    int number() const { return m_number; }
    // The text of the cell in the column; empty where the row has no cell.
    QString text(int column) const;
    // One past the right-most column that has a cell; 0 for a row without cells.
    int columnCount() const { return m_cells.isEmpty() ? 0 : m_cells.last().column + 1; }
    // True when every cell is empty after trimming.
    bool isBlank() const;

    // A later text for the same column replaces the earlier one.
    void setText(int column, const QString& text);

private:
    struct Cell {
        int column;
        QString text;
    };
    int m_number;
    QList<Cell> m_cells; // ascending by column
};

// What one reading may cost. A workbook is outside input: an archive part that inflates without end or a sheet
// of millions of rows must not take the memory of the machine.
struct SheetReadLimits {
    qint64 maxPartBytes = qint64{50} * 1024 * 1024;
    int maxRows = 100'000;
};

// Reads the cells of the first worksheet (the part xl/worksheets/sheet1.xml) of an .xlsx workbook, with its
// shared strings and inline strings. Column letters are read in either case; a cell without a column reference
// is skipped, and so is a row without cells. Parts are inflated and parsed a piece at a time. Throws AppError
// with a message fit for the user when the bytes are not a zip archive, a part cannot be inflated, is not
// UTF-8 or not well-formed XML, or a limit is passed.
class XlsxSheetReader {
public:
    explicit XlsxSheetReader(SheetReadLimits limits = {})
        : m_limits(limits)
    {
    }

    void read(const QByteArray& workbook);

    // Texts in the order of the workbook's shared-string table.
    const QStringList& sharedStrings() const { return m_sharedStrings; }
    // In document order; empty when the workbook has no first worksheet.
    const QList<SheetRow>& rows() const { return m_rows; }

private:
    SheetReadLimits m_limits;
    QStringList m_sharedStrings;
    QList<SheetRow> m_rows;
};

// Reads the workbook's first worksheet on a worker thread; errors as XlsxSheetReader::read throws them.
QCoro::Task<QList<SheetRow>> readSheetRows(QByteArray workbook, SheetReadLimits limits = {});

} // namespace larkmend::xlsx
