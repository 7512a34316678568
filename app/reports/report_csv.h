#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace larkmend::reports {

class ExportProgress;

// One field as a CSV line holds it. A text that a spreadsheet would run as a formula (it starts with "=", "+",
// "-" or "@" and is not a plain number such as "-50.00") gets a leading "'". A field holding a comma, a double
// quote, CR or LF is then enclosed in double quotes, its inner quotes doubled.
QString csvField(const QString& field);

// The report as CSV text: the headers' line, then one line per row (a row without fields gives an empty line),
// joined by CR LF, without a line end after the last line. Counts each row done on the progress.
QString reportCsvText(const QStringList& headers, const QList<QStringList>& rows, ExportProgress& progress);

} // namespace larkmend::reports
