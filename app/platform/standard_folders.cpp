#include "platform/standard_folders.h"

#include <QDir>
#include <QStandardPaths>

namespace larkmend::platform {

namespace {

QString& testRoot()
{
    static QString root;
    return root;
}

QString folder(QStandardPaths::StandardLocation location, const QString& testName)
{
    if (!testRoot().isEmpty())
        return QDir(testRoot()).filePath(testName);
    return QStandardPaths::writableLocation(location);
}

} // namespace

QString StandardFolders::applicationSupport()
{
    return folder(QStandardPaths::AppLocalDataLocation, QStringLiteral("support"));
}

QString StandardFolders::configuration()
{
    return folder(QStandardPaths::AppConfigLocation, QStringLiteral("config"));
}

QString StandardFolders::documents()
{
    return folder(QStandardPaths::DocumentsLocation, QStringLiteral("documents"));
}

QString StandardFolders::temporary()
{
    return folder(QStandardPaths::TempLocation, QStringLiteral("temp"));
}

void StandardFolders::setRootForTests(const QString& root)
{
    testRoot() = root;
}

} // namespace larkmend::platform
