/*
 * Finds an IPv4 address of this machine by taking the first usable one in the order Qt lists the
 * interfaces. The general and the Wi-Fi lookup share that search and differ in the interfaces they
 * accept; each consults its own test override first.
 */
#include "platform/network_info.h"

#include <QNetworkInterface>

#include <functional>

namespace larkmend::platform {

namespace {

// The flag tells an override of "no address" from no override: {true, nullopt} makes the lookup
// answer none, while {false, nullopt} lets it search.
struct TestAddress {
    bool set = false;
    std::optional<QString> address;
};

TestAddress& testAddress()
{
    static TestAddress address;
    return address;
}

TestAddress& testWifiAddress()
{
    static TestAddress address;
    return address;
}

// The first IPv4 address that is neither loopback nor link-local, on the interfaces `wanted` accepts.
std::optional<QString> firstIpv4Address(const std::function<bool(const QNetworkInterface&)>& wanted)
{
    for (const QNetworkInterface& networkInterface : QNetworkInterface::allInterfaces()) {
        if (!wanted(networkInterface))
            continue;
        for (const QNetworkAddressEntry& entry : networkInterface.addressEntries()) {
            const QHostAddress address = entry.ip();
            if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback() && !address.isLinkLocal())
                return address.toString();
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> NetworkInfo::localIpv4Address()
{
    if (testAddress().set)
        return testAddress().address;
    return firstIpv4Address([](const QNetworkInterface&) { return true; });
}

std::optional<QString> NetworkInfo::wifiIpv4Address()
{
    if (testWifiAddress().set)
        return testWifiAddress().address;
    return firstIpv4Address([](const QNetworkInterface& each) {
        // An adapter can be listed while it is not running, so its type alone is not enough.
        return each.type() == QNetworkInterface::Wifi && each.flags().testFlag(QNetworkInterface::IsUp);
    });
}

void NetworkInfo::setLocalIpv4AddressForTests(std::optional<QString> address)
{
    testAddress() = {true, std::move(address)};
}

void NetworkInfo::setWifiIpv4AddressForTests(std::optional<QString> address)
{
    testWifiAddress() = {true, std::move(address)};
}

void NetworkInfo::resetForTests()
{
    // Assigning a default value clears the flag as well, so both lookups search the real
    // interfaces again.
    testAddress() = {};
    testWifiAddress() = {};
}

} // namespace larkmend::platform
