/*
 * Builds both addresses from the environment setting, read again on each call.
 */
#include "platform/vendor_site.h"

namespace larkmend::platform {

QUrl vendorSiteAddress()
{
    const QString setting = qEnvironmentVariable("LARKMEND_VENDOR_SITE").trimmed();
    return QUrl(setting.isEmpty() ? QStringLiteral("https://larkmend.example") : setting);
}

QUrl updateFeedAddress()
{
    // The leading slash replaces the base's path: a base ending in /shop/ still gives /appcast.xml
    // at the root.
    return vendorSiteAddress().resolved(QUrl(QStringLiteral("/appcast.xml")));
}

} // namespace larkmend::platform
