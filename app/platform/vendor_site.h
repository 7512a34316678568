#pragma once

#include <QUrl>

namespace larkmend::platform {

// The vendor's web site, the base of the vendor's pages the application opens. Taken from the environment
// variable LARKMEND_VENDOR_SITE; a placeholder address when it is not set.
QUrl vendorSiteAddress();

// The update feed: the appcast document "/appcast.xml" of the vendor's site.
QUrl updateFeedAddress();

// Whether the application may fetch an update from the address: HTTPS only. Plain HTTP is allowed only to a
// loopback host, which never leaves this PC (a feed served locally, as in tests).
bool isSecureUpdateAddress(const QUrl& address);

} // namespace larkmend::platform
