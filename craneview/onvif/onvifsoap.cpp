/*
 * Creates and configures gSOAP contexts for the ONVIF client and runs the device and media calls
 * it needs: capabilities, profiles and stream addresses. Each call first signs the header with a
 * username digest from cameraCredentials and afterwards sets soap->header back to the header saved
 * at entry. A context's receive function can be wrapped so that a shared atomic flag ends any
 * wait. All time-outs are set as negative values, that is, in microseconds. Capability and profile
 * data handed back point into the context's memory and are released by destroyContext.
 */
#include "onvifsoap.h"

#include "cameracredentials.h"

#include "wsseapi.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>

#include <poll.h>

namespace {

// Service addresses are copied into buffers of this size on the cameras' side too: a longer
// address is cut rather than refused.
constexpr std::size_t maximumAddressLength = 255;
// Shorter texts cannot be an "http://" address of a host.
constexpr std::size_t minimumAddressLength = 10;

char *copyAddress(struct soap *soap, const char *address)
{
    // Example: a 300-character address is cut to its first 255 characters.
    const std::string copy = std::string(address).substr(0, maximumAddressLength);
    return soap_strdup(soap, copy.c_str());
}

bool usableAddress(const char *address)
{
    return address && std::strlen(address) >= minimumAddressLength;
}

// How long a cancellable receive waits before it looks at its flag again.
constexpr int cancelCheckMs = 50;

size_t cancellableReceive(struct soap *soap, char *buffer, size_t length)
{
    const auto *hook = static_cast<const Onvif::CancellableReceive *>(soap->user);
    // Without an open socket there is nothing to poll, so the original receive runs directly.
    if (!soap_valid_socket(soap->socket))
        return hook->plainReceive(soap, buffer, length);
    // gSOAP counts positive time-outs in seconds, negative ones in microseconds; 0 waits for ever.
    const int timeout = soap->recv_timeout;
    // Example: recv_timeout 5 waits 5 s, -2000000 waits 2 s, and 0 sets no deadline, so the loop
    // polls until data arrives or the flag is set.
    const auto deadline = std::chrono::steady_clock::now() +
                          (timeout > 0 ? std::chrono::microseconds(timeout * 1000000LL)
                                       : std::chrono::microseconds(-timeout));
    for (;;) {
        // The flag is checked before every poll, so a cancel is noticed within one poll interval.
        if (hook->cancelled->load()) {
            soap->errnum = 0; // read as the end of the data, like a time-out
            return 0;
        }
        int waitMs = cancelCheckMs;
        if (timeout != 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0) {
                soap->errnum = 0;
                return 0;
            }
            // Each poll waits cancelCheckMs, or the time left if that is shorter.
            waitMs = static_cast<int>(std::min<long long>(left, cancelCheckMs));
        }
        pollfd descriptor{soap->socket, POLLIN, 0};
        const int ready = ::poll(&descriptor, 1, waitMs);
        // Data, or an error the context's own receive reports.
        if (ready > 0 || (ready < 0 && errno != EINTR))
            break;
    }
    // The original receive does the actual read once poll has reported data or an error.
    return hook->plainReceive(soap, buffer, length);
}

int randomMessageNumber()
{
    // One generator per thread, seeded once, so contexts made on several threads need no lock.
    thread_local std::mt19937 generator(std::random_device{}());
    return std::uniform_int_distribution<int>(1000, 9999)(generator);
}

} // namespace

namespace Onvif {

void setContextTimeouts(struct soap *soap, int milliseconds)
{
    // Example: 5000 ms becomes -5000000, which gSOAP reads as microseconds.
    const int timeout = -milliseconds * 1000;
    soap->recv_timeout = timeout;
    soap->send_timeout = timeout;
    soap->connect_timeout = timeout;
}

void prepareRequest(struct soap *soap, struct SOAP_ENV__Header *header, const char *tokenId)
{
    // Cleared so that soap_wsse adds a new security element instead of reusing one from an earlier
    // call on this header.
    header->wsse__Security = nullptr;
    soap->header = header;
    const CameraCredentials credentials = cameraCredentials();
    soap_wsse_add_UsernameTokenDigest(soap, tokenId, credentials.user.c_str(),
                                      credentials.password.c_str());
}

void cancelReceivesWhen(struct soap *soap, CancellableReceive *hook,
                        const std::atomic<bool> &cancelled)
{
    // The original receive is saved for cancellableReceive to call; the hook and the flag must
    // outlive the context.
    hook->plainReceive = soap->frecv;
    hook->cancelled = &cancelled;
    // soap->user now holds the hook, so nothing else may use that field on this context.
    soap->user = hook;
    soap->frecv = cancellableReceive;
}

void destroyContext(struct soap *soap)
{
    if (!soap)
        return;
    // Deletes the managed objects, then the temporary data, then the context itself; a null
    // context is ignored.
    soap_destroy(soap);
    soap_end(soap);
    soap_free(soap);
}

const char *faultCode(struct soap *soap)
{
    const char **code = soap_faultcode(soap);
    // An empty string when there is no fault code, so callers can print the result directly.
    return code && *code ? *code : "";
}

const char *faultString(struct soap *soap)
{
    const char *text = soap_fault_string(soap);
    return text ? text : "";
}

} // namespace Onvif

struct soap *ONVIF_Initsoap(struct SOAP_ENV__Header *header, const char *to, const char *action,
                            int timeoutSeconds)
{
    struct soap *soap = soap_new();
    if (!soap) {
        std::printf("[%d]soap = NULL\n", __LINE__);
        return nullptr;
    }
    soap_set_namespaces(soap, namespaces);
    // A non-positive time-out falls back to 10 s; example: 5 becomes -5000000 µs for send, receive
    // and connect.
    Onvif::setContextTimeouts(soap, (timeoutSeconds > 0 ? timeoutSeconds : 10) * 1000);

    soap_default_SOAP_ENV__Header(soap, header);
    char messageId[100];
    // The message id gets a random four-digit number; the rest of the text is fixed.
    std::snprintf(messageId, sizeof messageId,
                  "urn:uuid:%ud68a-1dd2-11b2-a105-%02X%02X%02X%02X%02X%02X",
                  static_cast<unsigned>(randomMessageNumber()), 1, 2, 3, 4, 5, 6);
    header->wsa__MessageID = soap_strdup(soap, messageId);
    if (to)
        header->wsa__To = soap_strdup(soap, std::string(to).substr(0, 1023).c_str());
    if (action)
        header->wsa__Action = soap_strdup(soap, std::string(action).substr(0, 1023).c_str());
    soap->header = header;
    return soap;
}

struct tt__Capabilities *userCapabilities(struct soap *soap, const std::string &deviceAddress)
{
    if (!usableAddress(deviceAddress.c_str()))
        return nullptr;
    // The header in place is saved and put back after the call, so the context keeps pointing at
    // the caller's header.
    SOAP_ENV__Header *header = soap->header;
    char *endpoint = copyAddress(soap, deviceAddress.c_str());

    enum tt__CapabilityCategory category = tt__CapabilityCategory__All;
    struct _tds__GetCapabilities request;
    soap_default__tds__GetCapabilities(soap, &request);
    // Asks for all capability categories in one request.
    request.__sizeCategory = 1;
    request.Category = &category;
    struct _tds__GetCapabilitiesResponse response;
    soap_default__tds__GetCapabilitiesResponse(soap, &response);

    Onvif::prepareRequest(soap, header, "user");
    const int result =
        soap_call___tds__GetCapabilities(soap, endpoint, nullptr, &request, &response);
    soap->header = header;
    if (result != SOAP_OK || soap->error) {
        std::printf("[%s][%d]--->>> soap error: %d, %s, %s\n", __func__, __LINE__, soap->error,
                    Onvif::faultCode(soap), Onvif::faultString(soap));
        return nullptr;
    }
    if (!response.Capabilities) {
        std::printf("GetCapabilities failed! result = %d\n", result);
        return nullptr;
    }
    // Points into context memory and stays valid until the context is destroyed.
    return response.Capabilities;
}

ProfileList userGetProfiles(struct soap *soap, struct tt__Capabilities *capabilities)
{
    ProfileList profiles;
    // Without a usable device address, the list is returned as default-constructed.
    if (!capabilities || !capabilities->Device || !usableAddress(capabilities->Device->XAddr))
        return profiles;
    if (!capabilities->Media || !usableAddress(capabilities->Media->XAddr)) {
        std::printf("Profiles Get inner Error\n");
        std::printf("Profiles Get Procedure over\n");
        return profiles;
    }
    SOAP_ENV__Header *header = soap->header;
    char *endpoint = copyAddress(soap, capabilities->Media->XAddr);

    struct _trt__GetProfiles request;
    soap_default__trt__GetProfiles(soap, &request);
    struct _trt__GetProfilesResponse response;
    soap_default__trt__GetProfilesResponse(soap, &response);

    Onvif::prepareRequest(soap, header, "user");
    const int result = soap_call___trt__GetProfiles(soap, endpoint, nullptr, &request, &response);
    soap->header = header;
    if (result != SOAP_OK || soap->error) {
        std::printf("soap error: %d, %s, %s\n", soap->error, Onvif::faultCode(soap),
                    Onvif::faultString(soap));
    } else if (response.__sizeProfiles > 0 && response.Profiles && response.Profiles[0].token) {
        profiles.count = response.__sizeProfiles;
        profiles.profiles = response.Profiles;
        return profiles;
    } else {
        std::printf("Profiles Get inner Error\n");
    }
    std::printf("Profiles Get Procedure over\n");
    return profiles;
}

void userGetUri(Uri *uri, struct soap *soap, const ProfileList &profiles,
                struct tt__Capabilities *capabilities)
{
    // Three targets, so only the first three profiles get stream addresses.
    char *const targets[] = {uri->uri_host_code, uri->uri_character_code, uri->uri_third_code};
    if (!capabilities || !capabilities->Media || !usableAddress(capabilities->Media->XAddr))
        return;
    SOAP_ENV__Header *header = soap->header;
    char *endpoint = copyAddress(soap, capabilities->Media->XAddr);

    for (int index = 0; index < 3 && index < profiles.count; ++index) {
        // Each target is emptied before its request, so a failed request leaves an empty string.
        targets[index][0] = '\0';
        if (!profiles.profiles[index].token)
            continue;
        struct tt__Transport transport;
        soap_default_tt__Transport(soap, &transport);
        // Asks for an RTP unicast stream over UDP.
        transport.Protocol = tt__TransportProtocol__UDP;
        struct tt__StreamSetup setup;
        soap_default_tt__StreamSetup(soap, &setup);
        setup.Stream = tt__StreamType__RTP_Unicast;
        setup.Transport = &transport;
        struct _trt__GetStreamUri request;
        soap_default__trt__GetStreamUri(soap, &request);
        request.StreamSetup = &setup;
        request.ProfileToken = profiles.profiles[index].token;
        struct _trt__GetStreamUriResponse response;
        soap_default__trt__GetStreamUriResponse(soap, &response);

        Onvif::prepareRequest(soap, header, "user");
        const int result =
            soap_call___trt__GetStreamUri(soap, endpoint, nullptr, &request, &response);
        soap->header = header;
        if (result != SOAP_OK || soap->error || !response.MediaUri || !response.MediaUri->Uri) {
            std::printf("soap error: %d, %s, %s\n", soap->error, Onvif::faultCode(soap),
                        Onvif::faultString(soap));
            continue;
        }
        // snprintf cuts a longer address to 255 characters plus the terminator.
        std::snprintf(targets[index], 256, "%s", response.MediaUri->Uri);
    }
}
