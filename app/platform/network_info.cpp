#include "platform/network_info.h"

#include <QNetworkInterface>

namespace larkmend::platform {

namespace {

struct TestAddress {
    bool set = false;
    std::optional<QString> address;
};

TestAddress& testAddress()
{
    static TestAddress address;
    return address;
}

} // namespace

std::optional<QString> NetworkInfo::localIpv4Address()
{
    if (testAddress().set)
        return testAddress().address;
    for (const QNetworkInterface& networkInterface : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry& entry : networkInterface.addressEntries()) {
            const QHostAddress address = entry.ip();
            if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback() && !address.isLinkLocal())
                return address.toString();
        }
    }
    return std::nullopt;
}

void NetworkInfo::setLocalIpv4AddressForTests(std::optional<QString> address)
{
    testAddress() = {true, std::move(address)};
}

void NetworkInfo::resetForTests()
{
    testAddress() = {};
}

} // namespace larkmend::platform
