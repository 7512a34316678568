#pragma once

#include <QUrl>

namespace larkmend::platform {

// The cloud storage's web address, under which the photos of jobs pushed to the cloud are served. Taken from the
// environment variable LARKMEND_CLOUD_STORAGE; the cloud service's own address when it is not set.
QUrl cloudStorageAddress();

} // namespace larkmend::platform
