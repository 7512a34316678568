#pragma once

#include <QString>

namespace larkmend::platform {

// Where a paired client finds its host's shared data folder. On Windows the share "\\<host ip>\Larkmend";
// elsewhere a folder under the environment variable LARKMEND_SHARE_ROOT (a mount point of the hosts' shares:
// <root>/<host ip>/Larkmend), or the same UNC form when it is not set.
class HostShare {
public:
    static QString folder(const QString& hostIp);
    static void setRootForTests(const QString& root);
};

} // namespace larkmend::platform
