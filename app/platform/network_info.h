#pragma once

#include <QString>

#include <optional>

namespace larkmend::platform {

// What this PC knows of its own network.
class NetworkInfo {
public:
    // The first IPv4 address of this PC that is neither loopback nor link-local, in interface order; none when
    // there is none.
    static std::optional<QString> localIpv4Address();
    // The same among the Wi-Fi interfaces only: the address a phone on the shop's Wi-Fi reaches this PC at.
    static std::optional<QString> wifiIpv4Address();
    // Tests: answer `address` until resetForTests.
    static void setLocalIpv4AddressForTests(std::optional<QString> address);
    static void setWifiIpv4AddressForTests(std::optional<QString> address);
    static void resetForTests();
};

} // namespace larkmend::platform
