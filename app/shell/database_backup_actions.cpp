/*
 * Runs the export and import of the database file around a file dialog and reports how they ended.
 * Both coroutines share one convention: an empty result means success, and a text says why nothing
 * was done, be it a cancelled dialog or an error. Exceptions from the copying itself become such
 * texts. `reportBackupResult` turns the result into a message.
 */
#include "shell/database_backup_actions.h"

#include "data/app_database.h"
#include "data/database_backup.h"
#include "data/database_location.h"
#include "ui/file_dialogs.h"
#include "ui/message_bar.h"
#include "ui/write_outcome.h"

#include <QFileInfo>

namespace larkmend::shell {

QCoro::Task<std::optional<QString>> exportDatabaseBackup(QWidget* parent, data::AppDatabase& database)
{
    try {
        const QString path = co_await data::resolveDatabasePath();
        // Tested before the dialog opens, so the user is not asked for a target when there is
        // nothing to export.
        if (!QFileInfo::exists(path))
            co_return QStringLiteral("Database does not exist yet. Please register a company first.");
        auto choosing = ui::chooseFileToSave(parent, QStringLiteral("Export Database Backup"),
                                             QStringLiteral("larkmend_backup.db"));
        const std::optional<QString> target = co_await choosing;
        if (!target)
            co_return QStringLiteral("Export cancelled.");
        auto exporting = data::exportDatabaseSnapshot(database, *target);
        co_await exporting;
    } catch (...) {
        co_return QStringLiteral("Export failed: ") + ui::failureReason(std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> importDatabaseBackup(QWidget* parent, data::AppDatabase& database)
{
    auto choosing = ui::chooseFileToOpen(parent, QStringLiteral("Select Larkmend Database Backup (.db)"));
    const std::optional<QString> source = co_await choosing;
    // Leaves before the import is called, so the database is not touched.
    if (!source)
        co_return QStringLiteral("Import cancelled.");
    try {
        auto importing = data::importDatabaseFile(database, *source);
        co_await importing;
    } catch (...) {
        co_return QStringLiteral("Import failed: ") + ui::failureReason(std::current_exception());
    }
    co_return std::nullopt;
}

// Tells a cancelled dialog from a failure by the word "cancelled" in the text, and shows nothing
// for it. The texts returned above must keep that word.
void reportBackupResult(QWidget* anchor, const std::optional<QString>& result, const QString& successText)
{
    if (!result)
        ui::showMessage(anchor, successText, ui::Tone::Success);
    else if (!result->contains(QLatin1String("cancelled")))
        ui::showMessage(anchor, *result, ui::Tone::Failure);
}

} // namespace larkmend::shell
