/*
 * Registers the document faces with Qt and builds the fonts documents are measured and drawn with.
 * The first request for a font settles the family for the rest of the run, so a folder set after
 * that no longer changes it. One mutex guards the folder and the table of registered folders.
 */
#include "platform/pdf/pdf_fonts.h"

#include "platform/console.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace larkmend::platform::pdf {

namespace {

QMutex& fontMutex()
{
    static QMutex mutex;
    return mutex;
}

QString& fontFolder()
{
    static QString folder;
    return folder;
}

// The family the documents print in, looked up once; the lookup registers the faces.
const QString& documentFamily()
{
    static const QString family = [] {
        QString folder;
        {
            // The lock covers only this read: registerNotoSans takes the same mutex, which is not
            // recursive, so still holding it there would deadlock.
            const QMutexLocker lock(&fontMutex());
            folder = fontFolder();
        }
        if (folder.isEmpty())
            folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/fonts"));
        QString found = registerNotoSans(folder);
        if (found.isEmpty())
            consoleLine(QStringLiteral("Noto Sans not found in ") + folder +
                        QStringLiteral(": documents use the default face"));
        return found;
    }();
    return family;
}

} // namespace

QString registerNotoSans(const QString& folder)
{
    const QMutexLocker lock(&fontMutex());
    static QHash<QString, QString> registered;
    // Different spellings of one folder, such as "fonts" and "./fonts", clean to the same key and
    // register once.
    const QString key = QDir::cleanPath(QDir(folder).absolutePath());
    if (const auto it = registered.constFind(key); it != registered.constEnd())
        return *it;
    QString family;
    for (const QString& face : {QStringLiteral("NotoSans-Regular.ttf"), QStringLiteral("NotoSans-Bold.ttf")}) {
        const QString path = QDir(key).filePath(face);
        if (!QFile::exists(path))
            continue;
        // A face that fails to load gets the id -1, which yields an empty family list and leaves
        // the family unchanged.
        const QStringList families = QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(path));
        if (family.isEmpty() && !families.isEmpty())
            family = families.first();
    }
    // An empty result is stored too, so a folder without usable faces is not tried again.
    registered.insert(key, family);
    return family;
}

void setDocumentFontFolder(const QString& folder)
{
    const QMutexLocker lock(&fontMutex());
    fontFolder() = folder;
}

void loadDocumentFonts()
{
    documentFamily();
}

QFont documentFont(qreal pointSize, bool bold, bool italic)
{
    QFont font;
    if (const QString& family = documentFamily(); !family.isEmpty())
        font.setFamily(family);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

} // namespace larkmend::platform::pdf
