#include "platform/vendor_site.h"

#include <QHostAddress>

namespace larkmend::platform {

QUrl vendorSiteAddress()
{
    const QString setting = qEnvironmentVariable("LARKMEND_VENDOR_SITE").trimmed();
    return QUrl(setting.isEmpty() ? QStringLiteral("https://larkmend.example") : setting);
}

QUrl updateFeedAddress()
{
    return vendorSiteAddress().resolved(QUrl(QStringLiteral("/appcast.xml")));
}

bool isSecureUpdateAddress(const QUrl& address)
{
    if (!address.isValid() || address.host().isEmpty())
        return false;
    if (address.scheme() == QLatin1String("https"))
        return true;
    const QHostAddress host(address.host());
    const bool loopback = address.host() == QLatin1String("localhost") || (!host.isNull() && host.isLoopback());
    return address.scheme() == QLatin1String("http") && loopback;
}

} // namespace larkmend::platform
