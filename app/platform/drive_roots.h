#pragma once

#include <QStringList>

namespace larkmend::platform {

// The drives the application probes for its data folder, in order. On Windows the letters D to I that the PC has;
// elsewhere the folders listed in the environment variable LARKMEND_DRIVE_ROOTS (separated like PATH), none by default.
class DriveRoots {
public:
    static QStringList roots();
    static void setRootsForTests(const QStringList& roots);
    static void clearRootsForTests();
};

} // namespace larkmend::platform
