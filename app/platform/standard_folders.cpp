/*
 * Resolves the per-user folders through one helper that asks QStandardPaths unless a test root is
 * set, in which case each folder is a fixed sub-folder of that root. The root is process-wide
 * state read on each call, so changing it affects later lookups, not paths already returned.
 * Temporary files go through the same lookup and therefore follow the root too.
 */
#include "platform/standard_folders.h"

#include "platform/app_error.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>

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

std::unique_ptr<QTemporaryFile> openTemporaryFile(const QString& pattern)
{
    auto file = std::make_unique<QTemporaryFile>(QDir(StandardFolders::temporary()).filePath(pattern));
    // The folder has to exist before the open below, and a fresh test root may have no such folder
    // yet.
    QDir().mkpath(StandardFolders::temporary());
    if (!file->open())
        throw AppError(QStringLiteral("Cannot create a temporary file: ") + file->errorString());
    return file;
}

} // namespace larkmend::platform
