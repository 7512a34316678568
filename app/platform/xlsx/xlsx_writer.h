#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace larkmend::xlsx {

enum class CellStyle {
    Plain,
    Bold,
};

// A workbook being written: sheets, text and number cells, and drop-down lists of allowed values. Rows and
// columns count from 1 as the spreadsheet shows them. Every call throws AppError when the writer refuses it;
// finish() serialises the workbook and releases it. Files go through a temporary folder of its own, so a
// workbook may be written on any thread.
class XlsxWriter {
public:
    XlsxWriter();
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    // Adds a worksheet after the others; answers its index for the calls below.
    int addSheet(const QString& name);
    void writeText(int sheet, int row, int column, const QString& text, CellStyle style = CellStyle::Plain);
    void writeNumber(int sheet, int row, int column, double value, CellStyle style = CellStyle::Plain);
    // Formats the columns (whole, from `firstColumn` to `lastColumn`) as text, so that what is typed into them
    // stays as typed: a date or a long number is not turned into a date or a number.
    void setTextColumns(int sheet, int firstColumn, int lastColumn);
    // Restricts the cells (a range such as "D2:D1000") to the values of a range of any sheet (such as
    // "Information!$A$15:$A$50"), offered as a drop-down; another value is refused with the error box.
    void addListValidation(int sheet, const QString& cells, const QString& allowedValues, const QString& errorTitle,
                           const QString& errorText);

    // The bytes of the .xlsx file. The writer takes no further calls.
    QByteArray finish();

private:
    lxw_worksheet* sheetAt(int sheet) const;
    lxw_format* format(CellStyle style);

    QTemporaryDir m_folder;
    QByteArray m_filePath;
    QByteArray m_folderPath;
    lxw_workbook* m_workbook = nullptr;
    QList<lxw_worksheet*> m_sheets;
    lxw_format* m_bold = nullptr;
    lxw_format* m_text = nullptr;
};

} // namespace larkmend::xlsx
