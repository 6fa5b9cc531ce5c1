#pragma once

#include <string>

namespace Onvif {

// Host and port of a service address "scheme://host[:port]/path" (IPv6 hosts in brackets).
struct Authority
{
    std::string host;
    std::string port; // empty when the address names none
};

// The authority of an address with a scheme, or of a bare "host[:port]"; false when there is
// no host.
bool parseAuthority(const std::string &address, Authority *authority);

// The camera address a caller configured, from the prefix it passes ("http://" + address).
std::string configuredCameraAddress(const std::string &prefix);

// Whether a device-service address belongs to the configured camera: its host equals the
// configured host exactly (so "192.168.1.20" never takes "192.168.1.200"), and its port too
// when the configuration names one.
bool serviceAddressMatches(const std::string &serviceAddress, const std::string &prefix);

// The first address of a WS-Discovery XAddrs list (addresses separated by white space) that
// belongs to the configured camera; empty when none does.
std::string matchingServiceAddress(const std::string &xaddrs, const std::string &prefix);

} // namespace Onvif
