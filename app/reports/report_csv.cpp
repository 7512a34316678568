/*
 * Turns report headers and rows into CSV text. Each field goes through csvField, which first puts
 * an apostrophe before text that a spreadsheet would take for a formula and then quotes it where
 * needed. Progress is counted for each row and not for the header.
 */
#include "reports/report_csv.h"

#include "reports/export_progress.h"

namespace larkmend::reports {

namespace {

// An optional sign, digits and an optional decimal part: an amount or a count, never a formula.
bool isPlainNumber(const QString& text)
{
    qsizetype i = text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')) ? 1 : 0;
    const auto digits = [&text, &i] {
        const qsizetype start = i;
        // isDigit also accepts the digits of other scripts, so the second test limits the match to
        // 0 to 9.
        while (i < text.size() && text[i].isDigit() && text[i].unicode() < 0x80)
            ++i;
        return i > start;
    };
    if (!digits())
        return false;
    if (i < text.size() && text[i] == QLatin1Char('.')) {
        ++i;
        // A point needs digits after it: "12.5" passes and "12." does not.
        if (!digits())
            return false;
    }
    return i == text.size();
}

bool startsFormula(const QString& text)
{
    if (text.isEmpty())
        return false;
    // "=A1+A2" counts as a formula and so does a lone "-", while "-250.00" is a plain number and
    // stays a number in the sheet.
    const QChar first = text.front();
    return (first == QLatin1Char('=') || first == QLatin1Char('+') || first == QLatin1Char('-') ||
            first == QLatin1Char('@')) &&
           !isPlainNumber(text);
}

void appendLine(QString& csv, const QStringList& fields)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            csv += QLatin1Char(',');
        csv += csvField(fields[i]);
    }
}

} // namespace

QString csvField(const QString& field)
{
    // The apostrophe goes in before the quoting test, so it ends up inside the quotes: =SUM(A1,B1)
    // becomes "'=SUM(A1,B1)".
    const QString text = startsFormula(field) ? QLatin1Char('\'') + field : field;
    const bool quoted = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
                        text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
    if (!quoted)
        return text;
    QString inner = text;
    // A quote inside a quoted field is doubled, as otherwise it would end the field early.
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString reportCsvText(const QStringList& headers, const QList<QStringList>& rows, ExportProgress& progress)
{
    QString csv;
    appendLine(csv, headers);
    for (const QStringList& row : rows) {
        // The break comes before each row, so the text does not end with one and an empty report
        // is the header line alone.
        csv += QLatin1String("\r\n");
        appendLine(csv, row);
        progress.rowDone();
    }
    return csv;
}

} // namespace larkmend::reports
