/*
 * Swaps refused characters one for one and then trims the end, so a name of nothing but dots and
 * spaces comes out empty.
 */
#include "documents/document_file_name.h"

namespace larkmend::billing {

QString safeDocumentFileName(const QString& fileName)
{
    static const QString refused = QStringLiteral("\\/:*?\"<>|");
    QString safe;
    safe.reserve(fileName.size());
    for (const QChar c : fileName)
        safe += (c.unicode() < 0x20 || c.unicode() == 0x7F || refused.contains(c)) ? QChar(u'_') : c;
    // Trimming follows the replacement, so a trailing tab has become "_" and stays.
    qsizetype end = safe.size();
    while (end > 0 && (safe[end - 1] == QLatin1Char('.') || safe[end - 1] == QLatin1Char(' ')))
        --end;
    safe.truncate(end);
    return safe;
}

} // namespace larkmend::billing
