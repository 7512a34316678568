#include "ui/file_dialogs.h"

#include "platform/standard_folders.h"
#include "ui/show_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>

namespace larkmend::ui {

namespace {

QCoro::Task<std::optional<QString>> chooseFile(QWidget* parent, QString title, bool save, QString proposedName)
{
    const QString folder = platform::StandardFolders::documents();
    auto* built = new QFileDialog(parent, title, folder);
    built->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    built->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!proposedName.isEmpty())
        built->selectFile(QDir(folder).filePath(proposedName));
    const QPointer<QFileDialog> dialog(built);
    auto picking = showDialog(built);
    const int chosen = co_await picking;
    const QStringList picked = dialog ? dialog->selectedFiles() : QStringList();
    if (chosen != QDialog::Accepted || picked.isEmpty() || picked.first().isEmpty())
        co_return std::nullopt;
    co_return picked.first();
}

} // namespace

QCoro::Task<std::optional<QString>> chooseFileToOpen(QWidget* parent, QString title)
{
    return chooseFile(parent, std::move(title), false, QString());
}

QCoro::Task<std::optional<QString>> chooseFileToSave(QWidget* parent, QString title, QString proposedName)
{
    return chooseFile(parent, std::move(title), true, std::move(proposedName));
}

} // namespace larkmend::ui
