#pragma once

#include <QUrl>

namespace larkmend::platform {

// Whether the application may send a secret to the address or trust what it fetches from it: HTTPS only. Plain
// HTTP is allowed only to a loopback host, which never leaves this PC (a service served locally, as in tests).
bool isSecureAddress(const QUrl& address);

} // namespace larkmend::platform
