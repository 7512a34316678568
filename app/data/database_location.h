#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace larkmend::platform {
class Preferences;
}

namespace larkmend::data {

// Where this PC's database file and job images lie. Both are decided afresh on every call: a drive can come
// and go while the application runs.
QCoro::Task<QString> resolveDatabasePath();
QCoro::Task<QString> resolveImagesFolder();

// The host's address when this PC is a paired client ("isPairedClient" set and "pairedHostIp" not empty).
std::optional<QString> pairedHostIp(const platform::Preferences& preferences);

// The drive that holds or can hold the data folder: the first drive that already holds a database, else the
// first writable one (so a memory stick that took the first letter never hides the shop's data).
// Probing writes and deletes a small file; it runs off the UI thread.
std::optional<QString> probeDataDrive();

} // namespace larkmend::data
