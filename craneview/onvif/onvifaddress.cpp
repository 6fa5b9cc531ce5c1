/*
 * Parses the host and port out of ONVIF service addresses and compares them with the camera
 * address a caller configured, so only the camera at exactly that host is accepted. Hosts are
 * compared without regard to case. A missing port counts as 80 on both sides, and the port is
 * checked only when the configuration names one.
 */
#include "onvifaddress.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace Onvif {

namespace {

bool equalsIgnoringCase(const std::string &left, const std::string &right)
{
    return left.size() == right.size() &&
           std::equal(left.begin(), left.end(), right.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

std::string effectivePort(const Authority &authority)
{
    return authority.port.empty() ? std::string("80") : authority.port;
}

} // namespace

bool parseAuthority(const std::string &address, Authority *authority)
{
    std::string::size_type begin = address.find("://");
    // Without a scheme, the text up to the first '/', '?' or '#' is taken as host and port.
    begin = begin == std::string::npos ? 0 : begin + 3;
    const std::string::size_type end = address.find_first_of("/?#", begin);
    std::string hostAndPort = address.substr(begin, end == std::string::npos ? end : end - begin);
    // User information never names the camera.
    const std::string::size_type at = hostAndPort.rfind('@');
    if (at != std::string::npos)
        hostAndPort.erase(0, at + 1);

    Authority result;
    // Example: "[fe80::1]:8080" gives host "fe80::1" and port "8080"; any other text after ']'
    // than ':' is refused.
    if (!hostAndPort.empty() && hostAndPort.front() == '[') {
        const std::string::size_type close = hostAndPort.find(']');
        if (close == std::string::npos)
            return false;
        result.host = hostAndPort.substr(1, close - 1);
        const std::string rest = hostAndPort.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':')
                return false;
            result.port = rest.substr(1);
        }
    } else {
        const std::string::size_type colon = hostAndPort.find(':');
        result.host = hostAndPort.substr(0, colon);
        if (colon != std::string::npos)
            result.port = hostAndPort.substr(colon + 1);
    }
    if (result.host.empty())
        return false;
    if (authority)
        *authority = result;
    return true;
}

std::string configuredCameraAddress(const std::string &prefix)
{
    static const std::string scheme = "http://";
    std::string address =
        prefix.compare(0, scheme.size(), scheme) == 0 ? prefix.substr(scheme.size()) : prefix;
    while (!address.empty() && address.back() == '/')
        address.pop_back();
    return address;
}

bool serviceAddressMatches(const std::string &serviceAddress, const std::string &prefix)
{
    Authority configured;
    Authority service;
    // The service address must carry a scheme; the configured one need not.
    if (!parseAuthority(configuredCameraAddress(prefix), &configured) ||
        serviceAddress.find("://") == std::string::npos ||
        !parseAuthority(serviceAddress, &service))
        return false;
    if (!equalsIgnoringCase(configured.host, service.host))
        return false;
    return configured.port.empty() || effectivePort(configured) == effectivePort(service);
}

std::string matchingServiceAddress(const std::string &xaddrs, const std::string &prefix)
{
    std::istringstream addresses(xaddrs);
    std::string address;
    // The stream read splits the list on white space.
    while (addresses >> address) {
        if (serviceAddressMatches(address, prefix))
            return address;
    }
    return std::string();
}

} // namespace Onvif
