/*
 * Checks an image file name against the rules of the file systems it may land on, and derives a
 * content type from the name alone, without opening a file.
 */
#include "sync/image_names.h"

#include <QMimeDatabase>

namespace larkmend::sync {

namespace {

constexpr int kMaxNameBytes = 255;

// Windows opens a device, not a file, for these names whatever extension follows.
bool isDeviceName(const QString& stem)
{
    if (stem == QLatin1String("CON") || stem == QLatin1String("PRN") || stem == QLatin1String("AUX") ||
        stem == QLatin1String("NUL"))
        return true;
    // "COM1" to "COM9" match; "COM0" and the five-character "COM10" do not.
    return stem.size() == 4 && (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT"))) &&
           stem[3] >= QLatin1Char('1') && stem[3] <= QLatin1Char('9');
}

} // namespace

std::optional<QString> imageNameFault(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("The file name is empty or names a folder");
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':'))
            return QStringLiteral("The file name holds a path separator");
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QStringLiteral("The file name holds a control character");
    }
    if (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        return QStringLiteral("The file name ends in a dot or a space");
    // Counted in UTF-8, not in characters: 128 times "é" makes 256 bytes and is refused.
    if (name.toUtf8().size() > kMaxNameBytes)
        return QStringLiteral("The file name is longer than 255 bytes");
    // The stem ends at the first dot and case does not matter, so "nul.tar.gz" is tested as "NUL"
    // and refused.
    if (isDeviceName(name.section(QLatin1Char('.'), 0, 0).toUpper()))
        return QStringLiteral("The file name is a device name");
    return std::nullopt;
}

QByteArray imageContentType(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return "image/jpeg";
    static const QMimeDatabase mimeTypes;
    // Only the extension is looked up, behind a fixed stem. "photo." leaves it empty, which
    // matches no type and falls back to JPEG.
    const QMimeType type =
        mimeTypes.mimeTypeForFile(QStringLiteral("file.") + name.mid(dot + 1).toLower(), QMimeDatabase::MatchExtension);
    return type.isValid() && !type.isDefault() ? type.name().toUtf8() : QByteArray("image/jpeg");
}

} // namespace larkmend::sync
