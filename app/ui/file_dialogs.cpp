/*
 * Configures one QFileDialog for opening or saving and awaits its result in a coroutine. The two
 * public functions pass a flag and their texts to chooseFile, which shows the dialog through
 * showDialog and turns the outcome into a path or nothing.
 */
#include "ui/file_dialogs.h"

#include "platform/standard_folders.h"
#include "ui/show_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>

namespace larkmend::ui {

namespace {

QCoro::Task<std::optional<QString>> chooseFile(QWidget* parent, QString title, QString filter, bool save,
                                               QString proposedName, QString defaultSuffix)
{
    const QString folder = platform::StandardFolders::documents();
    auto* built = new QFileDialog(parent, title, folder, filter);
    built->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    built->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!defaultSuffix.isEmpty())
        built->setDefaultSuffix(defaultSuffix);
    // Joined to the folder, so a proposed "a.pdf" is preselected inside the documents folder.
    if (!proposedName.isEmpty())
        built->selectFile(QDir(folder).filePath(proposedName));
    // The dialog can be destroyed with its parent while the coroutine is suspended; the guarded
    // pointer then reads null, the list stays empty and the answer is none.
    const QPointer<QFileDialog> dialog(built);
    auto picking = showDialog(built);
    const int chosen = co_await picking;
    const QStringList picked = dialog ? dialog->selectedFiles() : QStringList();
    if (chosen != QDialog::Accepted || picked.isEmpty() || picked.first().isEmpty())
        co_return std::nullopt;
    co_return picked.first();
}

} // namespace

QCoro::Task<std::optional<QString>> chooseFileToOpen(QWidget* parent, QString title, QString filter)
{
    return chooseFile(parent, std::move(title), std::move(filter), false, QString(), QString());
}

QCoro::Task<std::optional<QString>> chooseFileToSave(QWidget* parent, QString title, QString proposedName,
                                                     QString filter, QString defaultSuffix)
{
    return chooseFile(parent, std::move(title), std::move(filter), true, std::move(proposedName),
                      std::move(defaultSuffix));
}

} // namespace larkmend::ui
