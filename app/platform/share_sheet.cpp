/*
 * Saves the shared bytes into a folder under the temporary one, then asks an opener to show that
 * folder. A save that throws ends the share before anything opens, while a failed opening is only
 * logged. The process-wide sheet is looked up at each call, so a replacement takes effect at once.
 */
#include "platform/share_sheet.h"

#include "platform/app_error.h"
#include "platform/console.h"
#include "platform/file_write.h"
#include "platform/standard_folders.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace larkmend::platform {

namespace {

ShareSheet*& shareSheetReplacement()
{
    static ShareSheet* sheet = nullptr;
    return sheet;
}

} // namespace

ShareSheet& ShareSheet::instance()
{
    static FolderShareSheet desktop;
    return shareSheetReplacement() ? *shareSheetReplacement() : desktop;
}

void ShareSheet::setInstanceForTests(ShareSheet* sheet)
{
    shareSheetReplacement() = sheet;
}

FolderShareSheet::FolderShareSheet(FolderOpener openFolder)
    : m_openFolder(openFolder ? std::move(openFolder) : FolderOpener(&QDesktopServices::openUrl))
{
}

QString FolderShareSheet::folder()
{
    return QDir(StandardFolders::temporary()).filePath(QStringLiteral("Shared"));
}

QCoro::Task<void> FolderShareSheet::share(QByteArray bytes, QString fileName)
{
    // Only the name's last part: a name never places the file outside the folder.
    const QString name = QFileInfo(fileName).fileName();
    // A path ending in a slash, such as "docs/", has an empty last part and stops here.
    if (name.isEmpty())
        throw AppError(QStringLiteral("no file name to share the document under"));
    const QString folderPath = folder();
    const QString filePath = QDir(folderPath).filePath(name);
    auto writing = writeFileInBackground(filePath, bytes);
    // The sheet must outlive the task, because m_openFolder is read after this suspension.
    co_await writing;
    // The file is there to pass on even when no file manager opens.
    if (!m_openFolder(QUrl::fromLocalFile(folderPath)))
        consoleLine(QStringLiteral("Could not open the folder ") + folderPath + QStringLiteral(" holding ") + name);
}

} // namespace larkmend::platform
