#pragma once

#include <chrono>
#include <functional>

namespace larkmend::sqlite {

class Executor;

// How a database is opened. The callbacks run on the layer's worker thread, on the connection being opened;
// create and upgrade run inside the open's exclusive transaction.
struct OpenOptions {
    int version = 0; // 0: the stored version is neither checked nor changed
    std::function<void(Executor&)> onConfigure;
    std::function<void(Executor&, int version)> onCreate;
    std::function<void(Executor&, int oldVersion, int newVersion)> onUpgrade;
    std::function<void(Executor&, int oldVersion, int newVersion)> onDowngrade;
    // A file of a newer version than `version` gets no callback; this says whether it is stamped `version`.
    bool stampNewerVersion = false;
    bool readOnly = false;
    bool createIfMissing = true;
    // A second open of a path that is open yields the same connection.
    bool singleInstance = true;
    // How long a statement waits for another connection (another process, another PC on the share) to finish
    // its write before it fails as busy.
    std::chrono::milliseconds busyTimeout = std::chrono::seconds(5);
};

} // namespace larkmend::sqlite
