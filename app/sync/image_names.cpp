#include "sync/image_names.h"

#include <QMimeDatabase>
#include <QRegularExpression>

namespace larkmend::sync {

namespace {
constexpr int kMaxNameBytes = 255;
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
    if (name.toUtf8().size() > kMaxNameBytes)
        return QStringLiteral("The file name is longer than 255 bytes");
    static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])(\\..*)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (device.match(name).hasMatch())
        return QStringLiteral("The file name is a device name");
    return std::nullopt;
}

QByteArray imageContentType(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return "image/jpeg";
    static const QMimeDatabase mimeTypes;
    const QMimeType type =
        mimeTypes.mimeTypeForFile(QStringLiteral("file.") + name.mid(dot + 1).toLower(), QMimeDatabase::MatchExtension);
    return type.isValid() && !type.isDefault() ? type.name().toUtf8() : QByteArray("image/jpeg");
}

} // namespace larkmend::sync
