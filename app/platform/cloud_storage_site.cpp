/*
 * Resolves the storage address from the environment anew on each call; a setting of blanks counts
 * as unset.
 */
#include "platform/cloud_storage_site.h"

namespace larkmend::platform {

QUrl cloudStorageAddress()
{
    const QString setting = qEnvironmentVariable("LARKMEND_CLOUD_STORAGE").trimmed();
    return QUrl(setting.isEmpty() ? QStringLiteral("https://firebasestorage.googleapis.com") : setting);
}

} // namespace larkmend::platform
