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
    // Tests: answer `address` until resetForTests.
    static void setLocalIpv4AddressForTests(std::optional<QString> address);
    static void resetForTests();
};

} // namespace larkmend::platform
