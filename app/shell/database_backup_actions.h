#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace larkmend::data {
class AppDatabase;
}

namespace larkmend::shell {

// The two actions of the settings' "Database" tab: the whole database saved to a file the user chooses, in its
// encrypted form at rest, and the whole database replaced by such a file (or a plain SQLite database). Each
// answers none for success, otherwise the text for the user; a text saying "cancelled" is not shown.
QCoro::Task<std::optional<QString>> exportDatabaseBackup(QWidget* parent, data::AppDatabase& database);
QCoro::Task<std::optional<QString>> importDatabaseBackup(QWidget* parent, data::AppDatabase& database);

// What the tab shows for a result: the success text in green, a failure in red, a cancellation nothing.
void reportBackupResult(QWidget* anchor, const std::optional<QString>& result, const QString& successText);

} // namespace larkmend::shell
