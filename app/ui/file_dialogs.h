#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace larkmend::ui {

// The platform's file dialogs over the parent's window, in the documents folder, any type of file offered:
// the chosen path, or none when the user cancelled or the parent went away.
QCoro::Task<std::optional<QString>> chooseFileToOpen(QWidget* parent, QString title);
// `proposedName` is filled in as the file's name.
QCoro::Task<std::optional<QString>> chooseFileToSave(QWidget* parent, QString title, QString proposedName);

} // namespace larkmend::ui
