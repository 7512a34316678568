/*
 * Builds an .xlsx workbook through libxlsxwriter in a temporary folder and hands it back as bytes.
 * The constructor opens the workbook, the calls between fill sheets through handles kept in
 * m_sheets, and finish() closes it and reads the file. Positions counted from 1 become the
 * library's zero-based ones here, and error codes become AppError.
 */
#include "platform/xlsx/xlsx_writer.h"

#include "platform/app_error.h"

#include <QFile>

#include <xlsxwriter.h>

#include <utility>

namespace larkmend::xlsx {

using platform::AppError;

namespace {

// `what` completes the sentence "Cannot ... in the workbook", so callers pass a verb phrase such
// as "write a text".
void check(lxw_error error, const char* what)
{
    if (error != LXW_NO_ERROR)
        throw AppError(QStringLiteral("Cannot %1 in the workbook: %2.")
                           .arg(QLatin1StringView(what), QString::fromUtf8(lxw_strerror(error))));
}

// Row 1 becomes 0. Only the lower bound is tested here, since a negative number would turn into a
// huge unsigned one; a row past the sheet's end is refused by the library and reported through
// check().
lxw_row_t rowIndex(int row)
{
    if (row < 1)
        throw AppError(QStringLiteral("Row %1 is outside the sheet.").arg(row));
    return lxw_row_t(row - 1);
}

lxw_col_t columnIndex(int column)
{
    // The upper bound must be tested before the cast: lxw_col_t has 16 bits, so column 65537 would
    // wrap round to 0 and land in column A.
    if (column < 1 || column > LXW_COL_MAX)
        throw AppError(QStringLiteral("Column %1 is outside the sheet.").arg(column));
    return lxw_col_t(column - 1);
}

} // namespace

XlsxWriter::XlsxWriter()
{
    if (!m_folder.isValid())
        throw AppError(
            QStringLiteral("Cannot create a temporary folder for the workbook: %1.").arg(m_folder.errorString()));
    m_filePath = m_folder.filePath(QStringLiteral("workbook.xlsx")).toLocal8Bit();
    // tmpdir is a plain char pointer, so the bytes sit in a member that outlives the local
    // options. It makes the library put its working files in this folder too.
    m_folderPath = m_folder.path().toLocal8Bit();
    lxw_workbook_options options{};
    options.tmpdir = m_folderPath.data();
    m_workbook = workbook_new_opt(m_filePath.constData(), &options);
    if (!m_workbook)
        throw AppError(QStringLiteral("Cannot create the workbook."));
}

XlsxWriter::~XlsxWriter()
{
    if (m_workbook)
        lxw_workbook_free(m_workbook); // never finished: nothing to write
}

int XlsxWriter::addSheet(const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(m_workbook, utf8.constData());
    if (!sheet)
        throw AppError(QStringLiteral("Cannot add the sheet \"%1\" to the workbook.").arg(name));
    m_sheets.append(sheet);
    // Sheet indexes count from 0, unlike rows and columns: the first sheet added is 0.
    return int(m_sheets.size() - 1);
}

void XlsxWriter::writeText(int sheet, int row, int column, const QString& text, CellStyle style)
{
    const QByteArray utf8 = text.toUtf8();
    check(worksheet_write_string(sheetAt(sheet), rowIndex(row), columnIndex(column), utf8.constData(), format(style)),
          "write a text");
}

void XlsxWriter::writeNumber(int sheet, int row, int column, double value, CellStyle style)
{
    check(worksheet_write_number(sheetAt(sheet), rowIndex(row), columnIndex(column), value, format(style)),
          "write a number");
}

void XlsxWriter::setTextColumns(int sheet, int firstColumn, int lastColumn)
{
    // Looking the sheet up first also refuses a finished workbook, before a format would be added
    // to it.
    lxw_worksheet* worksheet = sheetAt(sheet);
    if (!m_text) {
        m_text = workbook_add_format(m_workbook);
        if (!m_text)
            throw AppError(QStringLiteral("Cannot add a cell style to the workbook."));
        format_set_num_format_index(m_text, 49); // the built-in "@": text
    }
    check(worksheet_set_column(worksheet, columnIndex(firstColumn), columnIndex(lastColumn), LXW_DEF_COL_WIDTH, m_text),
          "format columns as text");
}

void XlsxWriter::addListValidation(int sheet, const QString& cells, const QString& allowedValues,
                                   const QString& errorTitle, const QString& errorText)
{
    // The library takes bare char pointers, so the converted texts need names to stay alive until
    // the call returns.
    const QByteArray range = cells.toLatin1();
    QByteArray formula = allowedValues.toUtf8();
    QByteArray title = errorTitle.toUtf8();
    QByteArray text = errorText.toUtf8();
    lxw_data_validation validation{};
    validation.validate = LXW_VALIDATION_TYPE_LIST_FORMULA;
    validation.value_formula = formula.data();
    validation.error_title = title.data();
    validation.error_message = text.data();
    // These helpers already give zero-based positions, so rowIndex() and columnIndex() must not be
    // applied: "D2:D1000" gives rows 1 to 999 in column 3.
    check(worksheet_data_validation_range(sheetAt(sheet), lxw_name_to_row(range.constData()),
                                          lxw_name_to_col(range.constData()), lxw_name_to_row_2(range.constData()),
                                          lxw_name_to_col_2(range.constData()), &validation),
          "add a list of allowed values");
}

QByteArray XlsxWriter::finish()
{
    if (!m_workbook)
        throw AppError(QStringLiteral("The workbook has been written already."));
    // The member is cleared before closing because workbook_close frees the workbook even when it
    // fails. If check() then throws, the destructor finds null and does not free it a second time.
    lxw_workbook* workbook = std::exchange(m_workbook, nullptr);
    check(workbook_close(workbook), "save everything"); // frees the workbook either way
    QFile file(QString::fromLocal8Bit(m_filePath));
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot read the written workbook: %1.").arg(file.errorString()));
    return file.readAll();
}

lxw_worksheet* XlsxWriter::sheetAt(int sheet) const
{
    // After finish() the stored sheet pointers are dangling; the test of m_workbook keeps them
    // from being given out.
    if (!m_workbook || sheet < 0 || sheet >= m_sheets.size())
        throw AppError(QStringLiteral("The workbook has no sheet %1.").arg(sheet));
    return m_sheets.at(sheet);
}

lxw_format* XlsxWriter::format(CellStyle style)
{
    // A null format means the cell has no style of its own.
    if (style == CellStyle::Plain)
        return nullptr;
    // The bold format is made on first use and shared by all bold cells. It belongs to the
    // workbook and is freed along with it.
    if (!m_bold) {
        m_bold = workbook_add_format(m_workbook);
        if (!m_bold)
            throw AppError(QStringLiteral("Cannot add a cell style to the workbook."));
        format_set_bold(m_bold);
    }
    return m_bold;
}

} // namespace larkmend::xlsx
