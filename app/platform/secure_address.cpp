/*
 * Judges the address by its parsed text alone, so a host name that merely resolves to this machine
 * is refused over plain HTTP.
 */
#include "platform/secure_address.h"

#include <QHostAddress>

namespace larkmend::platform {

bool isSecureAddress(const QUrl& address)
{
    if (!address.isValid() || address.host().isEmpty())
        return false;
    if (address.scheme() == QLatin1String("https"))
        return true;
    const QHostAddress host(address.host());
    // A name gives a null QHostAddress, so localhost is matched as text.
    const bool loopback = address.host() == QLatin1String("localhost") || (!host.isNull() && host.isLoopback());
    return address.scheme() == QLatin1String("http") && loopback;
}

} // namespace larkmend::platform
