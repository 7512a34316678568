#pragma once

#include "platform/app_error.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace larkmend::platform {
class Preferences;
}

namespace larkmend::data {

// A folder that holds the database but cannot be written. Such a folder is never passed over for an empty
// database elsewhere: the shop would see its data gone.
class DatabaseFolderError : public platform::AppError {
public:
    DatabaseFolderError(const QString& reason, QString databasePath)
        : AppError(reason)
        , m_databasePath(std::move(databasePath))
    {
    }
    const QString& databasePath() const { return m_databasePath; }

private:
    QString m_databasePath;
};

// Where this PC's database file and job images lie. Both are decided afresh on every call: a drive can come
// and go while the application runs. resolveDatabasePath fails with a DatabaseFolderError when the folder
// that holds the database cannot be written.
QCoro::Task<QString> resolveDatabasePath();
QCoro::Task<QString> resolveImagesFolder();

// The host's address when this PC is a paired client ("isPairedClient" set and "pairedHostIp" not empty).
std::optional<QString> pairedHostIp(const platform::Preferences& preferences);
// Whether this PC hosts the database for paired PCs ("isLanHost").
bool hostsPairedPcs(const platform::Preferences& preferences);

// The drive that holds or can hold the data folder: the first drive that already holds a database, else the
// first writable one (so a memory stick that took the first letter never hides the shop's data).
// Probing writes and deletes a small file; it runs off the UI thread.
std::optional<QString> probeDataDrive();

// Writes and deletes a probe file in `folder`: nullopt when that worked, else why not.
std::optional<QString> folderWriteFailure(const QString& folder);

} // namespace larkmend::data
