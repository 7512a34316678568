#pragma once

#include <QUrl>

namespace larkmend::platform {

// The vendor's web site, the base of the vendor's pages the application opens. Taken from the environment
// variable LARKMEND_VENDOR_SITE; a placeholder address when it is not set.
QUrl vendorSiteAddress();

// The update feed: the appcast document "/appcast.xml" of the vendor's site.
QUrl updateFeedAddress();

} // namespace larkmend::platform
