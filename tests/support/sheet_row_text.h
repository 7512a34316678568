#pragma once

#include "platform/xlsx/xlsx_sheet_reader.h"

#include <QStringList>

namespace larkmend::test {

// "7:a||c": the row's number, then the texts of its columns from A to its last cell.
inline QString sheetRowText(const xlsx::SheetRow& row)
{
    QStringList texts;
    for (int column = 0; column < row.columnCount(); ++column)
        texts.append(row.text(column));
    return QString::number(row.number()) + u':' + texts.join(u'|');
}

inline QStringList sheetRowTexts(const QList<xlsx::SheetRow>& rows)
{
    QStringList lines;
    for (const xlsx::SheetRow& row : rows)
        lines.append(sheetRowText(row));
    return lines;
}

} // namespace larkmend::test
