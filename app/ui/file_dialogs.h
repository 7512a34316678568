#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace larkmend::ui {

// The platform's file dialogs over the parent's window, in the documents folder, offering the files of `filter`
// (any type of file when it is empty): the chosen path, or none when the user cancelled or the parent went away.
QCoro::Task<std::optional<QString>> chooseFileToOpen(QWidget* parent, QString title, QString filter = QString());
// `proposedName` is filled in as the file's name; `defaultSuffix` is added to a name typed without one.
QCoro::Task<std::optional<QString>> chooseFileToSave(QWidget* parent, QString title, QString proposedName,
                                                     QString filter = QString(), QString defaultSuffix = QString());

} // namespace larkmend::ui
